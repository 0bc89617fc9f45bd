#include "platform/pictures/jpeg_module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/debug_trace.h"
#include "platform/pictures/jpeg_memory.h"
#include "platform/pictures/outside_tool_support.h"
#include "platform/pictures/picture_test_support.h"

namespace vorlan {
namespace {
namespace jpeg_module_test {

class JpegModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTool("cjpeg") || !HaveTool("djpeg")) GTEST_SKIP() << "libjpeg tools missing";
    WritePpm(Path("p.ppm"), TestPattern(37, 19));
  }
  std::string Path(const std::string& name) const { return folder.path + "/" + name; }
  DibPtr Decode(const std::string& file) {
    uint8_t* dib = nullptr;
    return DibPtr(JpegDecompress(file.c_str(), &dib, nullptr, 0) == 1 ? dib : nullptr);
  }
  // djpeg's decoding of file, as a PPM.
  Ppm Djpeg(const std::string& file) {
    RunTool("djpeg -ppm '" + file + "' 2>/dev/null | ppmtoppm > '" + file + ".ppm' 2>/dev/null");
    return ReadPpm(file + ".ppm");
  }
  PictureTempFolder folder;
};

TEST_F(JpegModuleTest, EncodingIsCjpegsByteForByte) {
  ASSERT_EQ(RunTool("cjpeg -quality 75 -baseline '" + Path("p.ppm") + "' > '" + Path("c.jpg") + "'"), 0);
  DibPtr dib(PpmToDib(ReadPpm(Path("p.ppm"))));
  ASSERT_EQ(SaveJpegDib(Path("ours.jpg").c_str(), dib.get(), 75), 1);
  const std::string theirs = ReadFileText(Path("c.jpg"));
  EXPECT_TRUE(ReadFileText(Path("ours.jpg")) == theirs);
  // Into memory: the same bytes, and the count written.
  std::vector<uint8_t> block(theirs.size() + 100, 0xAB);
  int32_t size = int32_t(block.size());
  ASSERT_EQ(JpegCompress(nullptr, dib.get(), 75, block.data(), &size), 1);
  ASSERT_EQ(size_t(size), theirs.size());
  EXPECT_EQ(std::memcmp(block.data(), theirs.data(), theirs.size()), 0);
  // A block one byte too small fails without writing past its end.
  std::vector<uint8_t> small(theirs.size() + 16, 0xAB);
  size = int32_t(theirs.size() - 1);
  EXPECT_EQ(JpegCompress(nullptr, dib.get(), 75, small.data(), &size), -1);
  for (size_t i = theirs.size() - 1; i < small.size(); ++i) ASSERT_EQ(small[i], 0xAB) << i;
}

TEST_F(JpegModuleTest, DecodingIsDjpegsBitForBit) {
  const std::string p = Path("p.ppm");
  ASSERT_EQ(RunTool("cjpeg -quality 90 '" + p + "' > '" + Path("base.jpg") + "' && cjpeg -progressive '" + p +
                    "' > '" + Path("prog.jpg") + "' && cjpeg -grayscale '" + p + "' > '" + Path("grey.jpg") +
                    "' && cjpeg -sample 1x1 -restart 1 '" + p + "' > '" + Path("restart.jpg") + "'"),
            0);
  for (const char* name : {"base.jpg", "prog.jpg", "grey.jpg", "restart.jpg"}) {
    DibPtr ours = Decode(Path(name));
    ASSERT_TRUE(ours) << name;
    EXPECT_EQ(DibBitCount(ours.get()), 24);
    const Ppm theirs = Djpeg(Path(name));
    ASSERT_TRUE(theirs.ok()) << name;
    EXPECT_TRUE(DibToPpm(ours.get()).rgb == theirs.rgb) << name;
  }
}

TEST_F(JpegModuleTest, ExifAndAdobeFilesAreKnown) {
  ASSERT_EQ(RunTool("cjpeg '" + Path("p.ppm") + "' > '" + Path("j.jpg") + "'"), 0);
  // An Exif file: an APP1 segment where the JFIF APP0 stood.
  std::string jfif = ReadFileText(Path("j.jpg"));
  const size_t app0 = 4 + ((uint8_t(jfif[4]) << 8) | uint8_t(jfif[5]));
  const std::string exif = std::string("\xFF\xD8\xFF\xE1\x00\x08" "Exif\0\0", 12) + jfif.substr(app0);
  const std::string exifFile = folder.File("e.jpg", exif);
  uint8_t head[kPictureHeadBytes] = {};
  std::memcpy(head, exif.data(), kPictureHeadBytes);
  EXPECT_EQ(IdentifyJpeg(head), 1);
  DibPtr fromExif = Decode(exifFile);
  ASSERT_TRUE(fromExif);
  EXPECT_TRUE(DibToPpm(fromExif.get()).rgb == Djpeg(Path("j.jpg")).rgb);
  // Not JPEG: an empty head, a PNG, a marker byte of 0.
  std::memset(head, 0, sizeof head);
  EXPECT_EQ(IdentifyJpeg(head), 0);
  std::memcpy(head, "\xFF\xD8\xFF\x00", 4);
  EXPECT_EQ(IdentifyJpeg(head), 0);

  // CMYK from an Adobe writer (inks stored inverted) comes out as RGB.
  if (!HaveTool("convert")) return;
  ASSERT_EQ(RunTool("cd '" + folder.path + "' && convert p.ppm -colorspace CMYK -quality 95 cmyk.jpg &&"
                    " convert cmyk.jpg -colorspace sRGB ppm:cmyk.ppm"),
            0);
  DibPtr cmyk = Decode(Path("cmyk.jpg"));
  ASSERT_TRUE(cmyk);
  const Ppm mine = DibToPpm(cmyk.get());
  const Ppm theirs = ReadPpm(Path("cmyk.ppm"));
  ASSERT_EQ(mine.rgb.size(), theirs.rgb.size());
  int32_t worst = 0;
  for (size_t i = 0; i < mine.rgb.size(); ++i) worst = std::max(worst, std::abs(mine.rgb[i] - theirs.rgb[i]));
  EXPECT_LE(worst, 3);
}

