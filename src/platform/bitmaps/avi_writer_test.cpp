/*
 * Drives the writer through whole movies and checks them from outside: with the movie reader, with
 * ffprobe and ffmpeg when these are installed, and by what is left in the folder. MovieFrame
 * paints its frame number and position into the colours, so one pixel read back shows whether the
 * right frame, row and channel arrived. The fixture supplies a temporary folder and WriteMovie,
 * which does a complete open, write and close. Compressor prompts are answered by AnswerPrompt,
 * which logs their titles.
 */
#include "platform/bitmaps/avi_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/compressor_chooser.h"
#include "platform/bitmaps/compressor_settings.h"
#include "platform/bitmaps/movie_reader.h"
#include "platform/os/prompt.h"
#include "platform/pictures/outside_tool_support.h"
#include "platform/pictures/picture_registry.h"
#include "platform/pictures/picture_test_support.h"

namespace vorlan {
namespace {
namespace avi_writer_test {

// Frame k of a test movie: every pixel tells its frame and place.
DibPtr MovieFrame(int32_t k, int32_t width = 16, int32_t height = 12) {
  // At 16 by 12 and up to frame 9 the colours stay within a byte: 9 * 20 = 180, 15 * 15 = 225, 11
  // * 20 = 220. The 64 by 64 frames go beyond that, but their test reads no pixels.
  DibPtr dib(DibCreate(width, height, 24, 0));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) SetDibRgb(dib.get(), x, y, Rgb{k * 20, x * 15, y * 20});
  return dib;
}

// The frame's pixels as ffmpeg's bgr24 output holds them: top row first, no padding.
std::string TopDownBgr(uint8_t* dib) {
  std::string out;
  const int32_t width = DibWidth(dib), height = DibHeight(dib);
  // DIB rows are stored bottom first, so the top row is the last one; the padding up to DibRowSize
  // is left behind.
  for (int32_t y = height - 1; y >= 0; --y) {
    out.append(reinterpret_cast<char*>(DibPixelData(dib) + y * DibRowSize(dib)), size_t(width) * 3);
  }
  return out;
}

// Makes a record that passes as valid, so Open takes it without a prompt. A quality of 0 lets Open
// fall back to kBestQuality.
CompressorSettings Settings(int32_t code, int32_t quality = 0) {
  CompressorSettings s;
  s.version = kCompressorVersion;
  s.magic = kCompressorMagic;
  s.streamType = kStreamVideo;
  s.compressor = code;
  s.quality = quality;
  return s;
}

struct PromptLog {
  int32_t answer = ANSWER_CANCEL;
  std::vector<std::string> titles;
};

int32_t AnswerPrompt(const PromptRequest& request, void* user) {
  auto* log = static_cast<PromptLog*>(user);
  log->titles.push_back(request.title);
  return log->answer;
}

class AviWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { InitPictureFormats(); }
  // The answerer points to a log local to the test body, which is gone by now; it must not reach
  // the next test.
  void TearDown() override { SetPromptAnswerer(nullptr, nullptr); }
  std::string Path(const std::string& name) const { return folder.path + "/" + name; }
  // Writes frames 0..count-1; the writer's Open result.
  int32_t WriteMovie(const std::string& file, int32_t count, int32_t fps, int32_t codec,
                     CompressorSettings* settings, int32_t width = 16, int32_t height = 12) {
    AviWriter writer;
    DibPtr first = MovieFrame(0, width, height);
    const int32_t opened = writer.Open(file.c_str(), first.get(), fps, codec, settings);
    if (opened != 1) return opened;
    // EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning
    // void.
    for (int32_t k = 0; k < count; ++k) EXPECT_EQ(writer.WriteFrame(MovieFrame(k, width, height).get()), 1);
    EXPECT_EQ(writer.Close(), 1);
    return 1;
  }
  PictureTempFolder folder;
};

TEST_F(AviWriterTest, UncompressedMovieAsFfmpegSeesItAndReadBack) {
  CompressorSettings full = Settings(kCodeUncompressed);
  const std::string file = Path("full.avi");
  ASSERT_EQ(WriteMovie(file, 10, 25, 2, &full), 1);

  int32_t frames = 0, rate = 0;
  ASSERT_EQ(GetMovieInfo(file.c_str(), &frames, &rate), 1);
  EXPECT_EQ(frames, 10);
  EXPECT_EQ(rate, 25);
  Bitmap bitmap;
  // Frame 25 of a 10-frame movie is read as 25 mod 10 = 5, hence red 5 * 20. GetRgb counts rows
  // from the top and MovieFrame from the bottom, so row 0 has blue 11 * 20.
  ASSERT_EQ(LoadMovieFrame(file.c_str(), 25, &bitmap), 1);
  int16_t r, g, b;
  bitmap.GetRgb(3, 0, &r, &g, &b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{5 * 20, 45, 11 * 20}));
  // Bitmap::Load falls back to the movie; a negative frame counts as 0.
  Bitmap loaded;
  int32_t isMovie = 0;
  ASSERT_EQ(loaded.Load(file.c_str(), -5, &isMovie), 1);
  EXPECT_EQ(isMovie, 1);
  loaded.GetRgb(0, 0, &r, &g, &b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{0, 0, 11 * 20}));

  if (!HaveTool("ffprobe") || !HaveTool("ffmpeg")) return;
  ASSERT_EQ(RunTool("ffprobe -v error -show_streams '" + file + "' > '" + Path("probe.txt") + "'"), 0);
  const std::string probe = ReadFileText(Path("probe.txt"));
  EXPECT_NE(probe.find("codec_type=video"), std::string::npos) << probe;
  EXPECT_NE(probe.find("r_frame_rate=25/1"), std::string::npos) << probe;
  EXPECT_NE(probe.find("nb_frames=10"), std::string::npos) << probe;
  ASSERT_EQ(RunTool("ffmpeg -v error -i '" + file + "' -f rawvideo -pix_fmt bgr24 - > '" + Path("raw") + "'"), 0);
  std::string ours;
  for (int32_t k = 0; k < 10; ++k) ours += TopDownBgr(MovieFrame(k).get());
  EXPECT_TRUE(ReadFileText(Path("raw")) == ours);
}

