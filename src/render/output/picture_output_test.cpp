/*
 * Checks the picture output functions against real files, with scripted answers to the questions
 * and with started programs recorded instead of run. The fixture holds one painted 32 x 24 port;
 * its helpers build settings for a folder and send the port through channels, movie, frame and
 * close. The tests then compare file names, pixels, messages or program calls with what they
 * expect. Those that need outside tools skip themselves when a tool is absent.
 */
#include "render/output/picture_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/bitmaps/movie_writer.h"
#include "platform/os/thread.h"
#include "platform/pictures/outside_tool_support.h"
#include "platform/pictures/picture_registry.h"
#include "render/output/external_program.h"
#include "render/output/output_test_support.h"
#include "render/render_test_support.h"
#include "scene/settings/render_settings.h"

namespace vorlan {
namespace {
namespace picture_output_test {

using testing::Answers;
using testing::StartedPrograms;

// Names only, as a set, so a case can compare the whole folder without depending on the listing
// order, and an unexpected extra file fails it too.
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Captures what a tool prints on both streams, since compare writes its result to the error
// stream.
std::string ToolOutput(const std::string& command) {
  PictureTempFolder scratch;
  const std::string out = scratch.path + "/out.txt";
  RunTool(command + " >" + out + " 2>&1");
  return ReadFileText(out);
}

// Members are built anew for each test; the list of started programs is static instead, so SetUp
// has to clear it.
class PictureOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitThreads();
    InitPictureFormats();
    ASSERT_EQ(port.Init(32, 24, 24), 1);
    testing::PaintPort(&port, 1);
    StartedPrograms::calls().clear();
  }

  // Output into a fresh folder of its own.
  RenderSettings Settings(int32_t format, const std::string& sub = "out") {
    // Cases pass different sub names so that FilesIn sees one case's files only. The .tif in the
    // path is replaced by the extension of the chosen format, as in shot0001.jpg.
    const std::string dir = folder.path + "/" + sub;
    std::filesystem::create_directories(dir);
    RenderSettings s;
    s.format = format;
    std::snprintf(s.picturePath, sizeof s.picturePath, "%s/shot.tif", dir.c_str());
    return s;
  }
  std::string Dir(const RenderSettings& s) {
    return std::filesystem::path(s.picturePath).parent_path().string();
  }

  // Adds the channels, paints them, saves frame 1 and gives the channels back.
  int32_t SaveWithChannels(RenderSettings* s, int32_t askUser = 1,
                           DialogWindow* window = nullptr) {
    int32_t alpha = 0, depth = 0;
    EXPECT_EQ(AddAlphaChannel(*s, &port, &alpha), 1);
    EXPECT_EQ(AddDepthChannel(*s, &port, &depth), 1);
    if (alpha) testing::PaintChannel(&port, alpha, 1);
    if (depth) testing::PaintChannel(&port, depth, 2);
    int32_t ok = OpenMovieOutput(window, &port, s, askUser);
    if (ok) ok = SaveFrame(window, &port, nullptr, s, 1, alpha, depth, askUser);
    // Starting at 5 after a failed open or save keeps the failure, since closing only changes a
    // result of 0.
    int32_t result = ok ? 0 : 5;
    CloseMovieOutput(&port, *s, &result);
    // The port is shared by the cases of a test and has four channel places, so unreturned
    // channels would make a later case fail.
    if (alpha) port.FreeChannel(alpha);
    if (depth) port.FreeChannel(depth);
    return result == 0 ? 1 : 0;
  }

