/*
 * Checks the TIFF writer from outside: pictures are saved from DIBs and bitmaps, tiffdump shows
 * the directory, and libtiff, netpbm and ImageMagick tools read the pixels back. Some files also
 * return through the picture loader. Expected offsets and counts follow from strips of about 10 KB
 * whose data begins at byte 8. The last test provokes failed saves and looks at what remains in
 * the folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/bitmaps/bitmap.h"
#include "platform/pictures/bitmap_adapter.h"
#include "platform/pictures/iff_tiff_test_support.h"
#include "platform/pictures/picture_registry.h"
#include "platform/pictures/tiff_module.h"

namespace vorlan {
namespace {
namespace tiff_writer_test {

class TiffWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { InitPictureFormats(); }
  std::string Path(const std::string& name) const { return folder.path + "/" + name; }
  // tiffdump's listing of the file.
  std::string Dump(const std::string& path) { return ToolOutput("tiffdump " + path); }
  PictureTempFolder folder;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(TiffWriterTest, StripsOfTenKilobytesAndTheDirectoryLibtiffReads) {
  DibPtr dib(PpmToDib(TestPattern(640, 480)));
  const std::string path = Path("big.tif");
  ASSERT_EQ(SaveTiffDib(path.c_str(), dib.get(), 0), 1);
  const std::string dump = Dump(path);
  EXPECT_TRUE(Has(dump, "Magic: 0x4949 <little-endian> Version: 0x2a")) << dump;
  // A row has 640 * 3 = 1920 bytes and 10240 / 1920 gives 5 rows. 480 rows make 96 strips of 9600
  // bytes, starting at 8, 9608 and 19208.
  EXPECT_TRUE(Has(dump, "RowsPerStrip (278) SHORT (3) 1<5>")) << dump;
  EXPECT_TRUE(Has(dump, "StripOffsets (273) LONG (4) 96<8 9608 19208")) << dump;
  EXPECT_TRUE(Has(dump, "StripByteCounts (279) LONG (4) 96<9600 9600")) << dump;
  EXPECT_TRUE(Has(dump, "BitsPerSample (258) SHORT (3) 3<8 8 8>")) << dump;
  EXPECT_TRUE(Has(dump, "Software (305) ASCII (2) 10<Vorlan QM\\0>")) << dump;
  EXPECT_FALSE(Has(dump, "Colormap")) << dump;
  int status = -1;
  ToolOutput("tiffinfo -D " + path, &status);
  EXPECT_EQ(status, 0);

  // Pixels as libtiff reads them, and the same as netpbm's own TIFF of the picture.
  WritePpm(Path("big.ppm"), TestPattern(640, 480));
  ASSERT_EQ(RunTool("pamtotiff " + Path("big.ppm") + " > " + Path("netpbm.tif") + " 2>/dev/null"), 0);
  // Exit status 0 from tiffcmp means that it found no difference between the two files.
  EXPECT_EQ(RunTool("tiffcmp " + path + " " + Path("netpbm.tif") + " > /dev/null"), 0);
  EXPECT_EQ(ParsePpm(ToolOutput("tifftopnm " + path)).rgb, TestPattern(640, 480).rgb);
}

TEST_F(TiffWriterTest, EightBitDibsBecomePalettePictures) {
  // Three palette entries for an eight-bit picture: the saved map must still have 256 per colour.
  DibPtr dib(DibCreate(9, 4, 8, 3));
  const Rgb colors[3] = {{255, 0, 0}, {0, 128, 0}, {1, 2, 3}};
  for (int32_t i = 0; i < 3; ++i) {
    uint8_t* e = dib.get() + kDibHeaderBytes + 4 * i;
    // DIB palette entries start with blue.
    e[0] = uint8_t(colors[i].b), e[1] = uint8_t(colors[i].g), e[2] = uint8_t(colors[i].r);
  }
  for (int32_t y = 0; y < 4; ++y) {
    // Rows are addressed in storage order. That does no harm here, as the expected pixels come
    // from the same DIB through DibToPpm.
    for (int32_t x = 0; x < 9; ++x) DibPixelData(dib.get())[y * DibRowSize(dib.get()) + x] = uint8_t((x + y) % 3);
  }
  const std::string path = Path("palette.tif");
  ASSERT_EQ(SaveTiffDib(path.c_str(), dib.get(), 0), 1);
  const std::string dump = Dump(path);
  EXPECT_TRUE(Has(dump, "Photometric (262) SHORT (3) 1<3>")) << dump;
  // The first three values are the reds 255, 0 and 1, each times 257.
  EXPECT_TRUE(Has(dump, "Colormap (320) SHORT (3) 768<65535 0 257")) << dump;
  // One strip: rows per strip stay 10 KB / row bytes, the count covers the picture.
  EXPECT_TRUE(Has(dump, "RowsPerStrip (278) SHORT (3) 1<1137>")) << dump;
  EXPECT_TRUE(Has(dump, "StripByteCounts (279) LONG (4) 1<36>")) << dump;
  const Ppm theirs = ParsePpm(ToolOutput("tifftopnm " + path));
  EXPECT_EQ(theirs.rgb, DibToPpm(dib.get()).rgb);
  // ImageMagick scales the map's 16 bits down itself: 255 must stay 255.
  EXPECT_EQ(ParsePpm(ToolOutput("convert " + path + " -depth 8 ppm:-")).rgb, theirs.rgb);
  // And back through our reader: 256 entries, the same pixels.
  PictureFileRecord record;
  std::strcpy(record.path, path.c_str());
  ASSERT_EQ(LoadPictureDib(&record), 1);
  EXPECT_EQ(record.depth, 8);
  EXPECT_EQ(DibToPpm(record.dib).rgb, theirs.rgb);
  FreePictureRecord(&record);
  // Four-bit DIBs are refused, not widened.
  DibPtr four(DibCreate(4, 4, 4, 16));
  EXPECT_EQ(SaveTiffDib(Path("four.tif").c_str(), four.get(), 0), -1);
}

// A bitmap with gradients and, when asked, alpha channel 1 set to x * 20.
void Paint(Bitmap& bitmap, bool alpha) {
  // A failed assertion ends just this helper, not the test that called it.
  ASSERT_EQ(bitmap.Init(12, 7, 24), 1);
  for (int32_t y = 0; y < 7; ++y) {
    // The largest x is 11 and the largest y is 6, so the components stay within 0 to 220 and
    // nothing wraps or is clipped.
    for (int32_t x = 0; x < 12; ++x) bitmap.SetPixel(x, y, x * 20, y * 30, 200 - x * 10);
  }
  if (!alpha) return;
  ASSERT_TRUE(bitmap.AddChannel(1));
  for (int32_t y = 0; y < 7; ++y) {
    for (int32_t x = 0; x < 12; ++x) bitmap.SetChannelPixel(1, x, y, x * 20);
  }
}

TEST_F(TiffWriterTest, BitmapsWithAlphaGetAFourthSampleThatReadingDrops) {
  Bitmap bitmap;
  Paint(bitmap, true);
  const std::string path = Path("alpha.tif");
  ASSERT_EQ(bitmap.Save(path.c_str(), 24, 0, FORMAT_TIFF), 1);
  const std::string dump = Dump(path);
  EXPECT_TRUE(Has(dump, "SamplesPerPixel (277) SHORT (3) 1<4>")) << dump;
  EXPECT_TRUE(Has(dump, "BitsPerSample (258) SHORT (3) 4<8 8 8 8>")) << dump;
  EXPECT_FALSE(Has(dump, "ExtraSamples")) << dump;
  // The samples as stored: red, green, blue, alpha.
  const std::string file = ReadFileText(path);
  // Pixel (3, 2) behind the 8-byte header: (2 * 12 + 3) * 4 = 108 gives offset 116. The whole
  // picture is one strip of 336 bytes, so the plain formula holds.
  const size_t pixel = 8 + (2 * 12 + 3) * 4;
  // Red 3 * 20 = 60, green 2 * 30 = 60, blue 200 - 30 = 170 and alpha 3 * 20 = 60.
  EXPECT_EQ(file.substr(pixel, 4), std::string({char(60), char(60), char(170), char(60)}));

  PictureFileRecord record;
  std::strcpy(record.path, path.c_str());
  ASSERT_EQ(LoadPictureDib(&record), 1);
  EXPECT_EQ(record.depth, 24);
  const Ppm back = DibToPpm(record.dib);
  for (int32_t y = 0; y < 7; ++y) {
    // The colours come back unchanged, neither blended with the alpha nor shifted by the fourth
    // sample.
    for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(RgbAt(back, x, y), (Rgb{x * 20, y * 30, 200 - x * 10}));
  }
  FreePictureRecord(&record);

  // Without alpha: three samples, the same file libtiff reads.
  Bitmap plain;
  Paint(plain, false);
  ASSERT_EQ(SaveBitmapFile(&plain, Path("plain.tif").c_str(), FORMAT_TIFF), 1);
  EXPECT_TRUE(Has(Dump(Path("plain.tif")), "SamplesPerPixel (277) SHORT (3) 1<3>"));
  // Both bitmaps have the same colours, so the picture read back from the alpha file serves as the
  // expected one here.
  EXPECT_EQ(ParsePpm(ToolOutput("tifftopnm " + Path("plain.tif"))).rgb, back.rgb);
}

TEST_F(TiffWriterTest, AnAlphaChannelSavesAsAGreyPalettePicture) {
  Bitmap bitmap;
  Paint(bitmap, true);
  const std::string path = Path("channel.tif");
  ASSERT_EQ(bitmap.SaveChannel(1, path.c_str()), 1);
  const std::string dump = Dump(path);
  EXPECT_TRUE(Has(dump, "Photometric (262) SHORT (3) 1<3>")) << dump;
  // A grey ramp: the map entries for 0, 1 and 2 are 0, 257 and 514.
  EXPECT_TRUE(Has(dump, "Colormap (320) SHORT (3) 768<0 257 514")) << dump;
  const Ppm theirs = ParsePpm(ToolOutput("tifftopnm " + path));
  ASSERT_TRUE(theirs.ok());
  // One row is enough, since the channel depends on x alone. Equal components show that index and
  // grey level agree.
  for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(RgbAt(theirs, x, 3), (Rgb{x * 20, x * 20, x * 20}));
}

TEST_F(TiffWriterTest, AFailedSaveKeepsThePreviousFileAndLeavesNoOther) {
  const std::string path = folder.File("keep.tif", "previous contents");
  // 300 * 3 = 900 bytes per row gives strips of 11 rows, so the first strip of 9900 bytes already
  // exceeds the limit of 4096.
  DibPtr big(PpmToDib(TestPattern(300, 200)));
  Bitmap bitmap;
  Paint(bitmap, true);
  {
    FileSizeLimit limit(4096);
    EXPECT_EQ(SaveTiffDib(path.c_str(), big.get(), 0), -1);
  }
  {
    BitmapAdapter adapter;
    adapter.Attach(&bitmap);
    // The 336 bytes of samples exceed 100 as well. Each limit has its own block, so that it does
    // not reach the steps after it.
    FileSizeLimit limit(100);
    EXPECT_EQ(SaveTiffBitmap(path.c_str(), &adapter, 0), -1);
  }
  // The folder does not exist, so this save fails when the file is created and not during writing.
  EXPECT_EQ(SaveTiffDib(Path("missing/folder.tif").c_str(), big.get(), 0), -1);
  EXPECT_EQ(ReadFileText(path), "previous contents");
  // Just keep.tif may remain; a leftover temporary file would raise the count.
  EXPECT_EQ(FileCount(folder.path), 1);
}

}  // namespace tiff_writer_test
}  // namespace
}  // namespace vorlan
