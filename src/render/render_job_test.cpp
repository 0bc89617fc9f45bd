#include "render/render_job.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "alloc_failure.h"
#include "platform/os/event_list.h"
#include "platform/os/memory.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/prompt.h"
#include "platform/os/startup.h"
#include "render/render_frame.h"
#include "render/render_info_dialog.h"
#include "render/render_test_support.h"
#include "scene/documents/document_test_support.h"
#include "scene/element_factories.h"
#include "scene/files/file_loading.h"
#include "scene/object_type_ids.h"

namespace vorlan {
namespace {
namespace render_job_test {

using testing::RecordingWindow;
using testing::StagesScope;

// Stands for the particle emitter: animated for two seconds.
class TestEmitter : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_EMITTER; }
  void GetInfo(ObjectInfo* info) override { *info = ObjectInfo{}; }
  void GetMaxTime(Time* out) override { out->Set(2, 1); }
};

// Registered below as a plain void pointer, so the compiler cannot check this signature against
// the one the registry calls.
SceneObject* AllocTestEmitter() { return new (testing::kDocumentTestMemoryTag) TestEmitter(); }

struct JobRecord {
  std::string path;
  int32_t pathResult = 0;
  int32_t resets = 0;
  int32_t resetOk = 1;
  int32_t panes = 1;
  // Starts at a value no test expects, so an uncalled bindEditorPane cannot pass for a chosen
  // pane.
  int32_t chosenPane = -9;
  bool onGuiThread = true;
  bool waitForStop = false;
  int32_t asked = 0;
  int32_t answer = ANSWER_CANCEL;
} rec;
// Atomic, unlike rec, because the GUI thread polls it while the render thread is still inside the
// stage.
std::atomic<bool> inPicture{false};

// With waitForStop set, the stage holds the render open until a stop is requested and then answers
// RENDER_STOPPED itself; otherwise it returns the result the test chose.
int32_t RecordPath(RenderJob* job, const char* name) {
  rec.path = name;
  rec.onGuiThread = IsGuiThread();
  while (rec.waitForStop && !job->TestBreak()) WaitTenths(0);
  return rec.waitForStop ? RENDER_STOPPED : rec.pathResult;
}

// Preparation stages answer 1 for success, while path stages answer a RENDER_ code, where 0 means
// finished. The stages that confirm, open, save, close and draw keep their defaults here, and the
// as-editor picture case in the path test relies on that.
RenderStageFunctions RecordingStages() {
  RenderStageFunctions s;
  s.prepareSceneForFrame = [](Document*, SceneObject*, float) { return 1; };
  s.convertLights = [](RenderFrame*) { return 1; };
  s.convertScene = [](RenderFrame*, RenderSettings*, const ViewProjection*, int32_t) { return 1; };
  // Unlike RecordPath this returns pathResult even after a stop, which lets a test prove that the
  // job itself turns a stopped render into RENDER_STOPPED.
  s.renderPicture = [](const char*, RenderParams*, DialogWindow*, Bitmap*, RenderProgress*,
                       RenderFrame* frame, Thread* breakThread) {
    rec.path = frame->params.editorRender ? "IntoView" : "Picture";
    rec.onGuiThread = IsGuiThread();
    // Set before the waiting loop, so a test that sees it knows the stage is running and can be
    // stopped.
    inPicture = true;
    while (rec.waitForStop && !breakThread->TestBreak()) WaitTenths(0);
    return rec.pathResult;
  };
  s.renderFrames = [](RenderJob* job) { return RecordPath(job, "Frames"); };
  s.renderVR = [](RenderJob* job) { return RecordPath(job, "VR"); };
  s.bindEditorPane = [](Document*, DialogWindow*, Bitmap*, int32_t pane, ViewProjection*) {
    rec.chosenPane = pane;
    return rec.panes;
  };
  s.resetParticlesForRender = [](SceneObject*) {
    ++rec.resets;
    return rec.resetOk;
  };
  return s;
}

// Every prompt gets the same answer, but only the one about the missing file name is counted, so
// asked is not raised by other questions.
int32_t Answer(const PromptRequest& request, void*) {
  if (std::strstr(request.text, "There is no file name specified")) ++rec.asked;
  return rec.answer;
}

// Runs while the GUI thread waits, so that events queued for it can still arrive during a render.
void Pump() { QCoreApplication::processEvents(); }

class RenderJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitThreads();
    InitEventList();
    TypeEntry* entry = nullptr;
    // The conversion tests of this program may have bound the real object types
    // first; their camera carries its own focal hooks.
    if (!TypeRegistry::Find(OBJECT_CAMERA, &entry, TYPE_OBJECT)) testing::RegisterDocumentStandIns();
    // Only the yes or no of Find matters here; entry is never read. Registering on a miss alone
    // keeps the entries an earlier test has already made.
    if (!TypeRegistry::Find(MATERIAL_STANDARD, &entry, TYPE_MATERIAL)) {
      TypeRegistry::Register(MATERIAL_STANDARD, TYPE_MATERIAL, 0, reinterpret_cast<void*>(&testing::AllocTestMaterial));
    }
    if (!TypeRegistry::Find(OBJECT_EMITTER, &entry, TYPE_OBJECT)) {
      TypeRegistry::Register(OBJECT_EMITTER, TYPE_OBJECT, 0,
                             reinterpret_cast<void*>(&AllocTestEmitter));
    }
    // rec is global and outlives the fixture, so leftovers of the previous test must go. inPicture
    // is not part of it and is cleared by the test that polls it.
    rec = JobRecord();
    oldPump_ = SetWaitPumpHook(&Pump);
    oldAnswerer_ = SetPromptAnswerer(&Answer, nullptr);
    // With one object in the source, a later check that the job's copy is empty means something.
    source.InsertObject(AllocObject(OBJECT_POLYGON), nullptr, nullptr, 0);
  }
  void TearDown() override {
    SetWaitPumpHook(oldPump_);
    SetPromptAnswerer(oldAnswerer_, nullptr);
  }

  void AddEmitter() { source.InsertObject(AllocObject(OBJECT_EMITTER), nullptr, nullptr, 0); }

  // The full path keeps Prepare from asking for a name or putting a folder in front; tests of
  // those cases overwrite it.
  RenderRequest Request(int32_t toPicture = 1) {
    RenderRequest r;
    r.document = &source;
    r.outputWindow = &window;
    r.progressWindow = &window;
    r.toPicture = toPicture;
    std::strcpy(r.settings.picturePath, "/tmp/render/out.tif");
    return r;
  }

  StagesScope stages{RecordingStages()};
  Document source;
  RecordingWindow window;
  RenderJob job;
  WaitPumpHook oldPump_ = nullptr;
  PromptAnswerer oldAnswerer_ = nullptr;
};

