/*
 * Tests the ILBM writer through SaveIffDib and Bitmap::Save. Files are written to a temporary
 * folder and checked in two ways: byte by byte with a small chunk walker, and by decoding them
 * with ilbmtoppm and ReadIlbm and comparing the pixels with the source. The last test makes saves
 * fail and expects the old file untouched. ilbmtoppm must be installed.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/bitmaps/bitmap.h"
#include "platform/pictures/iff_module.h"
#include "platform/pictures/iff_tiff_test_support.h"
#include "platform/pictures/picture_registry.h"

namespace vorlan {
namespace {
namespace ilbm_writer_test {

// The first byte is widened before the shift, since a byte above 127 moved up by 24 would overflow
// an int. The caller makes sure that four bytes follow at.
uint32_t Be32(const std::string& s, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data()) + at;
  return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Chunk id -> {offset of its data, size}, walking the file as written.
std::map<std::string, std::pair<size_t, uint32_t>> Chunks(const std::string& file) {
  std::map<std::string, std::pair<size_t, uint32_t>> chunks;
  // Starts behind the 12 bytes of FORM, size and type. If an id occurs twice, the later chunk
  // replaces the earlier one.
  for (size_t at = 12; at + 8 <= file.size();) {
    const uint32_t size = Be32(file, at + 4);
    chunks[file.substr(at, 4)] = {at + 8, size};
    // An odd chunk is followed by a pad byte that its size does not count.
    at += 8 + size + (size & 1);
  }
  return chunks;
}

// An 8-bit DIB with colors palette entries and pixel x + 3y (mod colors).
DibPtr IndexedDib(int32_t width, int32_t height, int32_t colors) {
  DibPtr dib(DibCreate(width, height, 8, colors));
  for (int32_t i = 0; i < colors; ++i) {
    // Entries are blue, green, red: entry 4 is 4, 251, 12 and must appear in the CMAP as 12, 251,
    // 4.
    uint8_t* e = dib.get() + kDibHeaderBytes + 4 * i;
    e[0] = uint8_t(i), e[1] = uint8_t(255 - i), e[2] = uint8_t(i * 3);
  }
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Here y counts rows in memory, and row 0 is the bottom row of the picture.
      DibPixelData(dib.get())[int64_t(y) * DibRowSize(dib.get()) + x] = uint8_t((x + 3 * y) % colors);
    }
  }
  return dib;
}

class IlbmWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { InitPictureFormats(); }
  // Builds a name in the folder without making the file.
  std::string Path(const std::string& name) const { return folder.path + "/" + name; }
  PictureTempFolder folder;
};

TEST_F(IlbmWriterTest, LaysOutFormBmhdCmapAndAnEvenBody) {
  DibPtr rgb(PpmToDib(TestPattern(20, 3)));
  ASSERT_EQ(SaveIffDib(Path("rgb.iff").c_str(), rgb.get(), 1), 1);
  std::string file = ReadFileText(Path("rgb.iff"));
  auto chunks = Chunks(file);
  EXPECT_EQ(file.substr(0, 4), "FORM");
  EXPECT_EQ(file.substr(8, 4), "ILBM");
  // The FORM size covers everything after its own first eight bytes.
  EXPECT_EQ(Be32(file, 4), file.size() - 8);
  ASSERT_TRUE(chunks.count("BMHD"));
  EXPECT_EQ(chunks["BMHD"].second, 20u);
  const size_t bmhd = chunks["BMHD"].first;
  EXPECT_EQ(uint8_t(file[bmhd + 8]), 24);     // planes
  EXPECT_EQ(uint8_t(file[bmhd + 10]), 1);     // ByteRun1
  EXPECT_EQ(uint8_t(file[bmhd + 14]), 44);    // aspect
  EXPECT_FALSE(chunks.count("CMAP"));

  // Eight bits: a 768-byte CMAP even when the DIB carries fewer colours.
  DibPtr indexed = IndexedDib(7, 2, 5);
  ASSERT_EQ(SaveIffDib(Path("eight.iff").c_str(), indexed.get(), 0), 1);
  file = ReadFileText(Path("eight.iff"));
  chunks = Chunks(file);
  ASSERT_EQ(chunks["CMAP"].second, 768u);
  const size_t cmap = chunks["CMAP"].first;
  EXPECT_EQ(file.substr(cmap + 3 * 4, 3), std::string({char(12), char(251), char(4)}));
  // The DIB carries entries 0-4, so entry 5 is the first one the writer has to fill with black.
  EXPECT_EQ(file.substr(cmap + 3 * 5, 3), std::string(3, '\0'));
  EXPECT_EQ(uint8_t(file[chunks["BMHD"].first + 8]), 8);
  // Raw: 8 plane rows of one word each, two rows.
  EXPECT_EQ(chunks["BODY"].second, 2u * 8 * 2);

  // One 9-pixel row whose first plane is a literal packet (3 bytes) and the
  // other seven runs (2 bytes each): 17 bytes and a pad the size leaves out.
  DibPtr odd = IndexedDib(9, 1, 2);
  uint8_t* row = DibPixelData(odd.get());
  // Clears the pattern, so that the one pixel set next is the sole difference from an all-zero
  // row.
  std::fill(row, row + 9, 0);
  row[0] = 1;
  ASSERT_EQ(SaveIffDib(Path("odd.iff").c_str(), odd.get(), 1), 1);
  file = ReadFileText(Path("odd.iff"));
  chunks = Chunks(file);
  EXPECT_EQ(chunks["BODY"].second, 17u);
  EXPECT_EQ(chunks["BODY"].first + 17 + 1, file.size());
  EXPECT_EQ(file.back(), '\0');
  EXPECT_EQ(Be32(file, 4), file.size() - 8);
}

TEST_F(IlbmWriterTest, NetpbmAndOurReaderGetTheSourcePixelsBack) {
  // Neither 37 nor 35 is a multiple of 8, so the last byte of each plane row is partly padding.
  const Ppm pattern = TestPattern(37, 11);
  DibPtr rgb(PpmToDib(pattern));
  DibPtr indexed = IndexedDib(35, 6, 256);
  for (int32_t compress : {0, 1}) {
    for (uint8_t* dib : {rgb.get(), indexed.get()}) {
      // Both DIBs of a round use the same name, so the second save also replaces an existing file.
      const std::string path = Path("out" + std::to_string(compress) + ".iff");
      ASSERT_EQ(SaveIffDib(path.c_str(), dib, compress), 1);
      const Ppm expected = DibToPpm(dib);
      // Starts at a failure value, so a status that was not filled in cannot pass for success.
      int status = -1;
      const Ppm theirs = ParsePpm(ToolOutput("ilbmtoppm " + path, &status));
      EXPECT_EQ(status, 0);
      EXPECT_EQ(theirs.rgb, expected.rgb) << compress << " " << DibBitCount(dib);
      DibPtr ours(ReadIlbm(path.c_str()));
      ASSERT_TRUE(ours);
      EXPECT_EQ(DibToPpm(ours.get()).rgb, expected.rgb);
    }
  }
}

TEST_F(IlbmWriterTest, BitmapsSaveAsIffThroughTheRegistry) {
  Bitmap bitmap;
  ASSERT_EQ(bitmap.Init(13, 5, 24), 1);
  for (int32_t y = 0; y < 5; ++y) {
    // The factors keep each component within a byte: the largest are 12 * 19 = 228, 4 * 50 = 200
    // and 255.
    for (int32_t x = 0; x < 13; ++x) bitmap.SetPixel(x, y, x * 19, y * 50, 255 - x * 7);
  }
  // Depth 16 writes the picture as it is; 8 goes through the colour reduction.
  const std::string full = Path("full.iff"), reduced = Path("reduced.iff");
  ASSERT_EQ(bitmap.Save(full.c_str(), 16, 0, FORMAT_IFF), 1);
  ASSERT_EQ(bitmap.Save(reduced.c_str(), 8, 0, FORMAT_IFF), 1);
  const Ppm theirs = ParsePpm(ToolOutput("ilbmtoppm " + full));
  ASSERT_TRUE(theirs.ok());
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 13; ++x) EXPECT_EQ(RgbAt(theirs, x, y), (Rgb{x * 19, y * 50, 255 - x * 7}));
  }
  const std::string file = ReadFileText(reduced);
  EXPECT_EQ(uint8_t(file[Chunks(file)["BMHD"].first + 8]), 8);
  EXPECT_TRUE(ParsePpm(ToolOutput("ilbmtoppm " + reduced)).ok());
}

TEST_F(IlbmWriterTest, AFailedSaveKeepsThePreviousFileAndLeavesNoOther) {
  const std::string path = folder.File("keep.iff", "previous contents");
  DibPtr big(PpmToDib(TestPattern(300, 200)));
  {
    // Raw, this picture needs 38 * 24 * 200 = 182400 bytes of BODY, so the write fails long before
    // the end. The limit is meant for this block alone.
    FileSizeLimit limit(4096);
    EXPECT_EQ(SaveIffDib(path.c_str(), big.get(), 0), -1);
  }
  // The writer refuses a depth of 4 and a width above 65535 before it opens the file.
  DibPtr four(DibCreate(8, 8, 4, 16));
  DibPtr wide(DibCreate(70000, 1, 24, 0));
  EXPECT_EQ(SaveIffDib(path.c_str(), four.get(), 1), -1);
  EXPECT_EQ(SaveIffDib(path.c_str(), wide.get(), 1), -1);
  EXPECT_EQ(ReadFileText(path), "previous contents");
  // One file means that no temporary file stayed behind either.
  EXPECT_EQ(FileCount(folder.path), 1);
}

}  // namespace ilbm_writer_test
}  // namespace
}  // namespace vorlan
