// The frame and VR paths with recording picture stages: what each sub-frame,
// field and view renders, and what the paths then save and log.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/event_list.h"
#include "platform/os/thread.h"
#include "platform/os/type_registry.h"
#include "platform/pictures/outside_tool_support.h"
#include "platform/pictures/picture_registry.h"
#include "render/output/output_stages.h"
#include "render/output/output_test_support.h"
#include "render/output/sub_frames.h"
#include "render/render_frame.h"
#include "render/render_job.h"
#include "render/render_test_support.h"
#include "scene/documents/document_test_support.h"
#include "scene/element_factories.h"

namespace vorlan {
namespace {
namespace picture_paths_test {

using testing::StagesScope;
using testing::StopSwitch;

constexpr int32_t kMoverType = 5190;
constexpr int32_t kFps = 25;

// Moves along x by one unit a frame whenever its document's time is set.
class Mover : public SceneObject {
 public:
  int32_t GetType() override { return kMoverType; }
  void GetInfo(ObjectInfo* info) override { *info = ObjectInfo{}; }
  void EmitParticles(const Time& t, PointerArray*) override {
    // At 0.4 s the object stands at x = 10, so a position read later tells which frame it came
    // from.
    SetPosition(t.Get() * kFps, 0.0f, 0.0f);
    // Rounded, because 9 / 25 s times 25 need not be exactly 9 in float.
    times().push_back(std::lround(t.Get() * kFps));
  }
  // Static, so that the times of every Mover land in one list, whichever document it belongs to.
  static std::vector<long>& times() {
    static std::vector<long> list;
    return list;
  }
};

SceneObject* AllocMover() { return new (testing::kDocumentTestMemoryTag) Mover(); }

// What one call of the renderPicture stage was given, kept so that a test can check time, field,
// sub-pixel offset and camera after the job has ended.
struct Shot {
  float time;
  int32_t fields, oversampling, antialiasing;
  float subX, subY;
  // From the first object's renderMatrix, which holds its position at the reference time for
  // object motion blur.
  float previousX;
  Vector rotation;  // of the first object
  Matrix camera;    // the active camera's global matrix
  ThreadPark* park;
};

// Global because the stage functions are plain lambdas without captures. Tests read shots and use
// stopAfter and result to steer the renders.
struct Recorder {
  std::vector<Shot> shots;
  int32_t stopAfter = -1;
  int32_t result = RENDER_FINISHED;
  StopSwitch* stopper = nullptr;
} rec;

// Replaces the costly stages: preparing and converting just succeed, and renderPicture records its
// parameters, then paints the port.
RenderStageFunctions FrameStages() {
  RenderStageFunctions s;
  s.prepareSceneForFrame = [](Document*, SceneObject*, float) { return 1; };
  s.convertLights = [](RenderFrame*) { return 1; };
  s.convertScene = [](RenderFrame*, RenderSettings*, const ViewProjection*, int32_t) { return 1; };
  s.renderPicture = [](const char*, RenderParams* p, DialogWindow*, Bitmap* port, RenderProgress*,
                       RenderFrame* frame, Thread*) {
    SceneObject* first = frame->document->GetFirstObject();
    Matrix camera;
    frame->document->GetActiveCamera()->GetGlobalMatrix(camera);
    rec.shots.push_back({frame->time.Get(), p->fields, p->oversampling, p->antialiasing,
                         p->subPixelX, p->subPixelY, first ? first->renderMatrix.offset.x : 0.0f,
                         first ? first->GetRotation() : Vector(), camera, frame->threadPark});
    // The shot number is the seed, so a test can paint the same sub-frames again and compute the
    // blend it expects.
    testing::PaintPort(port, int32_t(rec.shots.size()));
    // The stop is set after the shot is recorded and painted, so this render still returns
    // rec.result and the path itself has to notice the stop.
    if (int32_t(rec.shots.size()) == rec.stopAfter && rec.stopper) rec.stopper->stop = 2;
    return rec.result;
  };
  return s;
}

void Pump() { QCoreApplication::processEvents(); }

class PicturePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Puts the real frame, VR, saving and log stages beside the recorded ones; the two sets do not
    // overlap.
    RegisterOutputStages();
    InitThreads();
    InitEventList();
    InitPictureFormats();
    TypeEntry* entry = nullptr;
    // The registry outlives a test, so types are registered only when they are not there yet.
    if (!TypeRegistry::Find(OBJECT_CAMERA, &entry, TYPE_OBJECT)) testing::RegisterDocumentStandIns();
    if (!TypeRegistry::Find(kMoverType, &entry, TYPE_OBJECT)) {
      TypeRegistry::Register(kMoverType, TYPE_OBJECT, 0, reinterpret_cast<void*>(&AllocMover));
    }
    // rec is global: without this, shots and stops of the previous test would remain.
    rec = Recorder();
    rec.stopper = &stopper;
    Mover::times().clear();
    oldPump_ = SetWaitPumpHook(&Pump);
    ASSERT_EQ(port.Init(32, 24, 24), 1);
    source.InsertObject(AllocObject(kMoverType), nullptr, nullptr, 0);
  }
  void TearDown() override { SetWaitPumpHook(oldPump_); }