TEST_F(AviWriterTest, MotionJpegForFixedKindsAndUncompressedBelowTwentyFourBits) {
  for (int32_t codec : {0, 1}) {
    AviWriter writer;
    const std::string file = Path("m" + std::to_string(codec) + ".avi");
    ASSERT_EQ(writer.Open(file.c_str(), MovieFrame(0).get(), 10, codec, nullptr), 1);
    EXPECT_EQ(writer.Code(), kCodeMotionJpeg);
    for (int32_t k = 0; k < 3; ++k) ASSERT_EQ(writer.WriteFrame(MovieFrame(k).get()), 1);
    ASSERT_EQ(writer.Close(), 1);
    Bitmap bitmap;
    ASSERT_EQ(LoadMovieFrame(file.c_str(), 2, &bitmap), 1);
    int16_t r, g, b;
    bitmap.GetRgb(8, 6, &r, &g, &b);
    // JPEG is lossy, so values may stray by 8: frame 2 has red 2 * 20 = 40, and column 8 has green
    // 8 * 15 = 120.
    EXPECT_NEAR(r, 40, 8);
    EXPECT_NEAR(g, 120, 8);
    if (HaveTool("ffprobe")) {
      ASSERT_EQ(RunTool("ffprobe -v error -show_streams '" + file + "' > '" + file + ".txt'"), 0);
      const std::string probe = ReadFileText(file + ".txt");
      EXPECT_NE(probe.find("codec_name=mjpeg"), std::string::npos) << probe;
      EXPECT_NE(probe.find("nb_frames=3"), std::string::npos) << probe;
    }
  }
  // 8-bit frames keep their palette, uncompressed.
  DibPtr indexed(DibCreate(5, 3, 8, 256));
  // Palette entries are stored blue, green, red, so + 2 is the red of entry 7. The pixel is column
  // 2 of the first stored row, the bottom one, which GetRgb reaches as row 2 of 3.
  indexed.get()[kDibHeaderBytes + 4 * 7 + 2] = 250;
  DibPixelData(indexed.get())[2] = 7;
  AviWriter writer;
  ASSERT_EQ(writer.Open(Path("i.avi").c_str(), indexed.get(), 5, 0, nullptr), 1);
  EXPECT_EQ(writer.Code(), kCodeUncompressed);
  ASSERT_EQ(writer.WriteFrame(indexed.get()), 1);
  ASSERT_EQ(writer.Close(), 1);
  Bitmap bitmap;
  ASSERT_EQ(LoadMovieFrame(Path("i.avi").c_str(), 0, &bitmap), 1);
  int16_t r, g, b;
  bitmap.GetRgb(2, 2, &r, &g, &b);
  EXPECT_EQ(r, 250);
}