  PictureTempFolder folder;
  Bitmap port;
  Answers answers;
  testing::ConfigFolderScope config;
  StartedPrograms programs;
};

TEST_F(PictureOutputTest, ChannelsGoIntoTheFileOrIntoPicturesOfTheirOwn) {
  struct Case {
    int32_t format, colours, alpha, depth;
    std::set<std::string> files;
  };
  // Columns are format, colours, alpha and depth, with 1 for a separate and 2 for an included
  // channel. JPEG cannot hold the alpha of the first row, so A_shot0001.tif appears beside it.
  const Case cases[] = {
      {4, 3, 2, 0, {"shot0001.jpg", "A_shot0001.tif"}},
      {0, 3, 2, 0, {"shot0001.tif"}},
      // The file carries one channel, and alpha wins it.
      {1, 3, 2, 2, {"shot0001.tga", "D_shot0001.tif"}},
      {0, 3, 1, 2, {"shot0001.tif", "A_shot0001.tif"}},
      {2, 3, 1, 1, {"shot0001.bmp", "A_shot0001.tif", "D_shot0001.tif"}},
      // Fewer colours leave no room for the channel inside the file.
      {0, 0, 2, 0, {"shot0001.tif", "A_shot0001.tif"}},
      {3, 3, 0, 0, {"shot0001.iff"}},
  };
  int32_t n = 0;
  for (const Case& c : cases) {
    RenderSettings s = Settings(c.format, "case" + std::to_string(n++));
    s.colours = c.colours;
    s.alphaChannel = c.alpha;
    s.depthChannel = c.depth;
    EXPECT_EQ(SaveWithChannels(&s), 1) << c.format;
    EXPECT_EQ(FilesIn(Dir(s)), c.files) << c.format << " " << c.alpha << " " << c.depth;
  }
  EXPECT_EQ(port.FirstChannel(), 0) << "every channel given back";
}

TEST_F(PictureOutputTest, ChannelsWithoutOutputPathOnlyWhenIncluded) {
  RenderSettings s;
  s.alphaChannel = 1;
  s.depthChannel = 2;
  // -1 is no valid result, so the 0 expected for alpha proves that AddAlphaChannel wrote it.
  int32_t alpha = -1, depth = -1;
  EXPECT_EQ(AddAlphaChannel(s, &port, &alpha), 1);
  EXPECT_EQ(AddDepthChannel(s, &port, &depth), 1);
  EXPECT_EQ(alpha, 0);
  EXPECT_GT(depth, 0);
  port.FreeChannel(depth);
  // All four places taken: adding fails.
  for (int32_t i = 0; i < 4; ++i) port.AddChannel(0);
  EXPECT_EQ(AddDepthChannel(s, &port, &depth), 0);
}

// The files are judged by independent readers, so a mistake shared by the project's own writer and
// reader cannot hide.
TEST_F(PictureOutputTest, OutsideReadersAgreeWithEveryFormat) {
  if (!HaveTool("identify") || !HaveTool("compare") || !HaveTool("tiffinfo")) GTEST_SKIP();
  const char* extensions[] = {"tif", "tga", "bmp", "iff", "jpg"};
  std::string files[5];
  for (int32_t format = 0; format < 5; ++format) {
    RenderSettings s = Settings(format, "f" + std::to_string(format));
    ASSERT_EQ(SaveWithChannels(&s), 1);
    files[format] = Dir(s) + "/shot0001." + extensions[format];
    EXPECT_NE(ToolOutput("identify -format '%w %h' " + files[format]).find("32 24"),
              std::string::npos)
        << files[format];
  }
  // The lossless formats hold the same pixels. ImageMagick leaves a Targa's
  // rows as stored and only notes their order, so netpbm reads Targa and IFF.
  const char* readers[4] = {nullptr, "tgatoppm", nullptr, "ilbmtoppm"};
  // JPEG, format 4, is left out because its compression changes pixels.
  for (int32_t format = 1; format < 4; ++format) {
    std::string other = files[format];
    if (readers[format]) {
      ASSERT_EQ(RunTool(std::string(readers[format]) + " " + other + " >" + other + ".ppm 2>/dev/null"), 0);
      other += ".ppm";
    }
    // The metric AE counts differing pixels, so 0 means the pictures are equal.
    EXPECT_EQ(ToolOutput("compare -metric AE " + files[0] + " " + other + " null:"), "0")
        << files[format];
  }

  // An included alpha is the fourth sample; separate channels are 8-bit grey.
  RenderSettings s = Settings(0, "channels");
  s.alphaChannel = 2;
  s.depthChannel = 1;
  ASSERT_EQ(SaveWithChannels(&s), 1);
  EXPECT_NE(ToolOutput("tiffinfo " + Dir(s) + "/shot0001.tif").find("Samples/Pixel: 4"),
            std::string::npos);
  const std::string depthInfo = ToolOutput("tiffinfo " + Dir(s) + "/D_shot0001.tif");
  EXPECT_NE(depthInfo.find("Bits/Sample: 8"), std::string::npos) << depthInfo;
  EXPECT_NE(depthInfo.find("Samples/Pixel: 1"), std::string::npos) << depthInfo;
  // JPEG has no room for alpha, so an included channel falls back to a separate picture, also with
  // one 8-bit sample.
  s = Settings(4, "jpeg");
  s.alphaChannel = 2;
  ASSERT_EQ(SaveWithChannels(&s), 1);
  const std::string alphaInfo = ToolOutput("tiffinfo " + Dir(s) + "/A_shot0001.tif");
  EXPECT_NE(alphaInfo.find("Bits/Sample: 8"), std::string::npos) << alphaInfo;
  EXPECT_NE(alphaInfo.find("Samples/Pixel: 1"), std::string::npos) << alphaInfo;
}

TEST_F(PictureOutputTest, OverwriteQuestionStandsForTheSequence) {
  struct Case {
    bool exists;
    int32_t askUser, answer;
    int32_t result, asked;
    bool pathKept;
  };
  // Each row gives file present, askUser and answer, then the expected result, questions and path.
  // Only No clears the path, and it still returns 1; with askUser 0 an existing file passes
  // without a question.
  const Case cases[] = {
      {false, 1, ANSWER_CANCEL, 1, 0, true},
      {true, 1, ANSWER_YES, 1, 1, true},
      {true, 1, ANSWER_NO, 1, 1, false},
      {true, 1, ANSWER_CANCEL, 0, 1, true},
      {true, 0, ANSWER_CANCEL, 1, 0, true},
  };
  for (const Case& c : cases) {
    RenderSettings s = Settings(0);
    const std::string first = Dir(s) + "/shot0010.tif";
    // All cases share one folder, so the file of the previous case has to go first.
    std::filesystem::remove(first);
    if (c.exists) std::ofstream(first) << "old";
    answers.overwrite = c.answer;
    answers.texts.clear();
    EXPECT_EQ(ConfirmOverwrite(nullptr, &s, 10, c.askUser, nullptr), c.result);
    EXPECT_EQ(answers.Count("overwrite existing picture files"), c.asked);
    EXPECT_EQ(s.picturePath[0] != 0, c.pathKept);
  }
}

TEST_F(PictureOutputTest, TenFrameMovieReadsBackAtItsRate) {
  if (!HaveTool("ffprobe")) GTEST_SKIP();
  RenderSettings s = Settings(6);
  s.frameRate = 25;
  // The program is set and confirmed, so the empty call list at the end is due to the movie
  // format.
  std::strcpy(s.externalPath, "/usr/bin/viewer");
  ConfirmExternalProgram(s.externalPath);
  ASSERT_EQ(OpenMovieOutput(nullptr, &port, &s, 1), 1);
  for (int32_t frame = 0; frame < 10; ++frame) {
    testing::PaintPort(&port, frame);
    ASSERT_EQ(SaveFrame(nullptr, &port, nullptr, &s, frame, 0, 0, 1), 1);
  }
  int32_t result = 0;
  CloseMovieOutput(&port, s, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(FilesIn(Dir(s)), std::set<std::string>{"shot.avi"});
  // ffprobe prints the rate as a fraction and then the frames it decoded: 25 per second, 10
  // frames.
  EXPECT_EQ(ToolOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                       "stream=nb_read_frames,r_frame_rate -of csv=p=0 " +
                       Dir(s) + "/shot.avi"),
            "25/1,10\n");
  EXPECT_TRUE(StartedPrograms::calls().empty()) << "movies start no program";
}

// Accepts every frame and fails only on Close, the one failure CloseMovieOutput has to report.
class FailingMovie : public MovieWriter {
 public:
  int32_t Close() override { return 0; }
  int32_t Open(const char*, const uint8_t*, int32_t, int32_t, void*) override { return 1; }
  int32_t IsOpen() override { return 1; }
  int32_t WriteFrame(const uint8_t*) override { return 1; }
};

TEST_F(PictureOutputTest, AMovieThatCannotBeFinishedFailsTheRender) {
  struct Case {
    int32_t format;
    bool open;
    int32_t before, after;
  };
  // Rows are format, movie open, result before and after. A 0 becomes 5, an earlier 6 is kept, and
  // format 8 without a movie is left alone.
  const Case cases[] = {
      {6, true, 0, 5},  {7, true, 6, 6},  {8, false, 0, 0},
      // Picture formats have no movie to close.
      {0, true, 0, 0},
  };
  for (const Case& c : cases) {
    RenderSettings s = Settings(c.format);
    if (c.open) port.movie = new FailingMovie;
    int32_t result = c.before;
    CloseMovieOutput(&port, s, &result);
    EXPECT_EQ(result, c.after) << c.format;
    // The test owns the writer it installed. Resetting the pointer keeps later users of the port
    // from meeting a deleted one.
    delete port.movie;
    port.movie = nullptr;
  }
}

TEST_F(PictureOutputTest, ReceivedProgramStartsOnlyOnceConfirmed) {
  RenderSettings s = Settings(0);
  const std::string program = folder.path + "/convert-it";
  std::strcpy(s.externalPath, program.c_str());

  // A batch render cannot ask: an unconfirmed program is not started.
  EXPECT_EQ(SaveFrame(nullptr, &port, nullptr, &s, 1, 0, 0, 0), 1);
  EXPECT_TRUE(StartedPrograms::calls().empty());
  EXPECT_EQ(answers.Count("start it"), 0);

  // No: the render goes on without the program and without asking again.
  answers.program = ANSWER_NO;
  EXPECT_EQ(SaveFrame(nullptr, &port, nullptr, &s, 1, 0, 0, 1), 1);
  EXPECT_EQ(SaveFrame(nullptr, &port, nullptr, &s, 2, 0, 0, 1), 1);
  EXPECT_TRUE(StartedPrograms::calls().empty());
  EXPECT_EQ(answers.Count("start it"), 1);
  EXPECT_NE(answers.texts.back().find(program), std::string::npos) << "the path is shown";
  EXPECT_EQ(IsExternalProgramConfirmed(program.c_str()), 0);

  // Yes: started with each picture, and remembered for later renders.
  std::strcpy(s.externalPath, program.c_str());
  answers.program = ANSWER_YES;
  EXPECT_EQ(SaveFrame(nullptr, &port, nullptr, &s, 3, 0, 0, 1), 1);
  EXPECT_EQ(SaveFrame(nullptr, &port, nullptr, &s, 4, 0, 0, 1), 1);
  // One question from the refusal and one from frame 3; frame 4 starts the program without asking.
  EXPECT_EQ(answers.Count("start it"), 2);
  const std::vector<std::string> started = {program + " " + Dir(s) + "/shot0003.tif",
                                            program + " " + Dir(s) + "/shot0004.tif"};
  EXPECT_EQ(StartedPrograms::calls(), started);
  // With askUser 0 the confirmed program now starts, unlike in the first step.
  EXPECT_EQ(SaveFrame(nullptr, &port, nullptr, &s, 5, 0, 0, 0), 1);
  EXPECT_EQ(StartedPrograms::calls().size(), 3u);
  EXPECT_EQ(answers.Count("start it"), 2);
}

TEST_F(PictureOutputTest, BadInputFailsWithFiveOrIsLimitedNeverCrashes) {
  testing::RecordingWindow window;
  std::ofstream(folder.path + "/plain-file") << "x";
  struct Case {
    const char* what;
    int32_t saved;
    const char* file;
  };
  // Out-of-range settings are limited and still save; an impossible path or too little space gives
  // 0. Null marks cases without a simple file name to check.
  const Case cases[] = {
      {"colours 12", 1, "shot0001.tif"},    {"style -3", 1, "shot0001.tif"},
      {"format 99", 1, "shot.avi"},         {"path of 255", 1, nullptr},
      {"folder is a file", 0, nullptr},     {"full disk", 0, nullptr},
  };
  int32_t n = 0;
  std::string saved255;
  for (const Case& c : cases) {
    RenderSettings s = Settings(0, "bad" + std::to_string(n++));
    const std::string what = c.what;
    int32_t askUser = 1;
    if (what == "colours 12") s.colours = 12;
    if (what == "style -3") s.nameFormat = -3;
    // Saved as a movie; without askUser no compressor question can come up.
    if (what == "format 99") s.format = 99, askUser = 0;
    if (what == "path of 255") {
      const std::string dir = Dir(s) + "/";
      // Every character of the name stays; the frame number makes it longer still.
      const std::string name(255 - dir.size() - 4, 'a');
      std::strcpy(s.picturePath, (dir + name + ".tif").c_str());
      EXPECT_EQ(std::strlen(s.picturePath), 255u);
      saved255 = dir + name + "0001.tif";
    }
    if (what == "folder is a file") {
      std::snprintf(s.picturePath, sizeof s.picturePath, "%s/plain-file/shot.tif",
                    folder.path.c_str());
    }
    answers.texts.clear();
    int32_t saved = 0;
    {
      // The inner scope lifts the limit before the results are checked and the next case runs.
      std::unique_ptr<FileSizeLimit> limit;
      // 1024 bytes are fewer than the 2304 that the port's 32 x 24 pixels take at 24 bits.
      if (what == "full disk") limit = std::make_unique<FileSizeLimit>(1024);
      saved = SaveWithChannels(&s, askUser, &window);
    }
    EXPECT_EQ(saved, c.saved) << c.what;
    if (!saved255.empty()) {
      EXPECT_TRUE(std::filesystem::exists(saved255));
    }
    saved255.clear();
    EXPECT_EQ(answers.Count("Unable to write file"), c.saved ? 0 : 1) << c.what;
    if (c.file) {
      EXPECT_TRUE(std::filesystem::exists(Dir(s) + "/" + c.file)) << c.what;
    }
  }
  // Without a window or without asking, a failure says nothing.
  RenderSettings s = Settings(0, "quiet");
  std::snprintf(s.picturePath, sizeof s.picturePath, "%s/plain-file/x.tif", folder.path.c_str());
  answers.texts.clear();
  // Both conditions are tried alone: a window with askUser 0, then askUser 1 with no window.
  EXPECT_EQ(SaveFrame(&window, &port, nullptr, &s, 1, 0, 0, 0), 0);
  EXPECT_EQ(SaveFrame(nullptr, &port, nullptr, &s, 1, 0, 0, 1), 0);
  EXPECT_TRUE(answers.texts.empty());
}

}  // namespace picture_output_test
}  // namespace
}  // namespace vorlan
