/*
 * Writes logs into a program folder set up for the test and compares the text read back with exact
 * lines. Most settings checks go through Logged, which fills the job's record from RenderSettings
 * and writes it to a fresh file; the other tests build a bare record with StartLogRecord. Elapsed
 * time is checked against a fake tick source, the start date against the system's date tool.
 */
#include "render/output/render_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/thread.h"
#include "platform/pictures/outside_tool_support.h"
#include "render/output/output_test_support.h"
#include "render/render_job.h"
#include "render/render_log_record.h"
#include "render/render_progress.h"
#include "scene/documents/document.h"

namespace vorlan {
namespace {
namespace render_log_test {

// Milliseconds, moved by hand by the test that installs FakeTicks as the tick source.
uint32_t fakeNow = 0;
uint32_t FakeTicks() { return fakeNow; }

class RenderLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitThreads();
    std::strcpy(document.GetDirectory(), "/home/user/scenes/");
    std::strcpy(document.GetName(), "Boat.vlx");
  }
  std::string Log() { return ReadFileText(programDir.Log()); }
  // The job's record filled from settings, then written.
  std::string Logged(const RenderSettings& settings, int32_t result = RENDER_FINISHED) {
    // Leaves one block in the file, so a line from an earlier call can't satisfy a check.
    std::filesystem::remove(programDir.Log());
    job.settings = settings;
    job.FillLogRecord();
    // Has to follow FillLogRecord, which sets the result back to RENDER_FINISHED.
    job.logRecord.result = result;
    EXPECT_EQ(WriteRenderLog(&job.logRecord, &document), 1);
    return Log();
  }

