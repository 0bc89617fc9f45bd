#include "platform/pictures/bmp_module.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/builtin_picture.h"
#include "platform/bitmaps/little_endian.h"
#include "platform/pictures/picture_registry.h"
#include "platform/pictures/outside_tool_support.h"
#include "platform/pictures/picture_test_support.h"

namespace vorlan {
namespace {
namespace bmp_module_test {

// An indexed or 24-bit DIB with a pattern that uses every colour.
DibPtr PatternDib(int32_t width, int32_t height, int32_t bits) {
  const int32_t colors = bits <= 8 ? 1 << bits : 0;
  DibPtr dib(DibCreate(width, height, bits, colors));
  uint8_t* palette = dib.get() + kDibHeaderBytes;
  for (int32_t i = 0; i < colors; ++i) {
    palette[4 * i] = uint8_t(i * 37), palette[4 * i + 1] = uint8_t(255 - i), palette[4 * i + 2] = uint8_t(i * 11);
  }
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = DibPixelData(dib.get()) + y * DibRowSize(dib.get());
    for (int32_t x = 0; x < width; ++x) {
      if (bits == 24) {
        row[3 * x] = uint8_t(x * 9), row[3 * x + 1] = uint8_t(y * 13), row[3 * x + 2] = uint8_t(x ^ y);
      } else {
        const int32_t value = (x * 3 + y * 5) % colors;
        const int32_t bit = x * bits;
        row[bit / 8] |= uint8_t(value << (8 - bits - bit % 8));
      }
    }
  }
  return dib;
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A file header, a 40-byte info header and what follows.
std::vector<uint8_t> BmpFile(int32_t width, int32_t height, int32_t bits, int32_t compression,
                             int32_t colorsUsed, const std::vector<uint8_t>& palette,
                             const std::vector<uint8_t>& pixels, int32_t imageSize = 0) {
  std::vector<uint8_t> f(54);
  f[0] = 'B', f[1] = 'M';
  PutLE32(&f[2], uint32_t(54 + palette.size() + pixels.size()));
  PutLE32(&f[10], uint32_t(54 + palette.size()));
  PutLE32(&f[14], 40);
  PutLE32(&f[18], uint32_t(width));
  PutLE32(&f[22], uint32_t(height));
  PutLE16(&f[26], 1);
  PutLE16(&f[28], uint32_t(bits));
  PutLE32(&f[30], uint32_t(compression));
  PutLE32(&f[34], uint32_t(imageSize));
  PutLE32(&f[46], uint32_t(colorsUsed));
  f.insert(f.end(), palette.begin(), palette.end());
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

std::vector<uint8_t> GreyPalette(int32_t entries) {
  std::vector<uint8_t> p;
  for (int32_t i = 0; i < entries; ++i) p.insert(p.end(), {uint8_t(i * 16), uint8_t(i * 16), uint8_t(i * 16), 0});
  return p;
}

class BmpModuleTest : public ::testing::Test {
 protected:
  PictureTempFolder folder;
  std::string Path(const std::string& name) const { return folder.path + "/" + name; }
  // Our decoding of file next to bmptopnm's of twin (the same picture).
  void ExpectAgreesWithBmptopnm(const std::string& file, std::string twin = "") {
    if (twin.empty()) twin = file;
    DibPtr ours(LoadBmpFile(file.c_str()));
    ASSERT_TRUE(ours) << file;
    ASSERT_EQ(RunTool("bmptopnm '" + twin + "' 2>/dev/null | ppmtoppm > '" + file + ".ppm' 2>/dev/null"), 0)
        << file;
    const Ppm theirs = ReadPpm(file + ".ppm");
    const Ppm mine = DibToPpm(ours.get());
    ASSERT_EQ(mine.width, theirs.width) << file;
    ASSERT_EQ(mine.height, theirs.height) << file;
    EXPECT_TRUE(mine.rgb == theirs.rgb) << file;
  }
};

TEST_F(BmpModuleTest, WrittenFilesHaveTheirHeaderAndBmptopnmReadsThem) {
  for (int32_t bits : {1, 4, 8, 24}) {
    DibPtr dib = PatternDib(13, 7, bits);
    const std::string file = Path("w" + std::to_string(bits) + ".bmp");
    ASSERT_EQ(SaveBmpDib(file.c_str(), dib.get(), 0), 1);
    const std::string bytes = ReadFileText(file);
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    const int32_t colors = bits <= 8 ? 1 << bits : 0;
    EXPECT_EQ(GetLE32(b + 2), uint32_t(DibTotalSize(dib.get()) + 14)) << bits;
    EXPECT_EQ(GetLE32(b + 10), uint32_t(54 + 4 * colors)) << bits;
    EXPECT_EQ(bytes.size(), size_t(DibTotalSize(dib.get()) + 14));
    EXPECT_EQ(std::memcmp(b + 14, dib.get(), bytes.size() - 14), 0);
    if (HaveTool("bmptopnm")) ExpectAgreesWithBmptopnm(file);
  }
  // The 16-colour case the registry writes: pixel offset 54 + 64.
  DibPtr sixteen = PatternDib(5, 3, 4);
  ASSERT_EQ(WriteBmp(Path("s.bmp").c_str(), sixteen.get()), 1);
  EXPECT_EQ(GetLE32(reinterpret_cast<const uint8_t*>(ReadFileText(Path("s.bmp")).data()) + 10), 118u);
}

TEST_F(BmpModuleTest, FilesOfOtherWritersDecodeAsBmptopnmDoes) {
  if (!HaveTool("ppmtobmp") || !HaveTool("bmptopnm") || !HaveTool("convert")) GTEST_SKIP();
  WritePpm(Path("p.ppm"), TestPattern(37, 19));
  // Indexed pictures of few colours, made by ImageMagick, then netpbm's writer.
  ASSERT_EQ(RunTool("cd '" + folder.path + "' && convert p.ppm -colors 2 -type palette bmp3:two.ppm.bmp &&"
                    " bmptopnm two.ppm.bmp > two.ppm 2>/dev/null && ppmtobmp -bpp 1 two.ppm > b1.bmp 2>/dev/null &&"
                    " convert p.ppm -colors 16 p16.png && convert p16.png ppm:p16.ppm &&"
                    " ppmtobmp -bpp 4 p16.ppm > b4.bmp 2>/dev/null &&"
                    " convert p.ppm -colors 200 p200.png && convert p200.png ppm:p200.ppm &&"
                    " ppmtobmp -bpp 8 p200.ppm > b8.bmp 2>/dev/null && ppmtobmp -bpp 24 p.ppm > b24.bmp 2>/dev/null &&"
                    " convert p200.png -type palette -compress RLE bmp3:rle8.bmp"),
            0);
  for (const char* name : {"b1.bmp", "b4.bmp", "b8.bmp", "b24.bmp"}) ExpectAgreesWithBmptopnm(Path(name));
  // bmptopnm refuses ImageMagick's run-length files; their uncompressed twin
  // holds the same picture.
  ASSERT_EQ(RunTool("cd '" + folder.path + "' && convert p200.png -type palette -compress None bmp3:u8.bmp"), 0);
  ExpectAgreesWithBmptopnm(Path("rle8.bmp"), Path("u8.bmp"));
  EXPECT_EQ(GetLE32(reinterpret_cast<const uint8_t*>(ReadFileText(Path("rle8.bmp")).data()) + 30), 1u);
}

TEST_F(BmpModuleTest, RunLengthEscapes) {
  // RLE4, 6 x 3: a run, a delta escape over the rest of the bottom row and into
  // the middle row, a literal of three pixels (padded), end of picture.
  const std::vector<uint8_t> rle4 = {3, 0x12, 0, 2, 1, 1, 0, 3, 0x45, 0x60, 0, 0, 6, 0x77, 0, 1};
  const std::string file4 = folder.File("r4.bmp", Bytes(BmpFile(6, 3, 4, 2, 16, GreyPalette(16), rle4)));
  DibPtr dib(LoadBmpFile(file4.c_str()));
  ASSERT_TRUE(dib);
  EXPECT_EQ(DibBitCount(dib.get()), 4);
  EXPECT_EQ(DibCompression(dib.get()), 0);
  const uint8_t* p = DibPixelData(dib.get());
  const int32_t row = DibRowSize(dib.get());
  // Bottom row: 1 2 1 0 0 0; middle: 0 0 0 0 4 5 | 6 cut at the row end; top: 7 x 6.
  EXPECT_EQ(std::vector<uint8_t>(p, p + 3), (std::vector<uint8_t>{0x12, 0x10, 0x00}));
  EXPECT_EQ(std::vector<uint8_t>(p + row, p + row + 3), (std::vector<uint8_t>{0x00, 0x00, 0x45}));
  EXPECT_EQ(std::vector<uint8_t>(p + 2 * row, p + 2 * row + 3), (std::vector<uint8_t>{0x77, 0x77, 0x77}));

  // RLE8: a run that would pass the end of the picture stops there, and data
  // that ends early leaves index 0.
  const std::vector<uint8_t> rle8 = {4, 9, 0, 0, 255, 3};
  const std::string file8 = folder.File("r8.bmp", Bytes(BmpFile(4, 2, 8, 1, 0, GreyPalette(256), rle8)));
  DibPtr eight(LoadBmpFile(file8.c_str()));
  ASSERT_TRUE(eight);
  const uint8_t* q = DibPixelData(eight.get());
  EXPECT_EQ(std::vector<uint8_t>(q, q + 8), (std::vector<uint8_t>{9, 9, 9, 9, 3, 3, 3, 3}));
  const std::vector<uint8_t> shortData = {2, 7};
  const std::string fileShort = folder.File("rs.bmp", Bytes(BmpFile(4, 2, 8, 1, 0, GreyPalette(256), shortData)));
  DibPtr shortDib(LoadBmpFile(fileShort.c_str()));
  ASSERT_TRUE(shortDib);
  q = DibPixelData(shortDib.get());
  EXPECT_EQ(std::vector<uint8_t>(q, q + 8), (std::vector<uint8_t>{7, 7, 0, 0, 0, 0, 0, 0}));
}

TEST_F(BmpModuleTest, HeadersOfEveryKind) {
  const std::vector<uint8_t> bgr = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  // A 24-bit file whose image-size field is 0 loads with the size computed.
  const std::string plain = folder.File("p.bmp", Bytes(BmpFile(2, 2, 24, 0, 0, {}, bgr, 0)));
  DibPtr dib(LoadBmpFile(plain.c_str()));
  ASSERT_TRUE(dib);
  EXPECT_EQ(GetDibRgb(dib.get(), 1, 1), (Rgb{12, 11, 10}));

  // Stored top-down: flipped into the bottom-up DIB.
  std::vector<uint8_t> topDown = BmpFile(2, -2, 24, 0, 0, {}, bgr);
  DibPtr flipped(LoadBmpFile(folder.File("t.bmp", Bytes(topDown)).c_str()));
  ASSERT_TRUE(flipped);
  EXPECT_EQ(DibHeight(flipped.get()), 2);
  EXPECT_EQ(GetDibRgb(flipped.get(), 1, 0), (Rgb{12, 11, 10}));
  EXPECT_EQ(GetDibRgb(flipped.get(), 0, 1), (Rgb{3, 2, 1}));

  // Pixel offset 0: the pixels follow the palette.
  std::vector<uint8_t> noOffset = BmpFile(2, 1, 8, 0, 2, GreyPalette(2), {1, 0, 0, 0});
  PutLE32(&noOffset[10], 0);
  DibPtr after(LoadBmpFile(folder.File("o.bmp", Bytes(noOffset)).c_str()));
  ASSERT_TRUE(after);
  EXPECT_EQ(IndexAt(after.get(), 0, 0), 1);
  EXPECT_EQ(DibPaletteCount(after.get()), 2);

  // Colours used beyond what 4 bits address are capped at 16.
  std::vector<uint8_t> many = BmpFile(2, 1, 4, 0, 100000, GreyPalette(16), {0x12, 0, 0, 0});
  DibPtr capped(LoadBmpFile(folder.File("m.bmp", Bytes(many)).c_str()));
  ASSERT_TRUE(capped);
  EXPECT_EQ(DibPaletteCount(capped.get()), 16);

  // Cut after its first row: that row loads, the rest stays black.
  const std::vector<uint8_t> whole = BmpFile(2, 2, 24, 0, 0, {}, bgr);
  const std::vector<uint8_t> cut(whole.begin(), whole.begin() + 54 + 8);
  DibPtr half(LoadBmpFile(folder.File("c.bmp", Bytes(cut)).c_str()));
  ASSERT_TRUE(half);
  EXPECT_EQ(GetDibRgb(half.get(), 1, 0), (Rgb{6, 5, 4}));
  EXPECT_EQ(GetDibRgb(half.get(), 1, 1), (Rgb{0, 0, 0}));

  const std::vector<uint8_t> plainBytes = BmpFile(2, 2, 24, 0, 0, {}, bgr);
  // Headers whose file cannot come near filling the picture.
  std::vector<uint8_t> far = BmpFile(2, 2, 24, 0, 0, {}, bgr);
  PutLE32(&far[10], 100000);
  std::vector<uint8_t> farther = far;
  PutLE32(&farther[10], 0x80000010u);  // negative as a signed offset
  std::vector<uint8_t> planes = BmpFile(3158064, 48, 24, 0, 0, {}, bgr);
  PutLE16(&planes[26], 12336);
  PutLE32(&planes[10], 0x7FFFFF30u);
  // Refused: other bit counts, a run length in the wrong depth, huge sizes,
  // the OS/2 header, short files, too little data for the picture.
  struct Bad {
    const char* what;
    std::vector<uint8_t> bytes;
  } bad[] = {
      {"bit count 3", BmpFile(2, 2, 3, 0, 0, {}, bgr)},
      {"RLE8 at 4 bits", BmpFile(2, 2, 4, 1, 0, GreyPalette(16), bgr)},
      {"width 0", BmpFile(0, 2, 24, 0, 0, {}, bgr)},
      {"too large", BmpFile(70000, 70000, 24, 0, 0, {}, bgr)},
      {"short header", std::vector<uint8_t>(plainBytes.begin(), plainBytes.begin() + 30)},
      {"16000 x 16000 in 54 bytes", BmpFile(16000, 16000, 24, 0, 0, {}, {})},
      {"less than a row", BmpFile(16000, 16000, 24, 0, 0, {}, std::vector<uint8_t>(47999))},
      {"pixel offset past the end", far},
      {"pixel offset beyond 2^31", farther},
      {"12336 planes, offset near 2^31", planes},
      {"RLE8 of 16000 x 16000 in 2 bytes", BmpFile(16000, 16000, 8, 1, 0, GreyPalette(256), {0, 1})},
      {"JPEG in a BMP", BmpFile(2, 2, 24, 4, 0, {}, bgr)},
      {"colour masks at 24 bits", BmpFile(2, 2, 24, 3, 0, {}, bgr)},
      {"RLE4 without data", BmpFile(2, 2, 4, 2, 16, GreyPalette(16), {})},
  };
  for (const Bad& b : bad) {
    EXPECT_EQ(LoadBmpFile(folder.File("bad.bmp", Bytes(b.bytes)).c_str()), nullptr) << b.what;
  }
  std::vector<uint8_t> os2 = BmpFile(2, 2, 24, 0, 0, {}, bgr);
  PutLE32(&os2[14], 12);
  uint8_t head[kPictureHeadBytes] = {};
  std::memcpy(head, os2.data(), os2.size());
  EXPECT_EQ(IdentifyBmp(head), 0);
  EXPECT_EQ(LoadBmpFile(folder.File("os2.bmp", Bytes(os2)).c_str()), nullptr);
  PutLE32(head + 14, 40);
  EXPECT_EQ(IdentifyBmp(head), 1);
}

// Pictures that load in moments load from a cut file; larger ones need data
// that could describe them (a run of two bytes gives 255 pixels, plain rows
// need an eighth of their bytes), so a few bytes never take a gigabyte.
TEST_F(BmpModuleTest, LargePicturesNeedDataThatCouldDescribeThem) {
  const std::vector<uint8_t> twoGreys = GreyPalette(2);
  // 4097 one-bit pixels make rows of 516 bytes; an eighth of 4096 rows is 264,192.
  const int32_t eighth = 516 * 4096 / 8;
  struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
    bool loads;
  } rows[] = {
      {"66 bytes: 32 x 11,000,000 at one bit, one row", BmpFile(32, 11000000, 1, 0, 2, twoGreys, {1, 2, 3, 4}),
       false},
      {"4096 x 4096 at one bit, one row: a cut file of an ordinary size",
       BmpFile(4096, 4096, 1, 0, 2, twoGreys, std::vector<uint8_t>(512, 0xF0)), true},
      {"4097 x 4096, an eighth of the rows", BmpFile(4097, 4096, 1, 0, 2, twoGreys, std::vector<uint8_t>(eighth)),
       true},
      {"4097 x 4096, a byte less", BmpFile(4097, 4096, 1, 0, 2, twoGreys, std::vector<uint8_t>(eighth - 1)),
       false},
      {"RLE8 4096 x 4096 in 2 bytes (end of picture)", BmpFile(4096, 4096, 8, 1, 2, twoGreys, {0, 1}), true},
      {"RLE8 5000 x 5000 in 2 bytes", BmpFile(5000, 5000, 8, 1, 2, twoGreys, {0, 1}), false},
      {"RLE8 5000 x 5000 in 195,313 bytes of runs", BmpFile(5000, 5000, 8, 1, 2, twoGreys,
                                                              std::vector<uint8_t>(195313, 1)),
       true},
  };
  for (const Row& r : rows) {
    DibPtr dib(LoadBmpFile(folder.File("large.bmp", Bytes(r.bytes)).c_str()));
    EXPECT_EQ(bool(dib), r.loads) << r.what;
  }
  DibPtr cut(LoadBmpFile(folder.File("cut.bmp", Bytes(rows[1].bytes)).c_str()));
  ASSERT_TRUE(cut);
  EXPECT_EQ(DibPixelData(cut.get())[0], 0xF0) << "the row the file holds";
  EXPECT_EQ(DibPixelData(cut.get())[int64_t(DibRowSize(cut.get())) * 4095], 0) << "the rest stays 0";
}

// Our decoding of a file next to ImageMagick's, pixel for pixel.
void ExpectAgreesWithImageMagick(const std::string& file) {
  DibPtr ours(LoadBmpFile(file.c_str()));
  ASSERT_TRUE(ours) << file;
  ASSERT_EQ(RunTool("convert '" + file + "' -depth 8 ppm:'" + file + ".ppm' 2>/dev/null"), 0) << file;
  const Ppm theirs = ReadPpm(file + ".ppm");
  const Ppm mine = DibToPpm(ours.get());
  ASSERT_EQ(mine.width, theirs.width) << file;
  ASSERT_EQ(mine.height, theirs.height) << file;
  EXPECT_TRUE(mine.rgb == theirs.rgb) << file;
}

// Delta escapes and an early end skip most of a picture: such a file holds
// far fewer bytes than pixels and still loads as ImageMagick reads it.
TEST_F(BmpModuleTest, RunLengthDeltasOverLargeAreasLoadAsImageMagickReadsThem) {
  // RLE8, 300 x 120 in 26 bytes: a run, a delta far up and right, a run, end
  // of line, a delta, a literal of three (padded), a delta past the top (which
  // ImageMagick needs: it takes an early end for a cut file).
  const std::vector<uint8_t> rle8 = {10, 5, 0, 2, 100, 50, 20, 9, 0, 0, 0, 2, 0, 60, 0, 3, 1, 2, 3, 0, 0, 2, 0, 100, 0, 1};
  const std::string file8 = folder.File("d8.bmp", Bytes(BmpFile(300, 120, 8, 1, 16, GreyPalette(16), rle8)));
  // RLE4, 240 x 140: the same with two-pixel runs and a literal of five.
  const std::vector<uint8_t> rle4 = {9,    0x12, 0,    2, 150, 70, 30, 0x34, 0, 0,   0, 2, 7,
                                     50,   0,    5,    0x56, 0x78, 0x90, 0, 0, 2, 0, 100, 0, 1};
  const std::string file4 = folder.File("d4.bmp", Bytes(BmpFile(240, 140, 4, 2, 16, GreyPalette(16), rle4)));
  for (const std::string& file : {file8, file4}) {
    DibPtr dib(LoadBmpFile(file.c_str()));
    ASSERT_TRUE(dib) << file;
    if (HaveTool("convert")) ExpectAgreesWithImageMagick(file);
  }
  const std::string samples = VORLAN_FIXTURES_DIR "/pictures/bmp/";
  if (HaveTool("convert")) {
    for (const char* name : {"pal8rle.bmp", "pal4rle_delta.bmp"})
      ExpectAgreesWithImageMagick(folder.File(name, ReadFileText(samples + name)));
  }
}

// ImageMagick writes 124-byte info headers unless told otherwise, with colour
// masks for 16-bit and alpha pictures; 108-byte ones differ only in the end.
TEST_F(BmpModuleTest, LongerInfoHeadersAndColourMasksLoadAsImageMagickReadsThem) {
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
  WritePpm(Path("p.ppm"), TestPattern(37, 19));
  ASSERT_EQ(RunTool("cd '" + folder.path + "' && convert p.ppm v5.bmp && convert p.ppm -colors 60 -type palette v5p.bmp &&"
                    " convert p.ppm -alpha set -channel A -fx 'i/w' +channel v5a.bmp &&"
                    " convert p.ppm -define bmp:subtype=RGB565 v5r565.bmp &&"
                    " convert p.ppm -define bmp:subtype=ARGB4444 v5a4444.bmp &&"
                    " convert p.ppm -colors 60 -type palette -compress RLE v5rle.bmp"),
            0);
  for (const char* name : {"v5.bmp", "v5p.bmp", "v5a.bmp", "v5r565.bmp", "v5a4444.bmp", "v5rle.bmp"}) {
    const std::string bytes = ReadFileText(Path(name));
    ASSERT_GT(bytes.size(), 54u) << name;
    EXPECT_EQ(GetLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 14), 124u) << name;
    ExpectAgreesWithImageMagick(Path(name));
    uint8_t head[kPictureHeadBytes] = {};
    std::memcpy(head, bytes.data(), sizeof head);
    EXPECT_EQ(IdentifyBmp(head), 1) << name;
  }
  // The 108-byte form: the last 16 bytes of the header left out.
  for (const char* name : {"v5a.bmp", "v5r565.bmp"}) {
    std::string bytes = ReadFileText(Path(name));
    auto* b = reinterpret_cast<uint8_t*>(bytes.data());
    PutLE32(b + 14, 108);
    PutLE32(b + 10, GetLE32(b + 10) - 16);
    bytes.erase(14 + 108, 16);
    PutLE32(b + 2, uint32_t(bytes.size()));
    ExpectAgreesWithImageMagick(folder.File(std::string("v4") + name, bytes));
  }
  // Masks behind a 40-byte header, 5-6-5.
  std::vector<uint8_t> pixels;
  for (int32_t i = 0; i < 4; ++i) {
    const uint32_t v = uint32_t(i * 0x1234 + 0x0841) & 0xFFFF;
    pixels.insert(pixels.end(), {uint8_t(v), uint8_t(v >> 8)});
  }
  std::vector<uint8_t> masks(12);
  PutLE32(&masks[0], 0xF800), PutLE32(&masks[4], 0x7E0), PutLE32(&masks[8], 0x1F);
  ExpectAgreesWithImageMagick(folder.File("m565.bmp", Bytes(BmpFile(2, 2, 16, 3, 0, masks, pixels))));
}

TEST_F(BmpModuleTest, FailedSaveKeepsThePreviousFile) {
  const std::string file = folder.File("keep.bmp", "previous contents");
  DibPtr big = PatternDib(200, 100, 24);
  int32_t result = 0;
  {
    FileSizeLimit limit(4096);
    result = SaveBmpDib(file.c_str(), big.get(), 0);
  }
  EXPECT_EQ(result, -1);
  EXPECT_EQ(ReadFileText(file), "previous contents");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
}

// The built-in pictures are RLE4 BMPs and JPEGs; every one decodes.
// A loaded picture read back through GetRgb against the colours bmptopnm
// gives for the same file.
void ExpectGetRgbAsBmptopnm(const std::string& file) {
  Bitmap bitmap;
  ASSERT_EQ(bitmap.Load(file.c_str(), 0, nullptr), 1) << file;
  ASSERT_EQ(RunTool("bmptopnm '" + file + "' 2>/dev/null | ppmtoppm > '" + file + ".ppm' 2>/dev/null"), 0);
  const Ppm theirs = ReadPpm(file + ".ppm");
  ASSERT_EQ(theirs.width, bitmap.width);
  ASSERT_EQ(theirs.height, bitmap.height);
  for (int32_t y = 0; y < theirs.height; ++y) {
    for (int32_t x = 0; x < theirs.width; ++x) {
      int16_t r, g, b;
      bitmap.GetRgb(x, y, &r, &g, &b);
      const uint8_t* p = theirs.At(x, y);
      ASSERT_EQ((Rgb{r, g, b}), (Rgb{p[0], p[1], p[2]})) << file << " at " << x << "," << y;
    }
  }
}

// 1-bit pictures answer through their palette (white-on-black ones too), and
// 32-bit ones read their pixels.
TEST_F(BmpModuleTest, GetRgbReadsOneBitPalettesAndThirtyTwoBitPixels) {
  if (!HaveTool("bmptopnm") || !HaveTool("ppmtobmp")) GTEST_SKIP() << "netpbm missing";
  InitPictureFormats();
  // Two colours that are no greys, as ppmtobmp orders them.
  Ppm twoColours;
  twoColours.width = 13, twoColours.height = 5;
  for (int32_t i = 0; i < 13 * 5; ++i) {
    const bool set = (i * 7) % 3 == 0;
    twoColours.rgb.insert(twoColours.rgb.end(), {uint8_t(set ? 200 : 10), uint8_t(set ? 30 : 220), uint8_t(set ? 60 : 90)});
  }
  WritePpm(Path("two.ppm"), twoColours);
  ASSERT_EQ(RunTool("ppmtobmp -bpp=1 '" + Path("two.ppm") + "' > '" + Path("two.bmp") + "' 2>/dev/null"), 0);
  ExpectGetRgbAsBmptopnm(Path("two.bmp"));

  // White on black: index 0 is white. 9 x 2, rows padded to 4 bytes.
  const std::vector<uint8_t> whiteBlack = {255, 255, 255, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> bits = {0xA5, 0x80, 0, 0, 0x0F, 0x00, 0, 0};
  ExpectGetRgbAsBmptopnm(folder.File("wb.bmp", Bytes(BmpFile(9, 2, 1, 0, 2, whiteBlack, bits))));

  // 32 bits: blue, green, red and a fourth byte.
  std::vector<uint8_t> deep;
  for (int32_t i = 0; i < 5 * 3; ++i) deep.insert(deep.end(), {uint8_t(i * 17), uint8_t(250 - i), uint8_t(i * 5 + 3), 0});
  ExpectGetRgbAsBmptopnm(folder.File("deep.bmp", Bytes(BmpFile(5, 3, 32, 0, 0, {}, deep))));
}

TEST(BuiltinPicturesTest, EveryBuiltinPictureLoads) {
  InitPictureFormats();
  for (int32_t i = 0; i < kBuiltinPictureCount; ++i) {
    Bitmap bitmap;
    EXPECT_EQ(bitmap.LoadResource(kBuiltinPictures[i].id), 1) << kBuiltinPictures[i].id;
    EXPECT_GT(bitmap.width, 0) << kBuiltinPictures[i].id;
  }
}

TEST_F(BmpModuleTest, SamplesDecodeAsBmptopnmDoes) {
  const std::string samples = VORLAN_FIXTURES_DIR "/pictures/bmp/";
  if (HaveTool("bmptopnm")) {
    for (const char* name : {"mono1.bmp", "pal4.bmp", "rgb24.bmp"}) {
      const std::string copy = folder.File(name, ReadFileText(samples + name));
      ExpectAgreesWithBmptopnm(copy);
    }
  }
  for (const char* name : {"pal8rle.bmp", "pal4rle_delta.bmp"}) {
    DibPtr dib(LoadBmpFile((samples + name).c_str()));
    ASSERT_TRUE(dib) << name;
    EXPECT_EQ(DibCompression(dib.get()), 0) << name;
  }
}

}  // namespace bmp_module_test
}  // namespace
}  // namespace vorlan
