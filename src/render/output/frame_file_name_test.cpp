/*
 * Checks the file names, depths and channel rules against tables of expected results. The name
 * table runs each row through MakeFrameFileName and compares the whole text, so a wrong prefix,
 * number or extension fails alike. Out-of-range formats, styles and colours are included to pin
 * down the clamping.
 */
#include "render/output/frame_file_name.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/path.h"
#include "platform/pictures/picture_registry.h"

namespace vorlan {
namespace {
namespace frame_file_name_test {

// Wraps the output buffer so that results compare as strings; the prefix is left out by default.
std::string Name(const char* path, int32_t format, int32_t style, int32_t frame,
                 const char* prefix = nullptr) {
  char out[kMaxPath];
  MakeFrameFileName(out, path, format, style, frame, prefix);
  return out;
}

TEST(FrameFileNameTest, StylesNumbersPrefixesAndExtensions) {
  InitPictureFormats();
  struct Case {
    const char* path;
    int32_t format, style, frame;
    const char* prefix;
    const char* name;
  };
  // Columns are path, format, style, frame, prefix and expected name. In "/out/render.v2.tif" only
  // ".tif" counts as the suffix, so frame 7 lands right behind "v2" and gives "render.v20007.tif".
  // Format 99 is limited to 8, a movie, and so loses its number; style 17 becomes 5, with a dot
  // and three digits.
  const Case cases[] = {
      {"/out/shot.tif", 0, 0, 7, nullptr, "/out/shot0007.tif"},
      {"/out/shot.tif", 0, 0, 7, "A_", "/out/A_shot0007.tif"},
      {"/out/shot.tif", 0, 1, 7, nullptr, "/out/shot0007"},
      {"/out/shot.tif", 0, 2, 7, nullptr, "/out/shot.0007"},
      {"/out/shot.tif", 0, 3, 7, nullptr, "/out/shot007.tif"},
      {"/out/shot.tif", 0, 4, 1234, nullptr, "/out/shot1234"},
      {"/out/shot.tif", 0, 5, 7, nullptr, "/out/shot.007"},
      {"/out/shot.tif", 1, 0, 0, nullptr, "/out/shot0000.tga"},
      {"/out/shot.tif", 2, 3, 12, nullptr, "/out/shot012.bmp"},
      {"/out/shot.tif", 3, 0, 7, nullptr, "/out/shot0007.iff"},
      {"/out/shot.tif", 4, 0, 7, nullptr, "/out/shot0007.jpg"},
      {"/out/shot.tif", 5, 0, 7, nullptr, "/out/shot0007.jpg"},
      // A movie is one file, the same for every frame.
      {"/out/shot.tif", 6, 0, 7, nullptr, "/out/shot.avi"},
      {"/out/shot.tif", 8, 2, 7, nullptr, "/out/shot.avi"},
      // A single picture carries no number.
      {"/out/shot.tif", 0, 2, -1, nullptr, "/out/shot"},
      {"/out/shot.tif", 0, 0, -1, "D_", "/out/D_shot.tif"},
      // Paths from documents made on Windows split at the backslash.
      {"C:\\out\\shot.tif", 0, 0, 7, "A_", "C:\\out\\A_shot0007.tif"},
      {"shot", 0, 0, 7, "A_", "A_shot0007.tif"},
      // Every digit beyond the style's width is kept.
      {"/out/shot.tif", 0, 3, 12345, nullptr, "/out/shot12345.tif"},
      {"/out/shot.tif", 0, 0, 110000, nullptr, "/out/shot110000.tif"},
      // One suffix is replaced once; a name already ending in the format's
      // extension keeps it, in its own case, behind the number.
      {"/out/render.v2.tif", 0, 0, -1, nullptr, "/out/render.v2.tif"},
      {"/out/render.v2.tif", 0, 0, 7, nullptr, "/out/render.v20007.tif"},
      {"/out/render.v2.tif", 0, 0, -1, "A_", "/out/A_render.v2.tif"},
      {"/out/render.v2.tif", 4, 0, -1, "A_", "/out/A_render.v2.jpg"},
      {"/out/movie.v2.avi", 6, 0, 7, nullptr, "/out/movie.v2.avi"},
      {"/out/movie.v2.avi", 4, 0, -1, nullptr, "/out/movie.v2.jpg"},
      {"/out/movie.v2.avi", 4, 3, 12, nullptr, "/out/movie.v2012.jpg"},
      {"/out/Shot.TIF", 0, 0, 7, nullptr, "/out/Shot0007.TIF"},
      {"/out/Movie.AVI", 7, 1, 7, nullptr, "/out/Movie.AVI"},
      {"/out/shot.v2.tif", 0, 1, -1, nullptr, "/out/shot.v2"},
      {"/out/shot", 2, 0, -1, nullptr, "/out/shot.bmp"},
      {"/a.b/shot", 0, 0, 7, nullptr, "/a.b/shot0007.tif"},
      // Values from files and scripts are limited at use.
      {"/out/shot.tif", 99, 0, 7, nullptr, "/out/shot.avi"},
      {"/out/shot.tif", -4, -3, 7, nullptr, "/out/shot0007.tif"},
      {"/out/shot.tif", 0, 17, 7, nullptr, "/out/shot.007"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Name(c.path, c.format, c.style, c.frame, c.prefix), c.name)
        << c.path << " " << c.format << " " << c.style << " " << c.frame;
  }
  for (int32_t style = 0; style <= 5; ++style) {
    EXPECT_NE(Name("/out/shot.tif", 0, style, 12345).find("12345"), std::string::npos) << style;
    // 10000 and 110000 end in the same four digits, so a number cut to the style's width would
    // give both frames one name.
    EXPECT_NE(Name("/out/shot.tif", 0, style, 10000), Name("/out/shot.tif", 0, style, 110000));
  }
}

TEST(FrameFileNameTest, ColoursGiveDepthsAndChannelsFitOnlyTrueColourTiffAndTarga) {
  struct Case {
    int32_t colours;
    int32_t depth;
  };
  // The last two rows lie outside the range: 12 is limited to 4 and gives 8 bits, -1 is limited to
  // 0.
  const Case cases[] = {{0, 0}, {1, 8}, {2, 16}, {3, 24}, {4, 8}, {12, 8}, {-1, 0}};
  for (const Case& c : cases) {
    // Starts at -1 because 0 is a valid depth, so a value never written would fail.
    int32_t depth = -1, option = -1;
    OutputDepthOf(c.colours, false, &depth, &option);
    EXPECT_EQ(depth, c.depth) << c.colours;
  }
  int32_t depth = 0, dithered = 0, plain = 0;
  OutputDepthOf(1, false, &depth, &dithered);
  OutputDepthOf(4, false, &depth, &plain);
  // Choices 1 and 4 are both 8 bits deep and differ only in REDUCE_ERROR_DIFFUSION, so the option
  // has to tell them apart.
  EXPECT_NE(dithered, plain);

  EXPECT_TRUE(CanIncludeChannel(0, 3));
  EXPECT_TRUE(CanIncludeChannel(1, 3));
  // TIFF fails here by its colour choice; the two rows after it have the right colours but the
  // wrong format.
  EXPECT_FALSE(CanIncludeChannel(0, 1));
  EXPECT_FALSE(CanIncludeChannel(4, 3));
  EXPECT_FALSE(CanIncludeChannel(6, 3));
}

}  // namespace frame_file_name_test
}  // namespace
}  // namespace vorlan