TEST_F(RenderJobTest, PrepareAdjustsFieldsHeightAndMotionBlur) {
  struct Case {
    int32_t renderMode, fields, height, frameRange, toSeconds;
    // The trailing underscore marks the values expected after Prepare: 241 lines with fields
    // become 240, so that both fields get 120 lines.
    int32_t height_, fields_;
  };
  const Case cases[] = {
      {3, 1, 241, 0, 2, 240, 1},  // animation with the raytracer: even height
      {3, 2, 1, 0, 2, 1, 0},      // one line cannot be split into fields
      {2, 1, 241, 0, 2, 241, 0},  // fields only with the raytracer
      {3, 1, 241, 1, 0, 241, 0},  // a still picture has no fields
  };
  for (const Case& c : cases) {
    RenderRequest r = Request();
    r.settings.renderMode = c.renderMode;
    r.settings.fieldRendering = c.fields;
    r.settings.height = c.height;
    r.settings.frameRange = c.frameRange;
    r.settings.to.Set(c.toSeconds, 1);
    r.settings.sceneMotionBlur = 2;
    ASSERT_EQ(job.Prepare(r), 1);
    EXPECT_EQ(job.settings.height, c.height_) << c.renderMode << " " << c.height;
    EXPECT_EQ(job.settings.fieldRendering, c.fields_) << c.renderMode << " " << c.height;
    EXPECT_EQ(job.settings.objectMotionBlur, 0);
    EXPECT_EQ(job.animation, c.frameRange == 0 ? 1 : 0);
    // The job is never started here, so the loop ends the progress and empties the copied document
    // before the next Prepare.
    job.progress.End(0);
    job.document.FreeContents();
  }
}