  testing::ProgramDirScope programDir;
  Document document;
  RenderJob job;
};

// Matches whole lines, since the text must have a line end on both sides: "Frames: 1" is not found
// in "Frames: 10". The very first line of a file has no line end before it and so never matches.
bool Has(const std::string& log, const std::string& line) {
  return log.find("\r\n" + line + "\r\n") != std::string::npos;
}

TEST_F(RenderLogTest, FirstJobStartsTheFileAndLaterOnesAppendASeparator) {
  RenderLogRecord record;
  StartLogRecord(&record);
  ASSERT_EQ(WriteRenderLog(&record, &document), 1);
  const std::string first = Log();
  // rfind with position 0 looks at the start of the text alone, so this is a "begins with" test.
  EXPECT_EQ(first.rfind("*** Vorlan PROTOCOL FILE ***\r\n\r\nRenderjob started on ", 0), 0u);
  EXPECT_TRUE(Has(first, "File: /home/user/scenes/Boat.vlx"));
  EXPECT_TRUE(Has(first, "VLX Version: V5 QM 5.150"));
  ASSERT_EQ(WriteRenderLog(&record, &document), 1);
  const std::string both = Log();
  EXPECT_EQ(both.compare(0, first.size(), first), 0) << "only appended";
  // A later block opens with an empty line, 29 dashes and another empty line, in place of the
  // title line.
  const std::string separator = "\r\n" + std::string(29, '-') + "\r\n\r\nRenderjob started";
  EXPECT_EQ(both.compare(first.size(), separator.size(), separator), 0);
  EXPECT_EQ(both.find("PROTOCOL", first.size()), std::string::npos);

  // The checks above need no outside tool and have counted by now; just the rest is left out.
  if (!HaveTool("file")) return;
  PictureTempFolder scratch;
  RunTool("file " + programDir.Log() + " >" + scratch.path + "/file.txt");
  EXPECT_NE(ReadFileText(scratch.path + "/file.txt").find("CRLF line terminators"),
            std::string::npos);
  // The start line holds the local time of now, as `date` tells it.
  RunTool("date '+%m/%d/%Y %H:%M:%S' >" + scratch.path + "/date.txt");
  int mo, d, y, h, mi, s, mo2, d2, y2, h2, mi2, s2;
  // The start line begins at offset 32: 28 characters of title, its CR LF, and the CR LF of the
  // empty line.
  ASSERT_EQ(std::sscanf(first.c_str() + 32, "Renderjob started on %d/%d/%d at %d:%d:%d", &mo, &d,
                        &y, &h, &mi, &s),
            6);
  ASSERT_EQ(std::sscanf(ReadFileText(scratch.path + "/date.txt").c_str(), "%d/%d/%d %d:%d:%d",
                        &mo2, &d2, &y2, &h2, &mi2, &s2),
            6);
  std::tm a{}, b{};
  a.tm_year = y - 1900, a.tm_mon = mo - 1, a.tm_mday = d, a.tm_hour = h, a.tm_min = mi, a.tm_sec = s;
  b.tm_year = y2 - 1900, b.tm_mon = mo2 - 1, b.tm_mday = d2, b.tm_hour = h2, b.tm_min = mi2,
  b.tm_sec = s2;
  // A negative value lets mktime work out whether daylight saving time applies; both times are
  // local.
  a.tm_isdst = b.tm_isdst = -1;
  // The date tool runs after the log was written, so a few seconds may pass. Comparing whole times
  // instead of fields keeps a change of minute or day in between from failing the test.
  EXPECT_LE(std::abs(std::difftime(std::mktime(&b), std::mktime(&a))), 5.0);
}

TEST_F(RenderLogTest, SettingsLinesOfPreviewAndRaytracedRenders) {
  // Every raytracing option is switched on here, yet must be logged as "Off" because the mode is a
  // preview. The picture path is set, so the channels are off for the mode and not for lack of
  // output.
  RenderSettings preview;
  preview.renderMode = 1;
  preview.antialiasing = 2;
  preview.shadow = preview.reflection = preview.transparency = 2;
  preview.alphaChannel = preview.depthChannel = 1;
  std::strcpy(preview.picturePath, "/out/shot.tif");
  std::string log = Logged(preview);
  for (const char* line :
       {"Rendermode: Preview", "Antialiasing: Off", "Reflections: Off", "Transparency: Off",
        "Shadows: Off", "Volume effects: Off", "Alpha channel: Off", "Depth channel: Off",
        "Output format: Single frames", "Frames: 1", "Resolution: 320x240"}) {
    EXPECT_TRUE(Has(log, line)) << line << "\n" << log;
  }

  struct Case {
    int32_t oversampling, antialiasing, format, blur, fields;
    const char* path;
    std::vector<const char*> lines;
  };
  // Values come in the order of the fields above. The oversampling setting is an index, not the
  // factor: 0, 1, 2, 3 and 5 give 2, 3, 4, 6 and 16. The second row has alpha switched on but no
  // path, so it expects "Alpha channel: Off". Rows with antialiasing 4 to 6 expect the names of 1
  // to 3.
  const std::vector<Case> cases = {
      {2, 2, 0, 0, 0, "/out/shot.tif",
       {"Rendermode: Raytracing", "Antialiasing: 4x4 Edge+Colour", "Alpha channel: On",
        "Volume effects: On", "Shadows: On"}},
      {5, 5, 0, 1, 1, "", {"Antialiasing: 16x16 Edge+Colour", "Motion Blur: 5x",
                           "Field rendering: On", "Output format: Off", "Alpha channel: Off"}},
      {0, 4, 6, 4, 0, "/out/shot.tif", {"Antialiasing: 2x2 Edge", "Motion Blur: 25x",
                                        "Output format: Film"}},
      {3, 6, 7, 2, 0, "/out/shot.tif", {"Antialiasing: 6x6 Always", "Motion Blur: 9x"}},
      {1, 3, 0, 3, 0, "/out/shot.tif", {"Antialiasing: 3x3 Always", "Motion Blur: 16x"}},
      {1, 0, 0, 0, 0, "/out/shot.tif", {"Antialiasing: Off", "Motion Blur: Off"}},
  };
  for (const Case& c : cases) {
    RenderSettings s;
    s.renderMode = 3;
    s.shadow = 1;
    s.alphaChannel = 1;
    s.oversampling = c.oversampling;
    s.antialiasing = c.antialiasing;
    s.format = c.format;
    s.sceneMotionBlur = c.blur;
    s.fieldRendering = c.fields;
    std::strcpy(s.picturePath, c.path);
    log = Logged(s);
    for (const char* line : c.lines) EXPECT_TRUE(Has(log, line)) << line << "\n" << log;
  }
}

TEST_F(RenderLogTest, EndingsByResult) {
  // The old source is kept and put back below, because the tick source is shared beyond this test.
  RenderProgress::TickSource old = RenderProgress::SetTickSource(&FakeTicks);
  fakeNow = 5000;
  RenderLogRecord record;
  StartLogRecord(&record);
  // 3723 seconds and 999 milliseconds: the odd milliseconds are dropped, not rounded up, giving
  // 01:02:03.
  fakeNow += (3600 + 2 * 60 + 3) * 1000 + 999;
  ASSERT_EQ(WriteRenderLog(&record, &document), 1);
  std::string log = Log();
  EXPECT_TRUE(Has(log, "Rendertime: 01:02:03")) << log;
  EXPECT_NE(log.find("\r\nRenderjob finished on "), std::string::npos);
  RenderProgress::SetTickSource(old);

  struct Case {
    int32_t result;
    const char* end;
    const char* cause;
  };
  const Case cases[] = {
      {RENDER_STOPPED, "Renderjob stopped by user on ", nullptr},
      {RENDER_NO_MEMORY, "Renderjob failed on ", "--NOT ENOUGH MEMORY--"},
      {RENDER_MULTIPROCESSING_FAILED, "Renderjob failed on ", "--MULTIPROCESSING FAILED--"},
      {RENDER_SAVE_FAILED, "Renderjob failed on ", "--IMAGE COULD NOT BE SAVED--"},
      {RENDER_TEXTURE_ERROR, "Renderjob failed on ", nullptr},
  };
  for (const Case& c : cases) {
    // A file per result, so that the text after the ending line belongs to this case alone.
    std::filesystem::remove(programDir.Log());
    record.result = c.result;
    ASSERT_EQ(WriteRenderLog(&record, &document), 1);
    log = Log();
    const size_t end = log.find("\r\n" + std::string(c.end));
    ASSERT_NE(end, std::string::npos) << c.result;
    EXPECT_EQ(log.find("Rendertime"), std::string::npos);
    // The cause and its possible reasons close the block.
    const size_t lineEnd = log.find("\r\n", end + 2);
    const std::string rest = log.substr(lineEnd + 2);
    if (c.cause) {
      EXPECT_EQ(rest.rfind(std::string(c.cause) + "\r\nPossible causes: ", 0), 0u) << rest;
      // Two line ends mean the cause and its reasons, with nothing after them.
      EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 2);
    } else {
      EXPECT_EQ(rest, "");
    }
  }

