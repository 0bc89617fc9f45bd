/*
 * Checks the series functions against files written to the fixture's folder: which digits count as
 * the frame number, which spelling of a frame wins, and which range a series or a movie yields.
 * Some of these files also go through LoadBitmapResource to show how a frame number picks the
 * texels while the entry keeps the name it was asked for. Tests that need ImageMagick or ffmpeg
 * are skipped when the tool is missing.
 */
#include "materials/picture_sequence.h"

#include <gtest/gtest.h>

#include <string>

#include "materials/bitmap_resource.h"
#include "materials/texture_file_test_support.h"
#include "materials/texture_sampling.h"
#include "platform/os/path.h"
#include "platform/pictures/outside_tool_support.h"

namespace vorlan {
namespace {
namespace picture_sequence_test {

using PictureSequenceTest = TextureFileTest;

TEST_F(PictureSequenceTest, FrameNamesTakeTheLastDigitRun) {
  // One byte of content is enough, since SequenceFrameName asks only whether a file exists. Both
  // wave0007.tif and wave07.tif stand for frame 7, and 123.tif and a000000000004.tif exist so that
  // the refusals below come from the numbering rule and not from an absent file.
  for (const char* name : {"wave0007.tif", "wave07.tif", "v2wave0005.tif", "v2wave0009.tif",
                           "123.tif", "a000000000003.tif", "a000000000004.tif"}) {
    WriteBytes(name, "x");
  }
  struct Case {
    std::string path;
    int32_t frame;
    int32_t ok;
    std::string want;
  } cases[] = {
      {P("wave0001.tif"), 7, 1, P("wave07.tif")},  // fewer digits are tried first
      {P("wave1.tif"), 7, 1, P("wave07.tif")},
      {P("wave0001.tif"), -1, 1, P("wave0001.tif")},
      {P("wave0001.tif"), 123456, 0, P("wave0001.tif")},  // six digits are never tried
      {P("wave0001.tif"), 8, 0, P("wave0001.tif")},
      {P("v2wave0005.tif"), 9, 1, P("v2wave0009.tif")},   // the last run counts
      {P("0001.tif"), 123, 0, P("0001.tif")},             // a run at the start: unnumbered
      {P("a000000000003.tif"), 4, 0, P("a000000000003.tif")},  // 12 digits: unnumbered
      {P(std::string(1000, 'w') + "0001.tif"), 7, 0, P(std::string(1000, 'w') + "0001.tif")},
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    EXPECT_EQ(SequenceFrameName(path, c.frame), c.ok) << c.path.substr(0, 80) << " " << c.frame;
    // This also covers the failing cases, where path must come back as it went in.
    EXPECT_EQ(path, c.want);
  }
  SequenceNumber number;
  EXPECT_EQ(FindSequenceNumber("dir2/frame12.tga", &number), 1);
  EXPECT_EQ(number.value, 12);
  // The 9 belongs to a folder, and the search stops at the start of the file name.
  EXPECT_EQ(FindSequenceNumber("C:\\x9\\frame.tga", &number), 0);
}

TEST_F(PictureSequenceTest, RangeOfAPictureSeries) {
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
  for (int32_t frame = 3; frame <= 9; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "wave%04d.tif", frame);
    ASSERT_EQ(RunTool("convert -size 4x4 xc:'rgb(" + std::to_string(frame * 20) +
                      ",0,0)' -depth 8 " + P(name)),
              0);
  }
  const std::string document = P("scene.vlx");
  // The odd start values show what was written: rate must still be 33 afterwards, because a
  // picture series leaves it alone.
  int32_t first = -5, last = -5, rate = 33;
  ASSERT_EQ(GetPictureSequenceRange(&first, &last, &rate, document.c_str(), "wave0005.tif"), 1);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 9);
  EXPECT_EQ(rate, 33);
  ASSERT_EQ(RunTool("convert -size 4x4 xc:black -depth 8 " + P("wave0.tif")), 0);
  ASSERT_EQ(RunTool("convert -size 4x4 xc:black -depth 8 " + P("wave0001.tif")), 0);
  ASSERT_EQ(RunTool("convert -size 4x4 xc:black -depth 8 " + P("wave0002.tif")), 0);
  // From 5 the walk down now passes 4 and 3, then finds 0002, 0001 and the one-digit 0, where low
  // > 0 ends it.
  ASSERT_EQ(GetPictureSequenceRange(&first, &last, &rate, document.c_str(), "wave0005.tif"), 1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(GetPictureSequenceRange(&first, &last, &rate, document.c_str(), "missing7.tif"), 0);

  // Frame 7 of the name with 5 reads the file of frame 7 but keeps the name.
  int32_t error;
  BitmapResource* entry = LoadBitmapResource(P("wave0005.tif").c_str(), 0, 7, &error);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(std::string(entry->path), P("wave0005.tif"));
  EXPECT_EQ(entry->frame, 7);
  // File n is filled with red n * 20, so frame 7 gives 140 and the fallback to wave0005.tif below
  // gives 100.
  EXPECT_NEAR(SampleTexture(*entry, 0.5f, 0.5f, 0, 0, 0, 0, 0, 1).x, 140 / 255.0f, 1e-6f);
  // A frame without a file loads the named picture.
  BitmapResource* missing = LoadBitmapResource(P("wave0005.tif").c_str(), 0, 40, &error);
  ASSERT_NE(missing, nullptr);
  EXPECT_NEAR(SampleTexture(*missing, 0.5f, 0.5f, 0, 0, 0, 0, 0, 1).x, 100 / 255.0f, 1e-6f);
}

// Movie rates are held to 1 .. 1000; a single frame gives the range 0 .. 0.
TEST_F(PictureSequenceTest, MovieRatesAreHeldInRange) {
  // Each pair is the rate written and the rate expected back; 5000 is cut to 1000.
  const int32_t rates[][2] = {{1, 1}, {25, 25}, {5000, 1000}};
  for (const auto& rate : rates) {
    const std::string movie = P("r" + std::to_string(rate[0]) + ".avi");
    Bitmap frame;
    ASSERT_EQ(frame.Init(16, 16, 24), 1);
    ASSERT_EQ(frame.MovieOpen(movie.c_str(), 24, rate[0], 0, 0, nullptr), 1);
    ASSERT_EQ(frame.MovieWriteFrame(), 1);
    ASSERT_EQ(frame.MovieClose(), 1);
    int32_t first = -1, last = -1, got = -1;
    ASSERT_EQ(GetPictureSequenceRange(&first, &last, &got, P("scene.vlx").c_str(),
                                      movie.c_str()),
              1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(got, rate[1]) << rate[0];
  }
}

TEST_F(PictureSequenceTest, RangeOfAMovie) {
  if (!HaveTool("ffmpeg") || !HaveTool("ffprobe")) GTEST_SKIP() << "ffmpeg missing";
  const std::string movie = P("m.avi");
  ASSERT_EQ(RunTool("ffmpeg -loglevel error -f lavfi -i testsrc=size=64x64:rate=25 -frames:v 10 "
                    "-c:v rawvideo -pix_fmt bgr24 " + movie),
            0);
  const std::string probe = P("probe.txt");
  ASSERT_EQ(RunTool("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                    "stream=nb_read_frames,r_frame_rate -of csv=p=0 " + movie + " > " + probe),
            0);
  EXPECT_EQ(ReadFileText(probe), "25/1,10\n");
  int32_t first = -1, last = -1, rate = -1;
  // The name differs from m.avi in case, so the lookup has to match names without regard to case.
  ASSERT_EQ(GetPictureSequenceRange(&first, &last, &rate, P("scene.vlx").c_str(), "M.AVI"), 1);
  EXPECT_EQ(first, 0);
  // Ten frames are numbered 0 to 9.
  EXPECT_EQ(last, 9);
  EXPECT_EQ(rate, 25);
  // Frame 12 of a movie keeps the movie's name with frame 12 as the key.
  int32_t error;
  BitmapResource* entry = LoadBitmapResource(movie.c_str(), TEXTURE_MIP, 12, &error);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(std::string(entry->path), movie);
  EXPECT_EQ(entry->frame, 12);
  EXPECT_EQ(entry->width, 64);
}

}  // namespace picture_sequence_test
}  // namespace
}  // namespace vorlan