  // Frames first .. last at 25 fps into folder/shot.tif, asking nothing.
  RenderRequest Request(int32_t first, int32_t last) {
    RenderRequest r;
    r.document = &source;
    r.port = &port;
    r.progressWindow = &window;
    // An existing file is then overwritten without a question, which lets tests put old files in
    // the way.
    r.askUser = 0;
    r.breakThread = &stopper;
    r.settings.width = 32;
    r.settings.height = 24;
    r.settings.frameRate = kFps;
    r.settings.frameRange = 0;
    r.settings.from.Set(first, kFps);
    r.settings.to.Set(last, kFps);
    std::snprintf(r.settings.picturePath, sizeof r.settings.picturePath, "%s/shot.tif",
                  folder.path.c_str());
    return r;
  }
  // The result is read as soon as Start returns, so the job has to be over by then.
  int32_t Run(const RenderRequest& r) {
    EXPECT_EQ(job.Prepare(r), 1);
    job.Start(false, 0);
    return job.logRecord.result;
  }
  std::string File(const char* name) { return folder.path + "/" + name; }

  StagesScope stages{FrameStages()};
  PictureTempFolder folder;
  testing::Answers answers;
  testing::RecordingWindow window;
  StopSwitch stopper;
  Bitmap port;
  Document source;
  RenderJob job;
  WaitPumpHook oldPump_ = nullptr;
};

TEST_F(PicturePathTest, SceneMotionBlurBlendsFiveShiftedSubFrames) {
  RenderRequest r = Request(4, 4);
  r.settings.sceneMotionBlur = 1;
  EXPECT_EQ(Run(r), RENDER_FINISHED);
  const float x[5] = {0.63f, 0.3f, 0.3f, 0.96f, 0.96f};
  const float y[5] = {0.18f, -0.15f, 0.51f, -0.15f, 0.51f};
  ASSERT_EQ(rec.shots.size(), 5u);
  for (int32_t s = 0; s < 5; ++s) {
    // Five sub-frames divide one frame: the fourth, s = 3, is at (4 + 0.6) / 25 = 0.184 s.
    EXPECT_FLOAT_EQ(rec.shots[s].time, (4.0f + 0.2f * s) / kFps) << s;
    EXPECT_NEAR(rec.shots[s].subX, x[s], 1e-6) << s;
    EXPECT_NEAR(rec.shots[s].subY, y[s], 1e-6) << s;
  }
  // The saved frame is the weighted blend of the five sub-frames.
  Bitmap painted;
  ASSERT_EQ(painted.Init(32, 24, 24), 1);
  int32_t sums[3] = {};
  const int32_t px = 5, py = 7;
  for (int32_t s = 1; s <= 5; ++s) {
    testing::PaintPort(&painted, s);
    // Each blended pixel draws on four painted ones with weights 4, 2, 2 and 1, in sum 9; five
    // sub-frames make the 45 that the sums are divided by below.
    const int32_t taps[4][3] = {{px - 1, py - 1, 4}, {px, py - 1, 2}, {px - 1, py, 2}, {px, py, 1}};
    for (const auto& tap : taps) {
      int16_t c[3];
      painted.GetRgb(tap[0], tap[1], &c[0], &c[1], &c[2]);
      for (int32_t k = 0; k < 3; ++k) sums[k] += tap[2] * c[k];
    }
  }
  Bitmap saved;
  ASSERT_EQ(saved.Load(File("shot0004.tif").c_str(), 0, nullptr), 1);
  int16_t c[3];
  saved.GetRgb(px, py, &c[0], &c[1], &c[2]);
  for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(c[k], sums[k] / 45) << k;
}

// Many blended sub-frames already smooth the picture, so each is rendered with less: oversampling
// falls from 16 to 3 with 5 sub-frames and to 2 with 9 or more.
TEST_F(PicturePathTest, SubFramesLowerTheQuality) {
  struct Case {
    int32_t blur, shots, oversampling, antialiasing;
  };
  // Oversampling 16 x 16 and "1.0 Always" asked for.
  const Case cases[] = {{0, 1, 16, 4}, {1, 5, 3, 2}, {2, 9, 2, 2}, {3, 16, 2, 0}, {4, 25, 2, 0}};
  for (const Case& c : cases) {
    rec.shots.clear();
    RenderRequest r = Request(1, 1);
    r.settings.sceneMotionBlur = c.blur;
    // Setting 5 stands for 16 and antialiasing setting 6 for 4, as the row without blur shows.
    r.settings.oversampling = 5;
    r.settings.antialiasing = 6;
    EXPECT_EQ(Run(r), RENDER_FINISHED);
    ASSERT_EQ(int32_t(rec.shots.size()), c.shots) << c.blur;
    EXPECT_EQ(rec.shots[0].oversampling, c.oversampling) << c.blur;
    EXPECT_EQ(rec.shots[0].antialiasing, c.antialiasing) << c.blur;
  }
}

TEST_F(PicturePathTest, EvenFieldFirstRendersTheOddLinesFirst) {
  RenderRequest r = Request(0, 1);
  r.settings.fieldRendering = 1;
  EXPECT_EQ(Run(r), RENDER_FINISHED);
  ASSERT_EQ(rec.shots.size(), 4u);
  // Two fields a frame make a clock of 50 a second: frame 1 starts at field 2, 2/50 = 1/25 s, and
  // its second field is at 3/50.
  const float times[4] = {0.0f, 1.0f / 50, 1.0f / 25, 3.0f / 50};
  const int32_t fields[4] = {1, 2, 1, 2};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(rec.shots[i].time, times[i]) << i;
    EXPECT_EQ(rec.shots[i].fields, fields[i]) << i;
  }
  // With scene motion blur the sub-frames of each field follow at the field rate.
  rec.shots.clear();
  r.settings.sceneMotionBlur = 1;
  r.settings.from.Set(2, kFps);
  r.settings.to.Set(2, kFps);
  EXPECT_EQ(Run(r), RENDER_FINISHED);
  ASSERT_EQ(rec.shots.size(), 10u);
  // Frame 2 holds fields 4 and 5. Sub-frame 1 of field 4 is at 4.2/50 s, and shot 9 is sub-frame 4
  // of field 5, at 5.8/50.
  EXPECT_FLOAT_EQ(rec.shots[1].time, 4.2f / 50);
  EXPECT_EQ(rec.shots[4].fields, 1);
  EXPECT_FLOAT_EQ(rec.shots[5].time, 5.0f / 50);
  EXPECT_EQ(rec.shots[5].fields, 2);
  EXPECT_FLOAT_EQ(rec.shots[9].time, 5.8f / 50);
}