TEST_F(RenderJobTest, AllFramesWithoutOutputPathAsksAndCancelEndsEverything) {
  AddEmitter();
  RenderRequest r = Request();
  // All frames: the emitter's two seconds make this an animation, and together with the empty path
  // that leads to the question.
  r.settings.frameRange = 2;
  r.settings.picturePath[0] = 0;
  rec.answer = ANSWER_CANCEL;
  EXPECT_EQ(job.Prepare(r), 0);
  EXPECT_EQ(rec.asked, 1);
  EXPECT_EQ(job.progress.IsRunning(), 0);
  EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW);

  // Going on without a file keeps the path empty. The single reset after two calls shows that the
  // cancelled one returned before the particles were reset.
  rec.answer = ANSWER_YES;
  EXPECT_EQ(job.Prepare(r), 1);
  EXPECT_EQ(rec.asked, 2);
  EXPECT_EQ(job.settings.picturePath[0], 0);
  EXPECT_EQ(job.animation, 1);
  EXPECT_EQ(rec.resets, 1);
  EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW);
  job.progress.End(0);

  // A current-frame render asks nothing.
  r.settings.frameRange = 1;
  EXPECT_EQ(job.Prepare(r), 1);
  EXPECT_EQ(rec.asked, 2);
  job.progress.End(0);
}

TEST_F(RenderJobTest, FailuresAfterTheProgressBeganEndItAndRestoreTheArrow) {
  AddEmitter();
  // Makes the particle reset fail, which happens after the progress has begun and so exercises the
  // cleanup.
  rec.resetOk = 0;
  window.Reset();
  EXPECT_EQ(job.Prepare(Request()), 0);
  // The zero time comes from FormatElapsed, and the space before the word from SetStatus, which
  // puts one in front of its text.
  EXPECT_TRUE(window.Saw("text 00:00:00 Preparing..."));
  EXPECT_TRUE(window.Saw("clear"));
  EXPECT_EQ(job.progress.IsRunning(), 0);
  EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW);
  EXPECT_EQ(job.document.GetFirstObject(), nullptr);

  // Out of memory anywhere in the copy: 0 with the progress ended, never a crash.
  rec.resetOk = 1;
  // The first function is the run under test and the second gets its answer as ready. The progress
  // must be running exactly when Prepare answered 1, and only that answer ends the series.
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return job.Prepare(Request()); },
      [&](int32_t n, int32_t ready) {
        EXPECT_EQ(job.progress.IsRunning(), ready) << n;
        job.progress.End(0);
        job.document.FreeContents();
        if (ready == 1) return true;
        EXPECT_EQ(ready, 0) << n;
        EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW) << n;
        return false;
      },
      {.failures = -1});
  EXPECT_TRUE(runs.succeeded);
  // At least one failed run shows that a failure really was injected; without it the loop could
  // pass having tested nothing.
  EXPECT_GE(runs.failed, 1);
}

TEST_F(RenderJobTest, OutputPathWithoutFolderGoesBesideTheDocument) {
  RenderRequest r = Request();
  std::strcpy(r.settings.picturePath, "pic.tif");
  std::strcpy(source.GetDirectory(), "/home/user/scenes/");
  ASSERT_EQ(job.Prepare(r), 1);
  EXPECT_STREQ(job.settings.picturePath, "/home/user/scenes/pic.tif");
  job.progress.End(0);

  // A document without a folder of its own falls back to the program's folder.
  source.GetDirectory()[0] = 0;
  ASSERT_EQ(job.Prepare(r), 1);
  EXPECT_EQ(std::string(job.settings.picturePath), std::string(GetProgramDir()) + "pic.tif");
  job.progress.End(0);

  // A name that no longer fits with its folder is refused, not cut.
  std::strcpy(source.GetDirectory(), "/home/user/scenes/");
  // 255 letters and the 18 characters of the folder make 273, and Prepare has to answer 0 before
  // the progress is left running.
  std::memset(r.settings.picturePath, 'a', 255);
  r.settings.picturePath[255] = 0;
  EXPECT_EQ(job.Prepare(r), 0);
  EXPECT_EQ(job.progress.IsRunning(), 0);
}

TEST_F(RenderJobTest, BadSettingsAreRefusedOrClamped) {
  RenderRequest r = Request();
  r.settings.width = 0;
  EXPECT_EQ(job.Prepare(r), 0);
  r.settings.width = 320;
  r.settings.height = -4;
  EXPECT_EQ(job.Prepare(r), 0);
  r.settings.height = 240;
  // A frame rate of 0 is raised to 1, and the negative times -3 and -1 both become zero, whereas a
  // width or height below 1 is refused outright.
  r.settings.frameRate = 0;
  r.settings.frameRange = 0;
  r.settings.from.Set(-3, 1);
  r.settings.to.Set(-1, 1);
  ASSERT_EQ(job.Prepare(r), 1);
  EXPECT_EQ(job.settings.frameRate, 1);
  EXPECT_EQ(Time::Equal(job.start, Time()), 1);
  EXPECT_EQ(Time::Equal(job.end, Time()), 1);
  job.progress.End(0);
  RenderRequest none = Request();
  none.document = nullptr;
  EXPECT_EQ(job.Prepare(none), 0);
}