// The offset just past the first start-of-scan header of a JPEG.
size_t ScanDataStart(const std::string& jpeg) {
  const size_t sos = jpeg.find("\xFF\xDA");
  if (sos == std::string::npos) return 0;
  return sos + 2 + ((uint8_t(jpeg[sos + 2]) << 8) | uint8_t(jpeg[sos + 3]));
}

TEST_F(JpegModuleTest, ShortAndBadData) {
  ASSERT_EQ(RunTool("cjpeg -quality 90 '" + Path("p.ppm") + "' > '" + Path("j.jpg") + "'"), 0);
  const std::string whole = ReadFileText(Path("j.jpg"));
  std::string traced;
  SetDebugTraceSink([](const char* text, void* user) { *static_cast<std::string*>(user) += text; }, &traced);
  // Cut in the middle of the scan: a warning and the rest filled.
  const std::string half = whole.substr(0, (ScanDataStart(whole) + whole.size()) / 2);
  DibPtr fromFile = Decode(folder.File("half.jpg", half));
  EXPECT_TRUE(fromFile);
  EXPECT_NE(traced.find("Premature end"), std::string::npos) << traced;
  uint8_t* dib = nullptr;
  EXPECT_EQ(JpegDecompress(nullptr, &dib, reinterpret_cast<const uint8_t*>(half.data()), int32_t(half.size())), 1);
  DibPtr fromMemory(dib);
  EXPECT_EQ(DibToPpm(fromMemory.get()).rgb, DibToPpm(fromFile.get()).rgb);
  // Empty, a header only, garbage: -1 and no DIB.
  for (const std::string& bad : {std::string(), whole.substr(0, 20), std::string(500, '\x5A')}) {
    EXPECT_FALSE(Decode(folder.File("bad.jpg", bad)));
  }
  EXPECT_EQ(JpegDecompress(Path("missing.jpg").c_str(), &dib, nullptr, 0), -1);
  EXPECT_EQ(dib, nullptr);
  SetDebugTraceSink(nullptr, nullptr);
}

// Headers that claim a picture the data after them could never fill are
// refused before the picture's memory is taken; a file cut later still loads.
TEST_F(JpegModuleTest, HeadersWithoutDataForTheirPictureAreRefused) {
  WritePpm(Path("big.ppm"), TestPattern(256, 256));
  ASSERT_EQ(RunTool("cjpeg -quality 75 '" + Path("big.ppm") + "' > '" + Path("big.jpg") + "'"), 0);
  const std::string whole = ReadFileText(Path("big.jpg"));
  const size_t scan = ScanDataStart(whole);
  ASSERT_GT(scan, 0u);
  // 49432 x 2576 in the frame header, cut a few bytes into the scan.
  std::string huge = whole.substr(0, scan + 16);
  const size_t frame = huge.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  huge[frame + 5] = char(2576 >> 8), huge[frame + 6] = char(2576 & 255);
  huge[frame + 7] = char(49432 >> 8), huge[frame + 8] = char(49432 & 255);
  // The 256 x 256 picture has 1024 blocks of luma: 128 bytes are the least.
  struct Case {
    const char* what;
    std::string bytes;
    bool loads;
  } cases[] = {
      {"huge frame, cut after the headers", huge, false},
      {"cut 100 bytes into the scan", whole.substr(0, scan + 100), false},
      {"cut 200 bytes into the scan", whole.substr(0, scan + 200), true},
  };
  SetDebugTraceSink([](const char*, void*) {}, nullptr);
  for (const Case& c : cases) {
    EXPECT_EQ(bool(Decode(folder.File("cut.jpg", c.bytes))), c.loads) << c.what;
    uint8_t* dib = nullptr;
    EXPECT_EQ(JpegDecompress(nullptr, &dib, reinterpret_cast<const uint8_t*>(c.bytes.data()), int32_t(c.bytes.size())),
              c.loads ? 1 : -1)
        << c.what;
    MemFree(dib);
  }
  SetDebugTraceSink(nullptr, nullptr);
}

