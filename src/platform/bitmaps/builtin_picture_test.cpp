#include "platform/bitmaps/builtin_picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vorlan {
namespace {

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

std::string FileOf(const Expected& e) {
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

TEST(BuiltinPictureTest, TheProgramHoldsExactlyTheFilesOfTheTable) {
  const std::vector<Expected> table = Table();
  ASSERT_EQ(table.size(), 31u);
  ASSERT_EQ(kBuiltinPictureCount, 31);
  for (const Expected& e : table) {
    const BuiltinPicture* picture = FindBuiltinPicture(e.id);
    ASSERT_NE(picture, nullptr) << e.id;
    std::ifstream in(FileOf(e), std::ios::binary);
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
TEST(BuiltinPictureTest, OutsideReadersAgreeWithTheTable) {
  for (const Expected& e : Table()) {
    const std::string path = FileOf(e);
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
TEST(BuiltinPictureTest, IconStripFollowsTheGrid) {
  const std::string ppm = RunCommand("bmptopnm " + std::string(VORLAN_SOURCE_DIR) +
                                     "/resources/pictures/237.bmp 2>/dev/null");
  const std::string head = "P6\n640 400\n255\n";
  ASSERT_EQ(ppm.compare(0, head.size(), head), 0) << ppm.substr(0, 40);
  ASSERT_EQ(ppm.size(), head.size() + 640 * 400 * 3);
  auto grey = [&](int x, int y) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(ppm.data()) + head.size() + (y * 640 + x) * 3;
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
    return int(p[0]);
  };
  for (int p = 0; p < 111; ++p) {
    const int x = p % 20 * 30, y = p / 20 * 36;
    EXPECT_EQ(grey(x, y), 255) << p;            // light top-left edge
    EXPECT_EQ(grey(x + 28, y + 28), 128) << p;  // dark bottom-right edge
    EXPECT_EQ(grey(x + 29, y + 14), 192) << p;  // the gap to the next icon
  }
  EXPECT_EQ(grey(0, 324), 0);
  EXPECT_EQ(grey(28, 352), 255);
}

}  // namespace
}  // namespace vorlan