TEST_F(RenderJobTest, MainTakesThePathOfTheSettings) {
  struct Case {
    int32_t renderMode, vr, toPicture;
    const char* path;
  };
  // Mode 0 wins over the panorama setting (0, 2, 1), and so does rendering into the view (3, 4,
  // 0). Both mode 0 rows end up expecting "none", the value set before the run, which means no
  // recording stage was reached.
  const Case cases[] = {
      {0, 0, 0, ""},         {0, 2, 1, "none"},     {1, 1, 1, "VR"},
      {3, 4, 0, "IntoView"}, {2, 0, 1, "Frames"},   {3, 0, 0, "IntoView"},
  };
  for (const Case& c : cases) {
    // Two results per row show that the stage's code reaches the log record unchanged, while Wait
    // reduces it to 1 for finished and 0 otherwise.
    for (int32_t result : {RENDER_FINISHED, RENDER_SAVE_FAILED}) {
      rec.path = "none";
      rec.pathResult = result;
      RenderRequest r = Request(c.toPicture);
      r.settings.renderMode = c.renderMode;
      r.settings.panorama = c.vr;
      ASSERT_EQ(job.Prepare(r), 1);
      ASSERT_EQ(job.Start(true, 0), 1);
      const int32_t answer = job.Wait();
      const std::string expected = c.renderMode == 0 && c.toPicture ? "none" : c.path;
      EXPECT_EQ(rec.path, c.renderMode == 0 && !c.toPicture ? "none" : expected)
          << c.renderMode << c.vr << c.toPicture;
      if (c.renderMode == 0) {
        // As Editor draws with the editor; without picture output stages a
        // picture render cannot save and says so.
        EXPECT_EQ(job.logRecord.result,
                  c.toPicture ? RENDER_MULTIPROCESSING_FAILED : RENDER_FINISHED);
      } else {
        EXPECT_EQ(job.logRecord.result, result);
        EXPECT_EQ(answer, result == RENDER_FINISHED ? 1 : 0);
        EXPECT_FALSE(rec.onGuiThread);
      }
      if (expected != "Frames" && expected != "VR") {
        EXPECT_EQ(job.document.GetFirstObject(), nullptr) << "the copy is emptied";
      }
    }
  }
}

TEST_F(RenderJobTest, EditorRenderAsEditorPostsOneEventAndFinishes) {
  RecordingWindow open(kRenderInfoTemplate);
  ASSERT_NE(open.Open(), nullptr);
  // The left edge 321 is where the second pane starts, hence the expected pane 2.
  job.SetViewRegion(321, 0, 400, 10, 500, 100);
  RenderRequest r = Request(0);
  r.outputWindow = &open;
  r.settings.renderMode = 0;
  ASSERT_EQ(job.Prepare(r), 1);
  EXPECT_EQ(rec.chosenPane, 2);
  ASSERT_EQ(job.Start(true, 0), 1);
  EXPECT_EQ(job.Wait(), 1);
  EXPECT_EQ(job.logRecord.result, RENDER_FINISHED);
  // Delivered twice so that a second event, had one been posted, would be counted too.
  DeliverEvents();
  DeliverEvents();
  EXPECT_EQ(open.editorRenderEvents, 1);
  open.Close();

  // A view state without panes cannot be rendered into.
  rec.panes = 0;
  EXPECT_EQ(job.Prepare(r), 0);
}

TEST_F(RenderJobTest, StartRunsMainOnItsThreadOrInline) {
  RenderRequest r = Request();
  ASSERT_EQ(job.Prepare(r), 1);
  EXPECT_EQ(job.GetStackBytes(), kRenderStackBytes);
  // Without a thread the render is complete when Start returns, so no Wait is needed before
  // reading rec.
  job.Start(false, 0);
  EXPECT_EQ(rec.path, "Frames");
  EXPECT_TRUE(rec.onGuiThread);
  EXPECT_TRUE(window.titleOnGuiThread);
  EXPECT_TRUE(window.Saw("title out"));

  ASSERT_EQ(job.Prepare(r), 1);
  // Cleared so that the "Frames" of the inline run cannot satisfy the check after the threaded
  // one.
  rec.path.clear();
  ASSERT_EQ(job.Start(true, 0), 1);
  job.Wait();
  EXPECT_EQ(rec.path, "Frames");
  EXPECT_FALSE(rec.onGuiThread);
}