TEST_F(PicturePathTest, AStillPictureIsSavedWithoutNumber) {
  RenderRequest r = Request(0, 0);
  // This range makes the job a still picture, and animation 0 drops the number from the file name.
  r.settings.frameRange = 1;
  EXPECT_EQ(Run(r), RENDER_FINISHED);
  EXPECT_EQ(job.animation, 0);
  EXPECT_TRUE(std::filesystem::exists(File("shot.tif")));
  // An animation's frame carries its number.
  EXPECT_EQ(Run(Request(3, 3)), RENDER_FINISHED);
  EXPECT_TRUE(std::filesystem::exists(File("shot0003.tif")));
}

TEST_F(PicturePathTest, ObjectMotionBlurComparesWithThePreviousFrame) {
  // From frame 10: frames 0 to 9 run first, and frame 9 is the reference.
  EXPECT_EQ(Run(Request(10, 11)), RENDER_FINISHED);
  const std::vector<long> preroll(Mover::times().begin(), Mover::times().begin() + 10);
  // Every earlier frame is run once and in order, as particles build on the frames before them.
  EXPECT_EQ(preroll, (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  ASSERT_EQ(rec.shots.size(), 2u);
  EXPECT_NEAR(rec.shots[0].previousX, 9.0f, 1e-4);
  EXPECT_NEAR(rec.shots[1].previousX, 10.0f, 1e-4);

  // From frame 0 the motion of frame 1 is the reference.
  rec.shots.clear();
  Mover::times().clear();
  EXPECT_EQ(Run(Request(0, 0)), RENDER_FINISHED);
  EXPECT_EQ(Mover::times()[0], 0);
  // Frame 0 has none before it, so frame 1 is run as well and gives the reference x = 1.
  EXPECT_EQ(Mover::times()[1], 1);
  ASSERT_EQ(rec.shots.size(), 1u);
  EXPECT_NEAR(rec.shots[0].previousX, 1.0f, 1e-4);
}

// The old file is the witness: an incomplete frame must not replace it, whether the stop comes
// between sub-frames, between fields or from the render itself.
TEST_F(PicturePathTest, AFrameWhosePassesDidNotAllFinishIsNotSaved) {
  struct Case {
    int32_t blur, fields, stopAfter;
  };
  // A stop after sub-frame 2 of 5, and after the first of two fields.
  const Case cases[] = {{1, 0, 2}, {0, 1, 1}};
  for (const Case& c : cases) {
    std::ofstream(File("shot0001.tif")) << "old";
    rec.shots.clear();
    rec.stopAfter = c.stopAfter;
    // The case before left the stop set, which would end the next job too early.
    stopper.stop = 0;
    RenderRequest r = Request(1, 2);
    r.settings.sceneMotionBlur = c.blur;
    r.settings.fieldRendering = c.fields;
    EXPECT_EQ(Run(r), RENDER_STOPPED);
    EXPECT_EQ(int32_t(rec.shots.size()), c.stopAfter);
    EXPECT_EQ(ReadFileText(File("shot0001.tif")), "old");
    EXPECT_FALSE(std::filesystem::exists(File("shot0002.tif")));
  }
  // A stop seen inside a render ends the path at once.
  stopper.stop = 0;
  rec.stopAfter = -1;
  rec.result = RENDER_STOPPED;
  rec.shots.clear();
  EXPECT_EQ(Run(Request(1, 2)), RENDER_STOPPED);
  EXPECT_EQ(rec.shots.size(), 1u);
  EXPECT_EQ(ReadFileText(File("shot0001.tif")), "old");
}

TEST_F(PicturePathTest, OverwriteAnswersDecideTheWholeSequence) {
  struct Case {
    int32_t answer, result, shots;
  };
  // No renders all three frames but saves none; Cancel renders nothing.
  const Case cases[] = {{ANSWER_NO, RENDER_FINISHED, 3}, {ANSWER_CANCEL, RENDER_STOPPED, 0}};
  for (const Case& c : cases) {
    std::ofstream(File("shot0000.tif")) << "old";
    rec.shots.clear();
    answers.overwrite = c.answer;
    RenderRequest r = Request(0, 2);
    r.askUser = 1;
    EXPECT_EQ(Run(r), c.result);
    EXPECT_EQ(int32_t(rec.shots.size()), c.shots);
    EXPECT_EQ(ReadFileText(File("shot0000.tif")), "old");
    EXPECT_FALSE(std::filesystem::exists(File("shot0001.tif")));
  }
  EXPECT_EQ(answers.Count("overwrite existing picture files"), 2);
}

TEST_F(PicturePathTest, TenFramesBecomeAMovieAtTheFrameRate) {
  if (!HaveTool("ffprobe")) GTEST_SKIP();
  RenderRequest r = Request(0, 9);
  r.settings.format = 6;
  r.settings.alphaChannel = 1;
  EXPECT_EQ(Run(r), RENDER_FINISHED);
  EXPECT_EQ(rec.shots.size(), 10u);
  EXPECT_EQ(job.logRecord.frameCount, 10);
  PictureTempFolder scratch;
  RunTool("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
          "stream=nb_read_frames,r_frame_rate -of csv=p=0 " +
          File("shot.avi") + " >" + scratch.path + "/probe.txt 2>&1");
  EXPECT_EQ(ReadFileText(scratch.path + "/probe.txt"), "25/1,10\n");
  // The separate alpha pictures carry the frame numbers; the channel is given back.
  EXPECT_TRUE(std::filesystem::exists(File("A_shot0009.tif")));
  // The first channel place is empty again, though the port lives on after the job.
  EXPECT_EQ(port.channels[0].picture, nullptr);
}

TEST_F(PicturePathTest, AStoppedJobLogsItsFramesAndNoRenderTime) {
  testing::ProgramDirScope programDir;
  RenderRequest r = Request(0, 9);
  r.settings.protocolFile = 1;
  // The stop comes with the last pass of frame 1, so this frame is complete and gets saved; frame
  // 2 is never rendered.
  rec.stopAfter = 2;
  EXPECT_EQ(Run(r), RENDER_STOPPED);
  EXPECT_EQ(rec.shots.size(), 2u);
  const std::string log = ReadFileText(programDir.Log());
  // The log gives the 10 frames asked for, not the 2 rendered.
  EXPECT_NE(log.find("\r\nFrames: 10\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nRenderjob stopped by user on "), std::string::npos) << log;
  EXPECT_EQ(log.find("Rendertime"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::exists(File("shot0001.tif")));
  EXPECT_FALSE(std::filesystem::exists(File("shot0002.tif")));
}

constexpr double kDegree = 3.14159265358979323846 / 180.0;

TEST_F(PicturePathTest, VrViewsFollowTheGridOfAngles) {
  RenderRequest r = Request(0, 0);
  r.settings.panorama = 1;
  r.settings.picturePath[0] = 0;
  // The active object is what the views turn; the second half shows it by taking it away.
  source.SetActiveObject(source.GetFirstObject());
  EXPECT_EQ(Run(r), RENDER_FINISHED);
  ASSERT_EQ(rec.shots.size(), 108u);
  EXPECT_EQ(job.logRecord.frameCount, 108);
  for (int32_t k = 0; k < 108; ++k) {
    // 36 steps of 10 degrees in each of 3 rows, from -45 up by 30: view 40 is turned 4 * 10 = 40
    // and tilted -45 + 30 = -15 degrees.
    EXPECT_NEAR(rec.shots[k].rotation.x, (k % 36) * 10 * kDegree, 1e-4) << k;
    EXPECT_NEAR(rec.shots[k].rotation.y, (-45 + 30 * (k / 36)) * kDegree, 1e-4) << k;
    // Every view runs on the job's kept threads, as the frames do.
    EXPECT_NE(rec.shots[k].park, nullptr) << k;
    EXPECT_EQ(rec.shots[k].park, rec.shots[0].park) << k;
  }

  // Without an active object the same view is rendered every time.
  rec.shots.clear();
  source.SetActiveObject(nullptr);
  EXPECT_EQ(Run(r), RENDER_FINISHED);
  ASSERT_EQ(rec.shots.size(), 108u);
  for (const Shot& shot : rec.shots) EXPECT_EQ(shot.rotation.x, 0.0f);
}

TEST_F(PicturePathTest, SightseeingCamerasCircleTheOriginAtTheirDistance) {
  SceneObject* camera = AllocObject(OBJECT_CAMERA);
  source.InsertObject(camera, nullptr, nullptr, 0);
  // Distance from the origin: the root of 36 + 64, which is 10. Every view has to keep it.
  camera->SetPosition(6.0f, 0.0f, -8.0f);
  source.SetActiveCamera(camera);
  RenderRequest r = Request(0, 0);
  r.settings.panorama = 3;
  r.settings.horizontalSteps = 8;
  r.settings.verticalSteps = 2;
  // Set on purpose, together with the blur below: the job has to switch both off for VR.
  r.settings.fieldRendering = 1;
  r.settings.sceneMotionBlur = 2;
  EXPECT_EQ(Run(r), RENDER_FINISHED);
  ASSERT_EQ(rec.shots.size(), 16u);
  for (const Shot& shot : rec.shots) {
    const Vector& p = shot.camera.offset;
    const float d = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    EXPECT_NEAR(d, 10.0f, 1e-4);
    const Vector& z = shot.camera.v3;
    const float length = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
    // The camera looks along its z axis, so the axis must equal the direction back to the origin;
    // dividing by length takes any scale out.
    EXPECT_NEAR(z.x / length, -p.x / d, 1e-5);
    EXPECT_NEAR(z.y / length, -p.y / d, 1e-5);
    EXPECT_NEAR(z.z / length, -p.z / d, 1e-5);
    // Fields and motion blur are off for VR.
    EXPECT_EQ(shot.fields, 0);
  }
  // The views are the frames of the sequence, numbered from 0.
  EXPECT_TRUE(std::filesystem::exists(File("shot0000.tif")));
  EXPECT_TRUE(std::filesystem::exists(File("shot0015.tif")));
  EXPECT_EQ(job.logRecord.sceneMotionBlur, 0);

  // A panoramic picture is one render saved without a number.
  rec.shots.clear();
  r.settings.panorama = 4;
  EXPECT_EQ(Run(r), RENDER_FINISHED);
  EXPECT_EQ(rec.shots.size(), 1u);
  EXPECT_NE(rec.shots[0].park, nullptr);
  EXPECT_EQ(job.logRecord.frameCount, 1);
  EXPECT_TRUE(std::filesystem::exists(File("shot.tif")));
}

// Feeds flat colours through the sums without a job, so that averaging returns the input and any
// mixing of fields shows as a wrong value.
TEST(SubFrameSumsTest, FieldsBlendTheirOwnLinesAndChannels) {
  Bitmap port;
  ASSERT_EQ(port.Init(6, 4, 24), 1);
  const int32_t alpha = port.AddChannel(0);
  AccumulationPicture sums;
  ASSERT_EQ(sums.Init(6, 4, true, false), 1);
  sums.Clear();
  // Two sub-frames of each field in flat colours.
  for (int32_t s = 0; s < 2; ++s) {
    // 90, 30, 240 with alpha 60 goes to field 1, and the second colour below to field 2.
    port.Clear(90, 30, 240);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 6; ++x) port.SetChannelPixel(alpha, x, y, 60);
    AccumulateSubFrame(&port, &sums, alpha, 0, 1, 6, 4);
    port.Clear(12, 200, 7);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 6; ++x) port.SetChannelPixel(alpha, x, y, 255);
    AccumulateSubFrame(&port, &sums, alpha, 0, 2, 6, 4);
  }
  ResolveAccumulation(nullptr, &port, &sums, alpha, 0, 2, 1, 6, 4);
  for (int32_t y = 0; y < 4; ++y) {
    int16_t r, g, b;
    port.GetRgb(3, y, &r, &g, &b);
    uint8_t a = 0;
    port.GetChannelPixel(alpha, 3, y, &a);
    // Field 1 owns the odd rows counted from 0: rows 1 and 3 get the first colour, rows 0 and 2
    // the second.
    const std::vector<int32_t> expected =
        (y & 1) ? std::vector<int32_t>{90, 30, 240, 60} : std::vector<int32_t>{12, 200, 7, 255};
    EXPECT_EQ((std::vector<int32_t>{r, g, b, a}), expected) << y;
  }
  // Grids beyond nine sub-frames are regular.
  float x = 0, y = 0;
  GetSubPixelOffset(16, 5, &x, &y);
  EXPECT_FLOAT_EQ(x, 0.55f);
  EXPECT_FLOAT_EQ(y, 0.1f);
  // Nine is the last count without a regular grid, and 8 its last index, since sub-frames count
  // from 0.
  GetSubPixelOffset(9, 8, &x, &y);
  EXPECT_FLOAT_EQ(x, 0.7f);
  EXPECT_FLOAT_EQ(y, 0.25f);
}

}  // namespace picture_paths_test
}  // namespace
}  // namespace vorlan