  // Textures that failed to load come before the ending, in list order.
  record.result = RENDER_TEXTURE_ERROR;
  // Added first but expected last: a new entry goes to the front of the list, so sky.tif is logged
  // before wood.jpg.
  record.missingTextures.Add("wood.jpg", "Table");
  record.missingTextures.Add("sky.tif", "Sky");
  std::filesystem::remove(programDir.Log());
  ASSERT_EQ(WriteRenderLog(&record, &document), 1);
  log = Log();
  EXPECT_NE(log.find("Depth channel: Off\r\nOutput format: Off\r\n\r\n--TEXTURES COULD NOT BE "
                     "LOADED--\r\nsky.tif (Sky)\r\nwood.jpg (Table)\r\nPossible causes: not "
                     "enough memory; textures could not be located; textures are of wrong "
                     "type\r\n\r\nRenderjob failed on "),
            std::string::npos)
      << log;
}

TEST_F(RenderLogTest, AFolderThatCannotBeWrittenSkipsTheLog) {
  // A plain file stands where the program folder should be, so no log can be opened below it,
  // whatever rights the user running the test has.
  const std::string blocked = programDir.path + "/plain-file";
  std::ofstream(blocked) << "x";
  testing::ProgramDirScope unwritable(blocked);
  RenderLogRecord record;
  StartLogRecord(&record);
  record.result = RENDER_SAVE_FAILED;
  EXPECT_EQ(WriteRenderLog(&record, &document), 0);
  // A log that can't be written must not change how the render ended.
  EXPECT_EQ(record.result, RENDER_SAVE_FAILED);
}

}  // namespace render_log_test
}  // namespace
}  // namespace vorlan
