/*
 * Checks the movie reader on AVI files from three sources: built byte by byte in a string, encoded
 * by ffmpeg during the test, and stored as samples. The built ones give exact header values and
 * can be cut at chosen places, while the others show that real encoders' files are read. The
 * picture formats are initialised before each test, since Motion-JPEG frames need a decoder behind
 * the hook. Generated files go to the fixture's temporary folder.
 */
#include "platform/bitmaps/movie_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/little_endian.h"
#include "platform/pictures/outside_tool_support.h"
#include "platform/pictures/picture_registry.h"
#include "platform/pictures/picture_test_support.h"

namespace vorlan {
namespace {
namespace movie_reader_test {

// A hand-made AVI with one video stream and frames of the given sizes.
std::string HandMadeAvi(uint32_t scale, uint32_t rate, uint32_t length, int32_t frames) {
  // Id, little-endian size, data and a zero byte after odd data. The size leaves out that padding,
  // as the reader expects when it steps to the next chunk.
  auto chunk = [](const char* id, const std::string& data) {
    std::string c(id, 4);
    uint8_t size[4];
    PutLE32(size, uint32_t(data.size()));
    c.append(reinterpret_cast<char*>(size), 4);
    c += data;
    if (data.size() & 1) c += '\0';
    return c;
  };
  auto list = [&](const char* type, const std::string& body) { return chunk("LIST", std::string(type, 4) + body); };
  // The reader asks for at least 48 bytes and takes the type, scale, rate and length from them;
  // the rest can stay zero.
  std::string strh(56, '\0');
  std::memcpy(&strh[0], "vids", 4);
  PutLE32(reinterpret_cast<uint8_t*>(&strh[20]), scale);
  PutLE32(reinterpret_cast<uint8_t*>(&strh[24]), rate);
  PutLE32(reinterpret_cast<uint8_t*>(&strh[32]), length);
  // An info header for 2 x 2 pixels at 24 bits. The compression field stays 0, which leads the
  // reader to its uncompressed path.
  std::string strf(40, '\0');
  uint8_t* f = reinterpret_cast<uint8_t*>(&strf[0]);
  PutLE32(f, 40);
  PutLE32(f + 4, 2);
  PutLE32(f + 8, 2);
  PutLE16(f + 12, 1);
  PutLE16(f + 14, 24);
  std::string movi;
  // Two pixels of 3 bytes are padded to 8 bytes a row, so two rows make 16. Frame k is filled with
  // the byte k, and each colour value therefore tells which frame was loaded.
  for (int32_t k = 0; k < frames; ++k) movi += chunk("00db", std::string(16, char(k)));
  const std::string body = "AVI " + list("hdrl", chunk("avih", std::string(56, '\0')) +
                                                      list("strl", chunk("strh", strh) + chunk("strf", strf))) +
                           list("movi", movi);
  return chunk("RIFF", body);
}

class MovieReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { InitPictureFormats(); }
  std::string Path(const std::string& name) const { return folder.path + "/" + name; }
  PictureTempFolder folder;
};

TEST_F(MovieReaderTest, RatesLengthsAndBadFiles) {
  int32_t frames = -1, rate = -1;
  ASSERT_EQ(GetMovieInfo(folder.File("ntsc.avi", HandMadeAvi(100, 2997, 3, 3)).c_str(), &frames, &rate), 1);
  EXPECT_EQ(frames, 3);
  // 2997 / 100 is 29.97 and rounds to 30.
  EXPECT_EQ(rate, 30);
  Bitmap bitmap;
  ASSERT_EQ(LoadMovieFrame(Path("ntsc.avi").c_str(), 7, &bitmap), 1);
  int16_t r, g, b;
  bitmap.GetRgb(0, 0, &r, &g, &b);
  EXPECT_EQ(r, 1);  // frame 7 modulo 3
  // Scale 0 and empty streams answer 0 instead of dividing by zero.
  frames = rate = -1;
  EXPECT_EQ(GetMovieInfo(folder.File("s0.avi", HandMadeAvi(0, 25, 3, 3)).c_str(), &frames, &rate), 0);
  EXPECT_EQ(GetMovieInfo(folder.File("e.avi", HandMadeAvi(1, 25, 0, 0)).c_str(), &frames, &rate), 0);
  EXPECT_EQ(LoadMovieFrame(Path("e.avi").c_str(), 4, &bitmap), 0);
  // Still -1: a failing call leaves its outputs untouched.
  EXPECT_EQ(frames, -1);
  // A length beyond the frames there, truncated files and garbage.
  EXPECT_EQ(LoadMovieFrame(folder.File("l.avi", HandMadeAvi(1, 25, 9, 2)).c_str(), 5, &bitmap), 0);
  const std::string whole = HandMadeAvi(1, 25, 3, 3);
  // 0 and 11 bytes are less than the 12-byte RIFF header, and 100 ends just before the stream
  // header. The last cut goes through frame 2, whose chunk then reaches past the end and is not
  // listed.
  for (size_t cut : {size_t(0), size_t(11), size_t(100), whole.size() - 10}) {
    const std::string file = folder.File("cut.avi", whole.substr(0, cut));
    EXPECT_EQ(LoadMovieFrame(file.c_str(), 2, &bitmap), 0) << cut;
  }
  // The outputs may be null, here and below.
  EXPECT_EQ(GetMovieInfo(folder.File("g.avi", std::string(3000, 'R')).c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(GetMovieInfo(Path("missing.avi").c_str(), nullptr, nullptr), 0);
}

TEST_F(MovieReaderTest, MoviesOfFfmpeg) {
  if (!HaveTool("ffmpeg")) GTEST_SKIP();
  const std::string source = "ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 1 ";
  // One second at 10 frames a second gives the 10 frames expected below.
  ASSERT_EQ(RunTool(source + "-c:v rawvideo -pix_fmt bgr24 '" + Path("raw.avi") + "'"), 0);
  ASSERT_EQ(RunTool(source + "-c:v mjpeg '" + Path("mjpeg.avi") + "'"), 0);
  // The reference is decoded from the uncompressed movie, so that one must match exactly, and the
  // JPEG frames are measured against the same pixels.
  ASSERT_EQ(RunTool("ffmpeg -v error -i '" + Path("raw.avi") + "' -f rawvideo -pix_fmt rgb24 - > '" +
                    Path("frames.rgb") + "'"),
            0);
  const std::string reference = ReadFileText(Path("frames.rgb"));
  ASSERT_EQ(reference.size(), size_t(10 * 64 * 48 * 3));
  for (const char* name : {"raw.avi", "mjpeg.avi"}) {
    int32_t frames = 0, rate = 0;
    ASSERT_EQ(GetMovieInfo(Path(name).c_str(), &frames, &rate), 1) << name;
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(rate, 10);
    Bitmap bitmap;
    ASSERT_EQ(LoadMovieFrame(Path(name).c_str(), 3, &bitmap), 1) << name;
    ASSERT_EQ(bitmap.width, 64);
    ASSERT_EQ(bitmap.height, 48);
    // Uncompressed frames exactly; JPEG frames within its loss.
    const int32_t tolerance = std::string(name) == "raw.avi" ? 0 : 40;
    int32_t worst = 0;
    // Every fifth pixel both ways, 10 rows of 13 points, is enough to catch shifted or flipped
    // rows and swapped channels.
    for (int32_t y = 0; y < 48; y += 5) {
      for (int32_t x = 0; x < 64; x += 5) {
        int16_t c[3];
        bitmap.GetRgb(x, y, &c[0], &c[1], &c[2]);
        // The reference holds its frames one after another, top row first, 3 bytes a pixel in red,
        // green, blue order. Frame 3 starts at row 3 * 48 = 144.
        const auto* p = reinterpret_cast<const uint8_t*>(&reference[((3 * 48 + y) * 64 + x) * 3]);
        for (int i = 0; i < 3; ++i) worst = std::max(worst, std::abs(c[i] - p[i]));
      }
    }
    EXPECT_LE(worst, tolerance) << name;
  }
}

TEST_F(MovieReaderTest, Samples) {
  const std::string samples = VORLAN_FIXTURES_DIR "/pictures/avi/";
  for (const char* name : {"raw_bgr24.avi", "mjpeg.avi"}) {
    int32_t frames = 0, rate = 0;
    ASSERT_EQ(GetMovieInfo((samples + name).c_str(), &frames, &rate), 1) << name;
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(rate, 5);
    Bitmap bitmap;
    // Frame 5 of 3 wraps round to frame 2.
    ASSERT_EQ(LoadMovieFrame((samples + name).c_str(), 5, &bitmap), 1) << name;
    EXPECT_EQ(bitmap.width, 16);
  }
  // Cut inside the second frame: the first one is still there.
  Bitmap bitmap;
  EXPECT_EQ(LoadMovieFrame((samples + "truncated.avi").c_str(), 0, &bitmap), 1);
  EXPECT_EQ(LoadMovieFrame((samples + "truncated.avi").c_str(), 2, &bitmap), 0);
}

}  // namespace movie_reader_test
}  // namespace
}  // namespace vorlan