TEST_F(RenderJobTest, EndDuringARenderStopsItWhileWindowCallsArrive) {
  RenderRequest r = Request();
  r.settings.picturePath[0] = 0;
  ASSERT_EQ(job.Prepare(r), 1);
  rec.waitForStop = true;
  window.Reset();
  ASSERT_EQ(job.Start(true, 0), 1);
  // The stage loops until it sees the stop, so End must both request it and wait for the thread
  // before the result can be read.
  job.End();
  EXPECT_EQ(job.logRecord.result, RENDER_STOPPED);
  EXPECT_TRUE(window.Saw("title Output without saving"));
  EXPECT_TRUE(window.titleOnGuiThread);

  // Into a view: a stop counts even when the picture answers finished.
  ASSERT_EQ(job.Prepare(Request(0)), 1);
  // Cleared before Start, then polled, so that End arrives while the picture stage runs. That
  // stage answers RENDER_FINISHED, yet the job must record RENDER_STOPPED.
  inPicture = false;
  ASSERT_EQ(job.Start(true, 0), 1);
  while (!inPicture) WaitTenths(0);
  EXPECT_EQ(job.End(), 0);
  EXPECT_EQ(job.logRecord.result, RENDER_STOPPED);
}

// confirm and failAt steer the output stages, the rest counts their calls. A failAt of -1 matches
// no frame and so lets every save succeed.
struct OutputRecord {
  int32_t confirm = 1;
  int32_t failAt = -1;
  int32_t drawn = 0;
  int32_t closed = 0;
  std::vector<int32_t> saved;
} out;

RenderStageFunctions WithEditorOutput() {
  RenderStageFunctions s = RecordingStages();
  s.confirmOverwrite = [](RenderJob*, int32_t) { return out.confirm; };
  s.openMovieOutput = [](RenderJob*) { return 1; };
  s.saveFrame = [](RenderJob*, int32_t frame, int32_t, int32_t) {
    // Recorded before the failure is decided, so the failing frame is listed too: failAt 3 gives
    // 1, 2, 3.
    out.saved.push_back(frame);
    return frame == out.failAt ? 0 : 1;
  };
  s.closeMovieOutput = [](RenderJob*) {
    ++out.closed;
    return 0;
  };
  s.drawEditorFrame = [](Document*, DialogWindow*, Bitmap*, RenderProgress*) { ++out.drawn; };
  return s;
}

TEST_F(RenderJobTest, AsEditorDrawsAndSavesEveryFrame) {
  StagesScope output(WithEditorOutput());
  AddEmitter();
  RenderRequest r = Request();
  r.settings.renderMode = 0;
  // At 4 frames a second, 1/4 to 5/4 seconds are the frames 1 to 5.
  r.settings.frameRate = 4;
  r.settings.frameRange = 0;
  r.settings.from.Set(1, 4);
  r.settings.to.Set(5, 4);
  struct Case {
    int32_t confirm, failAt, result;
    std::vector<int32_t> saved;
  };
  const Case cases[] = {
      {1, -1, RENDER_FINISHED, {1, 2, 3, 4, 5}},
      {1, 3, RENDER_SAVE_FAILED, {1, 2, 3}},
      {0, -1, RENDER_STOPPED, {}},
  };
  for (const Case& c : cases) {
    out = OutputRecord();
    out.confirm = c.confirm;
    out.failAt = c.failAt;
    window.Reset();
    ASSERT_EQ(job.Prepare(r), 1);
    job.Start(false, 0);
    EXPECT_EQ(job.logRecord.result, c.result);
    EXPECT_EQ(out.saved, c.saved);
    EXPECT_EQ(out.drawn, static_cast<int32_t>(c.saved.size()));
    // The output is closed exactly once, even when overwriting was declined and nothing was drawn.
    EXPECT_EQ(out.closed, 1);
    EXPECT_EQ(job.document.GetFirstObject(), nullptr);
    EXPECT_EQ(job.progress.IsRunning(), 0);
    // Stays 5 when saving fails at frame 3, so it is the length of the range and not the number of
    // frames written.
    EXPECT_EQ(job.logRecord.frameCount, c.confirm ? 5 : 0);
    EXPECT_EQ(window.Saw("invalidate"), !c.saved.empty());
  }
}

}  // namespace render_job_test
}  // namespace
}  // namespace vorlan
