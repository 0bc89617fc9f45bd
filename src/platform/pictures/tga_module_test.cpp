/*
 * Checks the Targa readers and writers against hand-built byte strings and, where the tools are
 * installed, against Netpbm's tgatoppm. The fixture gives a test its own temporary folder, in
 * which files are written and then loaded through LoadDib or LoadTgaBitmap, so that pixels, return
 * codes or raw file bytes can be compared. Tests that rest wholly on outside tools skip themselves
 * when one is missing; elsewhere the tool comparison is an extra step after checks that need no
 * tool. TgaHeaderBytes builds the headers for the hand-made cases, bad ones included.
 */
#include "platform/pictures/tga_module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/little_endian.h"
#include "platform/pictures/bitmap_adapter.h"
#include "platform/pictures/outside_tool_support.h"
#include "platform/pictures/picture_test_support.h"

namespace vorlan {
namespace {
namespace tga_module_test {

// Fields that have no parameter stay zero, among them the ID length in byte 0, so the colour map
// or the pixels follow directly at offset 18. The two-byte fields are little-endian.
std::string TgaHeaderBytes(int32_t mapType, int32_t imageType, int32_t mapLength, int32_t mapEntry,
                           int32_t width, int32_t height, int32_t depth, int32_t descriptor) {
  uint8_t h[18] = {};
  h[1] = uint8_t(mapType);
  h[2] = uint8_t(imageType);
  PutLE16(h + 5, uint32_t(mapLength));
  h[7] = uint8_t(mapEntry);
  PutLE16(h + 12, uint32_t(width));
  PutLE16(h + 14, uint32_t(height));
  h[16] = uint8_t(depth);
  h[17] = uint8_t(descriptor);
  return std::string(reinterpret_cast<char*>(h), 18);
}

class TgaModuleTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder.path + "/" + name; }
  // The returned pointer owns the DIB and is null when none was made. The path is copied into the
  // record's fixed array without a length check, so test paths must stay short.
  DibPtr LoadDib(const std::string& file, int32_t* result = nullptr) {
    PictureFileRecord record;
    std::strcpy(record.path, file.c_str());
    uint8_t* dib = nullptr;
    const int32_t r = LoadTgaDib(&record, &dib);
    if (result) *result = r;
    return DibPtr(dib);
  }
  // tgatoppm's reading of file.
  Ppm Tgatoppm(const std::string& file) {
    // The path is put between single quotes for the shell, so it must not contain one. The pass
    // through ppmtoppm turns grey output into RGB, which lets the result be compared byte by byte
    // with DibToPpm.
    RunTool("tgatoppm '" + file + "' 2>/dev/null | ppmtoppm > '" + file + ".ppm' 2>/dev/null");
    return ReadPpm(file + ".ppm");
  }
  PictureTempFolder folder;
};

TEST_F(TgaModuleTest, OrientationsAndPacketsAcrossRowEnds) {
  // 3 x 2, 24 bits; picture rows (top first) A B C / D E F.
  const std::string A = "\x01\x02\x03", B = "\x04\x05\x06", C = "\x07\x08\x09";
  // The file stores a pixel as blue, green, red, so A with the bytes 1, 2, 3 is expected below as
  // Rgb{3, 2, 1}.
  const std::string D = "\x0A\x0B\x0C", E = "\x0D\x0E\x0F", F = "\x10\x11\x12";
  // Descriptor 0 means the bottom row comes first, hence D E F before A B C. Bit 0x20 puts the top
  // row first, and 0x10 in addition runs each row from right to left.
  const std::string bottomUp = TgaHeaderBytes(0, 2, 0, 0, 3, 2, 24, 0) + D + E + F + A + B + C;
  const std::string topDown = TgaHeaderBytes(0, 2, 0, 0, 3, 2, 24, 0x20) + A + B + C + D + E + F;
  const std::string mirrored = TgaHeaderBytes(0, 2, 0, 0, 3, 2, 24, 0x30) + C + B + A + F + E + D;
  // Run-length: a literal of 2, then a run of 4 crossing into the next row.
  const std::string packets = TgaHeaderBytes(0, 10, 0, 0, 3, 2, 24, 0x20) + "\x01" + A + B + "\x83" + C;
  DibPtr reference = LoadDib(folder.File("bu.tga", bottomUp));
  ASSERT_TRUE(reference);
  // DIB rows count from the bottom, so row 1 of 2 is the top one and its first pixel is A.
  EXPECT_EQ(GetDibRgb(reference.get(), 0, 1), (Rgb{3, 2, 1}));
  for (const std::string& twin : {topDown, mirrored}) {
    DibPtr dib = LoadDib(folder.File("t.tga", twin));
    ASSERT_TRUE(dib);
    // The whole block is compared, header included, so the orientation of the file must leave no
    // trace in the DIB.
    EXPECT_EQ(std::memcmp(dib.get(), reference.get(), size_t(DibTotalSize(dib.get()))), 0);
  }
  // 0x01 announces 1 + 1 = 2 literal pixels and 0x83 a run of 3 + 1 = 4, so the rows are A B C and
  // C C C. A decoder that restarted packets at each row would lose the lower row.
  DibPtr runs = LoadDib(folder.File("r.tga", packets));
  ASSERT_TRUE(runs);
  EXPECT_EQ(GetDibRgb(runs.get(), 2, 1), (Rgb{9, 8, 7}));
  for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(GetDibRgb(runs.get(), x, 0), (Rgb{9, 8, 7})) << x;
  if (HaveTool("tgatoppm")) {
    EXPECT_TRUE(DibToPpm(runs.get()).rgb == Tgatoppm(Path("r.tga")).rgb);
  }

  // The bitmap-level reader places the rows the same way.
  Bitmap bitmap;
  BitmapAdapter adapter;
  adapter.Attach(&bitmap);
  // The loop above rewrote t.tga on each pass, so it now holds the mirrored variant, and this also
  // covers right-to-left rows.
  ASSERT_EQ(LoadTgaBitmap(Path("t.tga").c_str(), &adapter), 1);
  int16_t r, g, b;
  bitmap.GetRgb(0, 0, &r, &g, &b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{3, 2, 1}));
}

