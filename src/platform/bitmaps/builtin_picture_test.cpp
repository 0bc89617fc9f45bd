#include "platform/bitmaps/builtin_picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace vorlan {
namespace {
namespace builtin_picture_test {

struct Expected {
  int id;
  const char* format;  // "bmp" or "jpg"
  int width, height;
  bool rle4;
};

// The built-in pictures: ids, formats, sizes and compressions callers rely on.
std::vector<Expected> Table() {
  std::vector<Expected> table;
  auto jpeg = [&](int first, int last, int w, int h) {
    for (int id = first; id <= last; ++id) table.push_back({id, "jpg", w, h, false});
  };
  jpeg(163, 176, 120, 90);
  jpeg(179, 179, 359, 331);
  jpeg(191, 191, 150, 112);
  table.push_back({192, "bmp", 64, 64, true});
  for (int id : {230, 231}) table.push_back({id, "bmp", 9, 9, false});
  for (int id : {232, 233}) table.push_back({id, "bmp", 11, 11, false});
  table.push_back({237, "bmp", 640, 400, true});
  table.push_back({238, "bmp", 800, 100, false});
  for (int id : {248, 322}) table.push_back({id, "jpg", 138, 104, false});
  for (int id : {251, 252}) table.push_back({id, "bmp", 6, 13, false});
  jpeg(318, 318, 274, 366);
  jpeg(319, 321, 120, 90);
  return table;
}

// The icon strip and the type icon sheet are drawn at build time from the icon
// drawings; the others are files in resources/pictures/.
bool DrawnAtBuild(int id) { return id == 237 || id == 238; }

std::string SourceFile(const Expected& e) {
  return std::string(VORLAN_SOURCE_DIR) + "/resources/pictures/" + std::to_string(e.id) + "." +
         e.format;
}

// Standard output and error of a command.
std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(("(" + command + ") 2>&1").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// Decoded RGB pixels of a picture.
struct Pixels {
  int width = 0, height = 0;
  std::string rgb;
  uint32_t At(int x, int y) const {
    const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + (size_t(y) * width + x) * 3;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

class BuiltinPictureTest : public ::testing::Test {
 protected:
  // The file of the picture; a drawn one is written out from the program's copy.
  std::string PathOf(const Expected& e) {
    if (!DrawnAtBuild(e.id)) return SourceFile(e);
    const std::string path = folder_.Path(std::to_string(e.id) + "." + e.format);
    const BuiltinPicture* picture = FindBuiltinPicture(e.id);
    if (!picture) return path;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(picture->data), picture->size);
    return path;
  }
  std::string PathOf(int id) { return PathOf(Expected{id, "bmp", 0, 0, false}); }

  // The built-in BMP as netpbm decodes it.
  Pixels Decoded(int id) {
    Pixels out;
    const std::string ppm = RunCommand("bmptopnm " + PathOf(id) + " 2>/dev/null");
    int consumed = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d 255%n", &out.width, &out.height, &consumed) != 2) return out;
    out.rgb = ppm.substr(size_t(consumed) + 1);
    EXPECT_EQ(out.rgb.size(), size_t(out.width) * out.height * 3);
    return out;
  }

 private:
  test::TempFolder folder_{"builtin-pictures"};
};

TEST_F(BuiltinPictureTest, TheProgramHoldsExactlyTheFilesOfTheTable) {
  const std::vector<Expected> table = Table();
  ASSERT_EQ(table.size(), 31u);
  ASSERT_EQ(kBuiltinPictureCount, 31);
  for (const Expected& e : table) {
    const BuiltinPicture* picture = FindBuiltinPicture(e.id);
    ASSERT_NE(picture, nullptr) << e.id;
    if (DrawnAtBuild(e.id)) {
      // No stale copy beside the drawings.
      EXPECT_FALSE(std::ifstream(SourceFile(e)).good()) << e.id;
      continue;
    }
    std::ifstream in(SourceFile(e), std::ios::binary);
    const std::vector<uint8_t> file(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(int32_t(file.size()), picture->size) << e.id;
    EXPECT_EQ(std::memcmp(file.data(), picture->data, file.size()), 0) << e.id;
    if (std::string(e.format) == "jpg") {
      // JFIF: start of image, then the APP0 "JFIF" segment.
      EXPECT_EQ(file[0], 0xFF);
      EXPECT_EQ(file[1], 0xD8);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[6]), 5), std::string("JFIF\0", 5));
    }
  }
  EXPECT_EQ(FindBuiltinPicture(237 + 0x30000), FindBuiltinPicture(237));
  EXPECT_EQ(FindBuiltinPicture(178), nullptr);
}

// ImageMagick and netpbm or libjpeg read every file and report the table's
// size, depth and compression.
TEST_F(BuiltinPictureTest, OutsideReadersAgreeWithTheTable) {
  for (const Expected& e : Table()) {
    const std::string path = PathOf(e);
    const bool bmp = std::string(e.format) == "bmp";
    const std::string identified = RunCommand("identify -format '%m %w %h %z %C' " + path);
    char expected[128];
    std::snprintf(expected, sizeof expected, "%s %d %d %d %s", bmp ? "BMP3" : "JPEG", e.width,
                  e.height, bmp ? 4 : 8, bmp ? (e.rle4 ? "RLE" : "None") : "JPEG");
    EXPECT_EQ(identified, expected) << path;
    if (bmp) {
      const std::string report = RunCommand("bmptopnm -verbose " + path + " >/dev/null");
      for (const std::string& line :
           {"Width: " + std::to_string(e.width) + " pixels",
            "Height: " + std::to_string(e.height) + " pixels", std::string("Bits per pixel in raster: 4")}) {
        EXPECT_NE(report.find(line), std::string::npos) << line << " in " << report;
      }
      EXPECT_NE(report.find(e.rle4 ? "Compression: 4 bit run-length coding" : "Compression: none"),
                std::string::npos)
          << report;
    } else {
      const std::string report = RunCommand("djpeg -verbose -verbose " + path + " >/dev/null");
      char frame[96];
      // Baseline frame, three components: a 24-bit picture.
      std::snprintf(frame, sizeof frame, "Start Of Frame 0xc0: width=%d, height=%d, components=3",
                    e.width, e.height);
      EXPECT_NE(report.find(frame), std::string::npos) << report;
      EXPECT_NE(report.find("JFIF APP0 marker"), std::string::npos) << report;
    }
  }
}

// The icon strip as netpbm decodes it: picture p at ((p mod 20) x 30,
// (p div 20) x 36), 29 x 29, with a raised frame; the pressed frame at (0, 324).
TEST_F(BuiltinPictureTest, IconStripFollowsTheGrid) {
  const Pixels strip = Decoded(237);
  ASSERT_EQ(strip.width, 640);
  ASSERT_EQ(strip.height, 400);
  constexpr uint32_t kWhite = 0xFFFFFF, kGrey = 0x808080, kSilver = 0xC0C0C0;
  for (int p = 0; p < 111; ++p) {
    const int x = p % 20 * 30, y = p / 20 * 36;
    EXPECT_EQ(strip.At(x, y), kWhite) << p;           // light top-left edge
    EXPECT_EQ(strip.At(x + 28, y + 28), kGrey) << p;  // dark bottom-right edge
    EXPECT_EQ(strip.At(x + 29, y + 14), kSilver) << p;  // the gap to the next icon
  }
  EXPECT_EQ(strip.At(0, 324), 0u);
  EXPECT_EQ(strip.At(28, 352), kWhite);
}

// One icon cell: its pixels, how many are inked (not the silver ground) and
// over how many rows and columns the ink reaches.
struct Cell {
  std::string name;
  std::vector<uint32_t> pixels;
  int inked = 0, rows = 0, columns = 0;
};

Cell CellOf(const Pixels& picture, const std::string& name, int left, int top, int size) {
  Cell cell{name, {}, 0, 0, 0};
  std::vector<bool> rowInked(static_cast<size_t>(size)), columnInked(static_cast<size_t>(size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const uint32_t pixel = picture.At(left + x, top + y);
      cell.pixels.push_back(pixel);
      if (pixel == 0xC0C0C0) continue;
      ++cell.inked;
      rowInked[size_t(y)] = columnInked[size_t(x)] = true;
    }
  }
  for (int i = 0; i < size; ++i) {
    cell.rows += rowInked[size_t(i)];
    cell.columns += columnInked[size_t(i)];
  }
  return cell;
}

// Each cell holds a drawing of its own. A three-letter label in a 5 x 7 font
// inks one band of 7 rows (11 with the colour bar the labels wore); a drawing
// reaches over most of its cell both ways. Two drawings differ in more than a
// few stray pixels.
void ExpectDistinctDrawings(const std::vector<Cell>& cells) {
  constexpr int kLeastReach = 14, kLeastInk = 40, kLeastDifference = 20;
  for (size_t a = 0; a < cells.size(); ++a) {
    EXPECT_GE(cells[a].inked, kLeastInk) << cells[a].name;
    EXPECT_GE(cells[a].rows, kLeastReach) << cells[a].name;
    EXPECT_GE(cells[a].columns, kLeastReach) << cells[a].name;
    for (size_t b = a + 1; b < cells.size(); ++b) {
      int differing = 0;
      for (size_t i = 0; i < cells[a].pixels.size(); ++i) differing += cells[a].pixels[i] != cells[b].pixels[i];
      EXPECT_GE(differing, kLeastDifference) << cells[a].name << " and " << cells[b].name;
    }
  }
}

// Inside its two-pixel button frame each of the 111 strip pictures (the axis
// locks' released looks among them) is a drawing.
TEST_F(BuiltinPictureTest, EveryIconOfTheStripIsADrawingOfItsOwn) {
  const Pixels strip = Decoded(237);
  ASSERT_EQ(strip.width, 640);
  std::vector<Cell> cells;
  for (int p = 0; p < 111; ++p)
    cells.push_back(CellOf(strip, "picture " + std::to_string(p), p % 20 * 30 + 2, p / 20 * 36 + 2, 25));
  ExpectDistinctDrawings(cells);
}

// The 23 x 23 cells that object types and tags draw as their icons.
TEST_F(BuiltinPictureTest, EveryTypeIconOfTheSheetIsADrawingOfItsOwn) {
  constexpr int kCells[][2] = {
      {0, 0},    {23, 0},   {46, 0},   {69, 0},   {115, 0},  {184, 0},  {207, 0},  {230, 0},
      {253, 0},  {276, 0},  {299, 0},  {322, 0},  {345, 0},  {368, 0},  {391, 0},  {414, 0},
      {437, 0},  {460, 0},  {483, 0},  {506, 0},  {529, 0},  {552, 0},  {575, 0},  {598, 0},
      {621, 0},  {644, 0},  {667, 0},  {690, 0},  {713, 0},  {736, 0},  {23, 23},  {46, 23},
      {69, 23},  {92, 23},  {115, 23}, {138, 23}, {161, 23}, {184, 23}, {207, 23}, {230, 23},
      {253, 23}, {276, 23}, {299, 23}, {322, 23}};
  const Pixels sheet = Decoded(238);
  ASSERT_EQ(sheet.width, 800);
  std::vector<Cell> cells;
  for (const auto& [x, y] : kCells)
    cells.push_back(CellOf(sheet, "cell " + std::to_string(x) + "," + std::to_string(y), x, y, 23));
  ExpectDistinctDrawings(cells);
}

}  // namespace builtin_picture_test
}  // namespace
}  // namespace vorlan
