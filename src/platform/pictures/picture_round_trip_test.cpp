// A picture file read back by our readers and saved again with the same depth
// and option must be the same file: every format, depth, colour choice and
// shape, the outside tools reading the second file as we do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bitmaps/bitmap.h"
#include "platform/pictures/iff_tiff_test_support.h"
#include "platform/pictures/picture_registry.h"

namespace vorlan {
namespace {
namespace picture_round_trip_test {

struct Shape {
  int32_t width, height;
};
const Shape kShapes[] = {{1, 1}, {7, 5}, {301, 3}};

struct Trip {
  int32_t format;
  int32_t depth;
  int32_t option;  // colour choice for 1 to 8 bits
  bool alpha;
  int32_t source = 24;  // depth of the picture first saved
};

const char* FormatName(int32_t format) {
  switch (format) {
    case FORMAT_TIFF:
      return "tif";
    case FORMAT_TARGA:
      return "tga";
    case FORMAT_BMP:
      return "bmp";
    case FORMAT_IFF:
      return "iff";
    default:
      return "jpg";
  }
}

std::string Describe(const Trip& trip, const Shape& shape) {
  return std::string(FormatName(trip.format)) + " depth " + std::to_string(trip.depth) +
         " option " + std::to_string(trip.option) + (trip.alpha ? " alpha " : " ") + "from " +
         std::to_string(trip.source) + " " + std::to_string(shape.width) + "x" +
         std::to_string(shape.height);
}

// Every lossless format at every depth the save offers: grey, reduced palettes
// by each colour choice with and without diffusion, 15-bit, true colour, and
// true colour with alpha where the format keeps it; and pictures of 15-bit
// colour, a palette or 32 bits saved where their colours must come along.
std::vector<Trip> Trips() {
  std::vector<Trip> trips;
  for (int32_t format : {FORMAT_TIFF, FORMAT_TARGA, FORMAT_BMP, FORMAT_IFF}) {
    trips.push_back({format, 0, 0, false});
    for (int32_t depth : {1, 2, 4, 8}) {
      for (int32_t option : {0, 1, 2, 4, 5, 6}) trips.push_back({format, depth, option, false});
    }
    trips.push_back({format, 16, 0, false});
    trips.push_back({format, 24, 0, false});
    if (format == FORMAT_TIFF || format == FORMAT_TARGA) {
      trips.push_back({format, 24, 0, true});
      trips.push_back({format, 32, 0, true});
      trips.push_back({format, 24, 0, true, 32});
    }
    // Targa's true-colour writer takes only pictures of 24 bits and more.
    if (format != FORMAT_TARGA) {
      trips.push_back({format, 24, 0, false, 16});
      trips.push_back({format, 24, 0, false, 8});
    }
    trips.push_back({format, 8, 1, false, 16});
    trips.push_back({format, 4, 0, false, 8});
  }
  for (int32_t format : {FORMAT_TARGA, FORMAT_BMP}) trips.push_back({format, 16, 0, false, 16});
  return trips;
}

// Many colours (more than any palette holds), edges and, on request, a ramp of
// alpha values.
void Paint(Bitmap& bitmap, const Shape& shape, bool alpha, int32_t depth = 24) {
  ASSERT_EQ(bitmap.Init(shape.width, shape.height, depth), 1);
  const Ppm pattern = TestPattern(shape.width, shape.height);
  for (int32_t y = 0; y < shape.height; ++y) {
    for (int32_t x = 0; x < shape.width; ++x) {
      const uint8_t* p = pattern.At(x, y);
      bitmap.SetPixel(x, y, p[0], uint8_t(p[1] + 7 * x), p[2]);
    }
  }
  if (!alpha) return;
  ASSERT_TRUE(bitmap.AddChannel(1));
  for (int32_t y = 0; y < shape.height; ++y) {
    for (int32_t x = 0; x < shape.width; ++x)
      bitmap.SetChannelPixel(1, x, y, (x * 29 + y * 71) & 255);
  }
}

// Colours (and alpha, 256 for none) of a bitmap, rows from the top.
std::vector<int32_t> Pixels(Bitmap& bitmap) {
  std::vector<int32_t> out;
  const int32_t channel = bitmap.FirstChannel();
  for (int32_t y = 0; y < bitmap.height; ++y) {
    for (int32_t x = 0; x < bitmap.width; ++x) {
      int16_t r = 0, g = 0, b = 0;
      bitmap.GetRgb(x, y, &r, &g, &b);
      uint8_t a = 0;
      if (channel) bitmap.GetChannelPixel(channel, x, y, &a);
      out.insert(out.end(), {r, g, b, channel ? a : 256});
    }
  }
  return out;
}

// The file as an outside tool reads it; an empty picture when it cannot.
Ppm OutsideReading(int32_t format, const std::string& path) {
  switch (format) {
    case FORMAT_TIFF:
      return ParsePpm(ToolOutput("tifftopnm " + path + " | ppmtoppm"));
    case FORMAT_BMP:
      return ParsePpm(ToolOutput("bmptopnm " + path + " | ppmtoppm"));
    case FORMAT_IFF:
      return ParsePpm(ToolOutput("ilbmtoppm " + path));
    case FORMAT_TARGA:
      return ParsePpm(ToolOutput("tgatoppm " + path + " | pamdepth 255"));
    default:
      return ParsePpm(ToolOutput("djpeg -pnm " + path));
  }
}

// The colours of our reading as an outside tool gives them.
Ppm AsPpm(Bitmap& bitmap) {
  Ppm ppm;
  ppm.width = bitmap.width, ppm.height = bitmap.height;
  const std::vector<int32_t> pixels = Pixels(bitmap);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    ppm.rgb.insert(ppm.rgb.end(),
                   {uint8_t(pixels[i]), uint8_t(pixels[i + 1]), uint8_t(pixels[i + 2])});
  }
  return ppm;
}

bool HaveOutsideTools() {
  return HaveTool("tifftopnm") && HaveTool("bmptopnm") && HaveTool("ilbmtoppm") &&
         HaveTool("tgatoppm") && HaveTool("ppmtoppm") && HaveTool("pamdepth") &&
         HaveTool("djpeg") && HaveTool("identify") && HaveTool("tiffinfo");
}

class PictureRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override { InitPictureFormats(); }
  std::string Path(const std::string& name) const { return folder.path + "/" + name; }
  PictureTempFolder folder;
};

// Components of 15-bit pixels to their five bits: the tools widen them in
// their own way.
std::vector<uint8_t> Compared(const Ppm& ppm, int32_t depth) {
  std::vector<uint8_t> out = ppm.rgb;
  if (depth == 16) {
    for (uint8_t& c : out) c = uint8_t(c >> 3);
  }
  return out;
}

TEST_F(PictureRoundTripTest, OurFileReadBackSavesTheSameFile) {
  const bool outside = HaveOutsideTools();
  for (const Trip& trip : Trips()) {
    for (const Shape& shape : kShapes) {
      const std::string what = Describe(trip, shape);
      SCOPED_TRACE(what);
      const std::string ext = FormatName(trip.format);
      const std::string first = Path("first." + ext), second = Path("second." + ext);
      Bitmap source, once, twice;
      Paint(source, shape, trip.alpha, trip.source);
      ASSERT_EQ(source.Save(first.c_str(), trip.depth, trip.option, trip.format), 1);
      ASSERT_EQ(once.Load(first.c_str(), 0, nullptr), 1);
      // TIFF is read without its alpha: the picture's file without it is what
      // must hold from then on.
      std::string expected = ReadFileText(first);
      if (trip.alpha && trip.format == FORMAT_TIFF) {
        EXPECT_EQ(once.FirstChannel(), 0);
        source.FreeChannel(1);
        ASSERT_EQ(source.Save(second.c_str(), trip.depth, trip.option, trip.format), 1);
        expected = ReadFileText(second);
      }
      ASSERT_EQ(once.Save(second.c_str(), trip.depth, trip.option, trip.format), 1);
      ASSERT_EQ(twice.Load(second.c_str(), 0, nullptr), 1);
      EXPECT_EQ(ReadFileText(second), expected);
      EXPECT_EQ(once.depth, twice.depth);
      EXPECT_EQ(Pixels(once), Pixels(twice));
      // True colour loses nothing on the first trip either.
      if (trip.depth >= 24 || trip.depth == trip.source) {
        EXPECT_EQ(Pixels(once), Pixels(source));
      }
      if (!outside) continue;
      const Ppm theirs = OutsideReading(trip.format, second);
      EXPECT_TRUE(theirs.ok());
      EXPECT_EQ(Compared(theirs, trip.depth), Compared(AsPpm(twice), trip.depth));
      const std::string size = std::to_string(shape.width) + " " + std::to_string(shape.height);
      // ImageMagick (no ILBM reader; slow to start) once per depth, on the wide shape.
      if (trip.format != FORMAT_IFF && trip.option == 0 && shape.width == 301) {
        EXPECT_EQ(ToolOutput("identify -format '%w %h' " + ext + ":" + second), size);
      }
      if (trip.format == FORMAT_TIFF) {
        EXPECT_EQ(RunTool("tiffinfo -D " + second + " >/dev/null 2>&1"), 0);
      }
    }
  }
}

// Sum and largest of the component differences between two pictures of one size.
struct Change {
  int64_t sum = 0;
  int32_t largest = 0;
};

Change Difference(Bitmap& a, Bitmap& b) {
  Change change;
  const std::vector<int32_t> pa = Pixels(a), pb = Pixels(b);
  for (size_t i = 0; i < pa.size(); ++i) {
    const int32_t d = std::abs(pa[i] - pb[i]);
    change.sum += d;
    change.largest = std::max(change.largest, d);
  }
  return change;
}

TEST_F(PictureRoundTripTest, OurJpegSettlesOnItsSecondTrip) {
  for (int32_t format : {FORMAT_JPEG, FORMAT_JPEG2}) {
    for (const Shape& shape : {Shape{1, 1}, Shape{7, 5}, Shape{301, 3}, Shape{37, 29}}) {
      SCOPED_TRACE(Describe({format, 24, 0, false}, shape));
      Bitmap source;
      Paint(source, shape, false);
      Bitmap trips[3];
      Bitmap* from = &source;
      std::string last;
      for (int32_t i = 0; i < 3; ++i) {
        last = Path("trip" + std::to_string(i) + ".jpg");
        ASSERT_EQ(from->Save(last.c_str(), 24, 0, format), 1);
        ASSERT_EQ(trips[i].Load(last.c_str(), 0, nullptr), 1);
        EXPECT_EQ(trips[i].width, shape.width);
        EXPECT_EQ(trips[i].height, shape.height);
        EXPECT_EQ(trips[i].depth, 24);
        from = &trips[i];
      }
      const Change second = Difference(trips[0], trips[1]);
      const Change third = Difference(trips[1], trips[2]);
      EXPECT_LE(third.sum, second.sum);
      EXPECT_LE(third.largest, second.largest);
      if (HaveTool("djpeg")) {
        EXPECT_EQ(OutsideReading(format, last).rgb, AsPpm(trips[2]).rgb);
      }
    }
  }
}

}  // namespace picture_round_trip_test
}  // namespace
}  // namespace vorlan