TEST_F(TgaModuleTest, FilesOfNetpbmDecodeAsTgatoppmDoes) {
  if (!HaveTool("pamtotga") || !HaveTool("tgatoppm") || !HaveTool("convert")) GTEST_SKIP();
  WritePpm(Path("p.ppm"), TestPattern(41, 23));
  // The colours are cut to 60 because a colour-mapped Targa file needs a picture that fits its
  // map. The steps are joined with && so that a failing one stops those after it.
  ASSERT_EQ(RunTool("cd '" + folder.path + "' && convert p.ppm -colors 60 ppm:c.ppm &&"
                    " pamtotga -rgb -norle p.ppm > rgb.tga && pamtotga -rgb p.ppm > rgbrle.tga &&"
                    " pamtotga -cmap c.ppm > cmaprle.tga && pamtotga -cmap -norle c.ppm > cmap.tga &&"
                    " ppmtopgm p.ppm | pamtotga -mono > mono.tga && ppmtopgm p.ppm | pamtotga -mono -norle > mono0.tga"
                    " 2>/dev/null"),
            0);
  for (const char* name : {"rgb.tga", "rgbrle.tga", "cmaprle.tga", "cmap.tga", "mono.tga", "mono0.tga"}) {
    int32_t result = 0;
    DibPtr dib = LoadDib(Path(name), &result);
    ASSERT_EQ(result, 1) << name;
    EXPECT_TRUE(DibToPpm(dib.get()).rgb == Tgatoppm(Path(name)).rgb) << name;
  }
  // The bitmap-level reader leaves 8-bit files to the DIB-level one.
  Bitmap bitmap;
  BitmapAdapter adapter;
  adapter.Attach(&bitmap);
  EXPECT_EQ(LoadTgaBitmap(Path("cmaprle.tga").c_str(), &adapter), -3);
  EXPECT_EQ(LoadTgaBitmap(Path("rgbrle.tga").c_str(), &adapter), 1);
  int16_t r, g, b;
  // Column 40 is the last of 41, where an error in row length or packet handling would show.
  bitmap.GetRgb(40, 0, &r, &g, &b);
  const Ppm theirs = Tgatoppm(Path("rgbrle.tga"));
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{theirs.At(40, 0)[0], theirs.At(40, 0)[1], theirs.At(40, 0)[2]}));
}