// Arithmetic coding writes a plain grey picture in (next to) no coded bytes:
// small ones load whatever their data, a huge frame over such data is refused
// before its picture is made, and so are the Huffman and progressive forms.
TEST_F(JpegModuleTest, ArithmeticCodedHeadersAreJudgedByTheirSize) {
  Ppm grey;
  grey.width = grey.height = 64;
  grey.rgb.assign(64 * 64 * 3, 128);
  WritePpm(Path("grey.ppm"), grey);
  std::string bytes[3];
  const char* options[3] = {"-arithmetic", "", "-progressive"};
  for (int32_t i = 0; i < 3; ++i) {
    const std::string file = Path("g" + std::to_string(i) + ".jpg");
    ASSERT_EQ(RunTool(std::string("cjpeg -grayscale ") + options[i] + " '" + Path("grey.ppm") + "' > '" + file + "'"), 0);
    bytes[i] = ReadFileText(file);
  }
  const std::string& plain = bytes[0];
  const size_t frame = plain.find("\xFF\xC9");
  ASSERT_NE(frame, std::string::npos) << "an arithmetic-coded frame";
  // Its 64 x 64 grey loads as djpeg decodes it.
  DibPtr small = Decode(folder.File("small.jpg", plain));
  ASSERT_TRUE(small);
  EXPECT_EQ(GetDibRgb(small.get(), 10, 10), (Rgb{128, 128, 128}));
  // 18000 x 18000 in the same frame, the 1.1 GB a 122-byte file once claimed.
  SetDebugTraceSink([](const char*, void*) {}, nullptr);
  for (int32_t i = 0; i < 3; ++i) {
    std::string huge = bytes[i];
    const size_t at = huge.find(i == 0 ? "\xFF\xC9" : i == 1 ? "\xFF\xC0" : "\xFF\xC2");
    ASSERT_NE(at, std::string::npos) << options[i];
    huge[at + 5] = huge[at + 7] = char(18000 >> 8);
    huge[at + 6] = huge[at + 8] = char(18000 & 255);
    EXPECT_FALSE(Decode(folder.File("huge.jpg", huge))) << options[i];
    uint8_t* dib = nullptr;
    EXPECT_EQ(JpegDecompress(nullptr, &dib, reinterpret_cast<const uint8_t*>(huge.data()), int32_t(huge.size())), -1)
        << options[i];
    MemFree(dib);
  }
  SetDebugTraceSink(nullptr, nullptr);
}

TEST_F(JpegModuleTest, SavesOnlyTwentyFourBitsAndKeepThePreviousFileOnFailure) {
  DibPtr eight(DibCreate(4, 4, 8, 256));
  const std::string file = folder.File("keep.jpg", "previous");
  EXPECT_EQ(SaveJpegDib(file.c_str(), eight.get(), 75), -1);
  DibPtr big(PpmToDib(TestPattern(300, 200)));
  int32_t result = 0;
  {
    FileSizeLimit limit(2000);
    result = SaveJpegDib(file.c_str(), big.get(), 95);
  }
  EXPECT_EQ(result, -1);
  EXPECT_EQ(ReadFileText(file), "previous");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 2);
}

TEST_F(JpegModuleTest, SamplesDecodeAsDjpegDoes) {
  const std::string samples = VORLAN_FIXTURES_DIR "/pictures/jpeg/";
  for (const char* name : {"baseline.jpg", "progressive.jpg", "grey.jpg"}) {
    const std::string copy = folder.File(name, ReadFileText(samples + name));
    DibPtr ours = Decode(copy);
    ASSERT_TRUE(ours) << name;
    EXPECT_TRUE(DibToPpm(ours.get()).rgb == Djpeg(copy).rgb) << name;
  }
  for (const char* name : {"truncated.jpg", "cmyk_adobe.jpg"}) EXPECT_TRUE(Decode(samples + name)) << name;
}

// The own file format keeps JPEG pictures in memory blocks.
TEST_F(JpegModuleTest, PicturesInMemory) {
  Bitmap bitmap;
  ASSERT_EQ(bitmap.Init(64, 32, 24), 1);
  bitmap.Clear(200, 40, 90);
  int32_t size = 0;
  uint8_t* block = SaveJpegToMemory(&bitmap, &size);
  ASSERT_NE(block, nullptr);
  EXPECT_GT(size, 0);
  Bitmap* back = LoadJpegBitmap(block, size);
  MemFree(block);
  ASSERT_NE(back, nullptr);
  int16_t r, g, b;
  back->GetRgb(10, 10, &r, &g, &b);
  EXPECT_NEAR(r, 200, 3);
  EXPECT_NEAR(b, 90, 3);
  delete back;
  // A tiny picture's JPEG is larger than its DIB: no block.
  Bitmap tiny;
  ASSERT_EQ(tiny.Init(2, 2, 24), 1);
  EXPECT_EQ(SaveJpegToMemory(&tiny, &size), nullptr);
}

}  // namespace jpeg_module_test
}  // namespace
}  // namespace vorlan
