// Real 32 x 24 renders of a sphere through the picture job, every stage the
// program installs, into files that outside readers check.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/event_list.h"
#include "platform/pictures/outside_tool_support.h"
#include "platform/pictures/picture_registry.h"
#include "render/convert/conversion_stages.h"
#include "render/convert/convert_test_support.h"
#include "render/output/output_stages.h"
#include "render/output/output_test_support.h"
#include "render/render_job.h"
#include "render/render_test_support.h"
#include "render/shade/illumination.h"
#include "render/trace/render_picture.h"

namespace vorlan {
namespace {
namespace rendered_pictures_test {

// Registers the same three groups a real render passes through: conversion of the scene, the
// picture itself, and output to files.
void RegisterProgramStages() {
  RegisterConversionStages();
  RegisterPictureStage();
  RegisterOutputStages();
}

// Gives back what a command prints, with the error stream joined in, since some tools report
// there: compare writes its metric to stderr. The text is read before the scratch folder goes out
// of scope.
std::string ToolOutput(const std::string& command) {
  PictureTempFolder scratch;
  RunTool(command + " >" + scratch.path + "/out.txt 2>&1");
  return ReadFileText(scratch.path + "/out.txt");
}

// Lets Qt handle its pending events whenever the job waits.
void Pump() { QCoreApplication::processEvents(); }

// Sets up a scene with one sphere and a port the size of the picture, so that port and saved file
// can be compared pixel by pixel. The base fixture is set up first and torn down last; the wait
// hook found at the start is put back in between.
class RenderedPictureTest : public testing::ConvertFixture {
 protected:
  void SetUp() override {
    ConvertFixture::SetUp();
    RegisterProgramStages();
    InitEventList();
    InitPictureFormats();
    InstallIlluminationServices();
    oldPump_ = SetWaitPumpHook(&Pump);
    AddSphere(50.0f);
    ASSERT_EQ(port.Init(32, 24, 24), 1);
  }
  void TearDown() override {
    SetWaitPumpHook(oldPump_);
    ConvertFixture::TearDown();
  }

  // A still picture (or frames first .. last) into folder/sub/shot.tif.
  RenderRequest Request(int32_t format, const std::string& sub, int32_t first = -1,
                        int32_t last = -1) {
    RenderRequest r;
    r.document = &document;
    r.port = &port;
    r.askUser = 0;
    r.settings.width = 32;
    r.settings.height = 24;
    r.settings.format = format;
    r.settings.frameRate = 25;
    // The default first of -1 asks for a still picture through range 1; with a first frame of 0 or
    // more, range 0 takes the frames from first to last.
    r.settings.frameRange = first < 0 ? 1 : 0;
    r.settings.from.Set(first, 25);
    r.settings.to.Set(last, 25);
    const std::string dir = folder.path + "/" + sub;
    std::filesystem::create_directories(dir);
    // The name ends in .tif for every format. The saved file gets the extension of its own format,
    // so format 1 is looked for as shot.tga.
    std::snprintf(r.settings.picturePath, sizeof r.settings.picturePath, "%s/shot.tif",
                  dir.c_str());
    return r;
  }
  // Prepare has to accept the request before Start; the outcome is then read from the job's log
  // record, which is filled whether or not a log file is asked for.
  int32_t Run(const RenderRequest& r) {
    EXPECT_EQ(job.Prepare(r), 1);
    job.Start(false, 0);
    return job.logRecord.result;
  }
  std::string File(const std::string& sub, const std::string& name) {
    return folder.path + "/" + sub + "/" + name;
  }