TEST_F(AviWriterTest, CompressorChoiceThroughThePrompt) {
  PromptLog log;
  SetPromptAnswerer(AnswerPrompt, &log);
  CompressorSettings empty;
  AviWriter writer;
  const std::string file = Path("c.avi");
  // Cancelling must leave no trace: no open file, nothing in the folder, and the caller's record
  // still invalid.
  EXPECT_EQ(writer.Open(file.c_str(), MovieFrame(0).get(), 25, 2, &empty), -1);
  EXPECT_EQ(writer.IsOpen(), 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 0);
  EXPECT_EQ(log.titles, std::vector<std::string>{"Compressor"});
  EXPECT_FALSE(IsValidCompressorSettings(&empty));

  log.answer = ANSWER_OK;
  // The same writer can open again after a cancelled attempt, and the accepted choice is copied
  // back into the record.
  ASSERT_EQ(writer.Open(file.c_str(), MovieFrame(0).get(), 25, 2, &empty), 1);
  EXPECT_TRUE(IsValidCompressorSettings(&empty));
  EXPECT_EQ(empty.compressor, kCodeMotionJpeg);
  EXPECT_EQ(empty.streamType, kStreamVideo);
  writer.Close();
  // A valid record is used without asking.
  log.titles.clear();
  ASSERT_EQ(WriteMovie(Path("d.avi"), 1, 25, 2, &empty), 1);
  EXPECT_TRUE(log.titles.empty());

  // The record's stored form: seven big-endian longs.
  uint8_t stored[kCompressorSettingsBytes];
  StoreCompressorSettings(empty, stored);
  // The first long is 1000, highest byte first: 3 * 256 + 232.
  EXPECT_EQ(std::memcmp(stored, "\x00\x00\x03\xE8", 4), 0);
  EXPECT_EQ(std::memcmp(stored + 4, "DAVI", 4), 0);
  const CompressorSettings back = ReadCompressorSettings(stored);
  EXPECT_EQ(std::memcmp(&back, &empty, sizeof back), 0);
}

TEST_F(AviWriterTest, FailedMovieKeepsThePreviousFile) {
  const std::string file = folder.File("keep.avi", "previous");
  AviWriter writer;
  CompressorSettings full = Settings(kCodeUncompressed);
  ASSERT_EQ(writer.Open(file.c_str(), MovieFrame(0, 64, 64).get(), 25, 2, &full), 1);
  int32_t written = 0;
  {
    // Each frame takes 64 * 64 * 3 = 12288 bytes plus 8 for its chunk header, so ten cannot fit in
    // 40000 and a write has to fail. The block ends the limit before the checks below.
    FileSizeLimit limit(40000);
    for (int32_t k = 0; k < 10 && writer.IsOpen(); ++k) written += writer.WriteFrame(MovieFrame(k, 64, 64).get());
  }
  EXPECT_LT(written, 10);
  EXPECT_EQ(writer.IsOpen(), 0);
  // The failed WriteFrame has closed the file, and Close repeats the kept error.
  EXPECT_EQ(writer.Close(), 0);
  EXPECT_EQ(ReadFileText(file), "previous");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
  // A frame of another size is refused; the movie so far stays valid.
  AviWriter other;
  ASSERT_EQ(other.Open(Path("o.avi").c_str(), MovieFrame(0).get(), 25, 2, &full), 1);
  ASSERT_EQ(other.WriteFrame(MovieFrame(0).get()), 1);
  // The refusal closes the movie, which is why it can be read below while the writer still exists.
  EXPECT_EQ(other.WriteFrame(MovieFrame(1, 8, 8).get()), 0);
  int32_t frames = 0;
  ASSERT_EQ(GetMovieInfo(Path("o.avi").c_str(), &frames, nullptr), 1);
  EXPECT_EQ(frames, 1);
}

TEST_F(AviWriterTest, BitmapMovieSlotsWriteAMovie) {
  Bitmap bitmap;
  ASSERT_EQ(bitmap.Init(16, 12, 24), 1);
  const std::string file = Path("slots.avi");
  CompressorSettings full = Settings(kCodeUncompressed);
  ASSERT_EQ(bitmap.MovieOpen(file.c_str(), 24, 12, 0, 2, &full), 1);
  for (int32_t k = 0; k < 4; ++k) {
    // Each frame has its own red, k * 50, so frame 3 reads back as 150 only if the pixels are
    // taken at each MovieWriteFrame.
    bitmap.SetPixel(0, 0, k * 50, 0, 0);
    ASSERT_EQ(bitmap.MovieWriteFrame(), 1);
  }
  ASSERT_EQ(bitmap.MovieClose(), 1);
  int32_t frames = 0, rate = 0;
  ASSERT_EQ(GetMovieInfo(file.c_str(), &frames, &rate), 1);
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(rate, 12);
  Bitmap back;
  ASSERT_EQ(LoadMovieFrame(file.c_str(), 3, &back), 1);
  int16_t r, g, b;
  back.GetRgb(0, 0, &r, &g, &b);
  EXPECT_EQ(r, 150);
}

}  // namespace avi_writer_test
}  // namespace
}  // namespace vorlan