TEST_F(TgaModuleTest, WritersAndTheirFooter) {
  Bitmap bitmap;
  ASSERT_EQ(bitmap.Init(5, 3, 24), 1);
  bitmap.SetPixel(4, 0, 200, 100, 50);
  ASSERT_GT(bitmap.AddChannel(1), 0);
  const int32_t channel = bitmap.FirstChannel();
  bitmap.SetChannelPixel(channel, 4, 0, 77);
  BitmapAdapter adapter;
  adapter.Attach(&bitmap);
  ASSERT_EQ(SaveTgaBitmap(Path("a.tga").c_str(), &adapter, 0), 1);
  const std::string bytes = ReadFileText(Path("a.tga"));
  // The sum is 18 header bytes, 60 bytes of four-byte pixels, 8 zero bytes and an 18-byte
  // signature, 104 in all. The signature counts its closing NUL, which is why the string below is
  // built with an explicit length.
  ASSERT_EQ(bytes.size(), size_t(18 + 5 * 3 * 4 + 8 + 18));
  EXPECT_EQ(uint8_t(bytes[16]), 32);
  EXPECT_EQ(bytes.substr(bytes.size() - 26), std::string(8, '\0') + std::string("TRUEVISION-XFILE.\0", 18));
  // The top row is written last: pixel 4 of it is blue, green, red, alpha.
  EXPECT_EQ(bytes.substr(18 + 2 * 20 + 16, 4), "\x32\x64\xC8\x4D");
  // Read back with its alpha channel.
  Bitmap back;
  BitmapAdapter backAdapter;
  backAdapter.Attach(&back);
  ASSERT_EQ(LoadTgaBitmap(Path("a.tga").c_str(), &backAdapter), 1);
  uint8_t alpha = 0;
  back.GetChannelPixel(back.FirstChannel(), 4, 0, &alpha);
  EXPECT_EQ(alpha, 77);
  if (HaveTool("tgatoppm")) {
    const Ppm theirs = Tgatoppm(Path("a.tga"));
    ASSERT_TRUE(theirs.ok());
    EXPECT_EQ((Rgb{theirs.At(4, 0)[0], theirs.At(4, 0)[1], theirs.At(4, 0)[2]}), (Rgb{200, 100, 50}));
  }

  // Below 24 bits: -1 and no file.
  Bitmap eight;
  ASSERT_EQ(eight.Init(4, 4, 8), 1);
  adapter.Attach(&eight);
  EXPECT_EQ(SaveTgaBitmap(Path("e.tga").c_str(), &adapter, 0), -1);
  EXPECT_FALSE(std::filesystem::exists(Path("e.tga")));

  // The DIB-level writer: an 8-bit DIB with its 256-entry map, rows not padded.
  DibPtr indexed(DibCreate(3, 2, 8, 256));
  uint8_t* palette = indexed.get() + kDibHeaderBytes;
  // Palette entries take four bytes in the order blue, green, red, reserved, so this gives entry 5
  // the colour red 30, green 20, blue 10.
  palette[4 * 5] = 10, palette[4 * 5 + 1] = 20, palette[4 * 5 + 2] = 30;
  DibPixelData(indexed.get())[1] = 5;
  ASSERT_EQ(SaveTgaDib(Path("i.tga").c_str(), indexed.get(), 0), 1);
  const std::string i = ReadFileText(Path("i.tga"));
  // The map takes 256 * 3 = 768 bytes and the pixels 3 * 2 = 6. DIB rows of 3 bytes are padded to
  // 4, and that padding must not reach the file; no footer follows either.
  ASSERT_EQ(i.size(), size_t(18 + 768 + 6));
  EXPECT_EQ(i.substr(18 + 15, 3), "\x0A\x14\x1E");
  EXPECT_EQ(uint8_t(i[18 + 768 + 1]), 5);
  if (HaveTool("tgatoppm")) {
    EXPECT_EQ(Tgatoppm(Path("i.tga")).rgb, DibToPpm(indexed.get()).rgb);
  }
  DibPtr back8 = LoadDib(Path("i.tga"));
  ASSERT_TRUE(back8);
  EXPECT_EQ(DibToPpm(back8.get()).rgb, DibToPpm(indexed.get()).rgb);
}