  // Only the program's own stages.
  testing::StagesScope stages{RenderStageFunctions{}};
  PictureTempFolder folder;
  testing::Answers answers;
  Bitmap port;
  RenderJob job;
  WaitPumpHook oldPump_ = nullptr;
};

TEST_F(RenderedPictureTest, EveryFormatHoldsTheRenderedFrame) {
  testing::ProgramDirScope programDir;
  // Indexed by format. Formats 4 and 5 share an extension, which is one reason each format saves
  // into a folder of its own, f0 to f5.
  const char* extensions[6] = {"tif", "tga", "bmp", "iff", "jpg", "jpg"};
  for (int32_t format = 0; format < 6; ++format) {
    RenderRequest r = Request(format, "f" + std::to_string(format));
    r.settings.protocolFile = 1;
    ASSERT_EQ(Run(r), RENDER_FINISHED) << format;
    const std::string file = File("f" + std::to_string(format), std::string("shot.") + extensions[format]);
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
  }
  // The sphere shows: the middle differs from the corner.
  int16_t middle[3], corner[3];
  port.GetRgb(16, 12, &middle[0], &middle[1], &middle[2]);
  port.GetRgb(0, 0, &corner[0], &corner[1], &corner[2]);
  EXPECT_NE(std::vector<int16_t>(middle, middle + 3), std::vector<int16_t>(corner, corner + 3));
  // What was saved is what the port shows.
  Bitmap saved;
  // The port holds the last of the six renders and the file comes from the first, so this also
  // requires that the same scene renders to the same pixels each time. TIFF is used because JPEG
  // would change them.
  ASSERT_EQ(saved.Load(File("f0", "shot.tif").c_str(), 0, nullptr), 1);
  for (int32_t y = 0; y < 24; ++y) {
    for (int32_t x = 0; x < 32; ++x) {
      int16_t a[3], b[3];
      port.GetRgb(x, y, &a[0], &a[1], &a[2]);
      saved.GetRgb(x, y, &b[0], &b[1], &b[2]);
      ASSERT_EQ(std::vector<int16_t>(a, a + 3), std::vector<int16_t>(b, b + 3)) << x << " " << y;
    }
  }
  const std::string log = ReadFileText(programDir.Log());
  EXPECT_NE(log.find("\r\nResolution: 32x24\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nRenderjob finished on "), std::string::npos) << log;

  // The pixel and log checks above have run by now; a missing tool skips just the comparisons by
  // outside readers.
  if (!HaveTool("identify") || !HaveTool("compare")) GTEST_SKIP();
  for (int32_t format = 0; format < 6; ++format) {
    const std::string file = File("f" + std::to_string(format), std::string("shot.") + extensions[format]);
    // identify reads IFF through netpbm, which talks on stderr.
    EXPECT_EQ(ToolOutput("(identify -format '%w %h' " + file + " 2>/dev/null)"), "32 24") << file;
  }
  // ImageMagick leaves a Targa's rows as stored and only notes their order, so
  // netpbm reads Targa and IFF.
  const std::string tiff = File("f0", "shot.tif");
  // The two JPEG formats are left out, as their loss would show up as differing pixels.
  const std::string others[3] = {File("f1", "shot.tga"), File("f2", "shot.bmp"), File("f3", "shot.iff")};
  const char* readers[3] = {"tgatoppm", nullptr, "ilbmtoppm"};
  for (int32_t k = 0; k < 3; ++k) {
    std::string other = others[k];
    if (readers[k]) {
      ASSERT_EQ(RunTool(std::string(readers[k]) + " " + other + " >" + other + ".ppm 2>/dev/null"), 0);
      other += ".ppm";
    }
    // The AE metric counts the pixels that differ, so "0" means the same picture in both files.
    EXPECT_EQ(ToolOutput("compare -metric AE " + tiff + " " + other + " null:"), "0") << others[k];
  }
}

TEST_F(RenderedPictureTest, ChannelsOfARenderedFrame) {
  if (!HaveTool("tiffinfo")) GTEST_SKIP();
  RenderRequest r = Request(0, "tiff");
  // In a TIFF the alpha channel travels with the picture as a fourth sample, while depth goes to a
  // file of its own with the prefix D_.
  r.settings.alphaChannel = 2;
  r.settings.depthChannel = 2;
  ASSERT_EQ(Run(r), RENDER_FINISHED);
  EXPECT_NE(ToolOutput("tiffinfo " + File("tiff", "shot.tif")).find("Samples/Pixel: 4"),
            std::string::npos);
  const std::string depth = ToolOutput("tiffinfo " + File("tiff", "D_shot.tif"));
  EXPECT_NE(depth.find("Bits/Sample: 8"), std::string::npos) << depth;
  EXPECT_NE(depth.find("Samples/Pixel: 1"), std::string::npos) << depth;

  // JPEG has no room for an alpha channel, so the same setting now yields a separate one-sample
  // TIFF with the prefix A_.
  r = Request(4, "jpeg");
  r.settings.alphaChannel = 2;
  ASSERT_EQ(Run(r), RENDER_FINISHED);
  EXPECT_TRUE(std::filesystem::exists(File("jpeg", "shot.jpg")));
  const std::string alpha = ToolOutput("tiffinfo " + File("jpeg", "A_shot.tif"));
  EXPECT_NE(alpha.find("Samples/Pixel: 1"), std::string::npos) << alpha;
  EXPECT_EQ(port.FirstChannel(), 0) << "the channels are given back";
}

TEST_F(RenderedPictureTest, TenRenderedFramesMakeAMovie) {
  if (!HaveTool("ffprobe")) GTEST_SKIP();
  // Both ends count: frames 0 to 9 make ten.
  ASSERT_EQ(Run(Request(7, "movie", 0, 9)), RENDER_FINISHED);
  // ffprobe prints the fields in its own order, not the one asked for: width, height, rate,
  // frames. With -count_frames it decodes the stream and counts, so the 10 doesn't rest on what
  // the file's header claims.
  EXPECT_EQ(ToolOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                       "stream=nb_read_frames,r_frame_rate,width,height -of csv=p=0 " +
                       File("movie", "shot.avi")),
            "32,24,25/1,10\n");
}

}  // namespace rendered_pictures_test
}  // namespace
}  // namespace vorlan