TEST_F(TgaModuleTest, FailedSaveKeepsThePreviousFile) {
  Bitmap bitmap;
  // At 300 * 200 * 3 = 180000 bytes the pixels far exceed the 4096-byte limit set below, so the
  // save must fail partway.
  ASSERT_EQ(bitmap.Init(300, 200, 24), 1);
  BitmapAdapter adapter;
  adapter.Attach(&bitmap);
  const std::string file = folder.File("keep.tga", "previous");
  int32_t result = 0;
  {
    FileSizeLimit limit(4096);
    result = SaveTgaBitmap(file.c_str(), &adapter, 0);
  }
  EXPECT_EQ(result, -1);
  EXPECT_EQ(ReadFileText(file), "previous");
  // Only keep.tga may remain; a leftover partial file would raise the count to 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
}

TEST_F(TgaModuleTest, HeadsAndBadFiles) {
  uint8_t head[kPictureHeadBytes] = {};
  const std::string good = TgaHeaderBytes(1, 9, 256, 24, 4, 4, 8, 0);
  std::memcpy(head, good.data(), good.size());
  EXPECT_EQ(IdentifyTga(head), 1);
  head[2] = 4;
  EXPECT_EQ(IdentifyTga(head), 0);
  // The valid type 9 is put back first, so that the depth of 40 alone causes the refusal.
  head[2] = 9, head[16] = 40;
  EXPECT_EQ(IdentifyTga(head), 0);
  // Short, empty and missing files, zero sizes, a colour map running off the end.
  struct Bad {
    const char* what;
    std::string bytes;
    int32_t result;
  } bad[] = {
      {"empty", "", -1},
      {"short header", good.substr(0, 10), -1},
      {"width 0", TgaHeaderBytes(0, 2, 0, 0, 0, 4, 24, 0), -1},
      {"wrong type", TgaHeaderBytes(0, 4, 0, 0, 4, 4, 24, 0), -1},
      {"map cut", TgaHeaderBytes(1, 1, 256, 24, 4, 4, 8, 0) + "\x01\x02", 1},
      {"map fields without a map", TgaHeaderBytes(0, 1, 256, 32, 2, 2, 8, 0) + "\x01\x02", 1},
      {"pixels cut", TgaHeaderBytes(0, 10, 0, 0, 4, 4, 32, 0) + "\xFF\x01", 1},
      {"a huge picture from a few bytes", TgaHeaderBytes(0, 3, 0, 0, 20000, 20000, 8, 0) + "\x01", -1},
  };
  // Cut colour maps and cut pixels still count as success with 1. The 20000 x 20000 case is
  // refused, because one byte of data cannot account for 400,000,000 pixels.
  for (const Bad& b : bad) {
    int32_t result = 0;
    DibPtr dib = LoadDib(folder.File("bad.tga", b.bytes), &result);
    EXPECT_EQ(result, b.result) << b.what;
  }
  int32_t result = 0;
  LoadDib(Path("missing.tga"), &result);
  EXPECT_EQ(result, -2);
}

TEST_F(TgaModuleTest, SamplesDecodeAsTgatoppmDoes) {
  if (!HaveTool("tgatoppm")) GTEST_SKIP();
  const std::string samples = VORLAN_FIXTURES_DIR "/pictures/tga/";
  for (const char* name : {"rgb24rle.tga", "cmap8rle.tga", "mono8.tga", "rgba32.tga"}) {
    // The sample is copied first because Tgatoppm writes its .ppm next to the file it reads, which
    // would otherwise land among the fixtures.
    const std::string copy = folder.File(name, ReadFileText(samples + name));
    int32_t result = 0;
    DibPtr dib = LoadDib(copy, &result);
    ASSERT_EQ(result, 1) << name;
    EXPECT_TRUE(DibToPpm(dib.get()).rgb == Tgatoppm(copy).rgb) << name;
  }
}

}  // namespace tga_module_test
}  // namespace
}  // namespace vorlan
