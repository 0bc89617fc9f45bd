/*
 * Drives the editor window through redraws and checks what they leave behind: detail levels after
 * overruns, the timer's completing draw, the draw thread's start and stop, the pixels of a
 * four-pane window and the objects' flags. The fixture opens a window on a document and replaces
 * the clock, so that a test decides how much time a draw seems to take. Where the passes
 * themselves matter, a window that is never opened hands out pictures that log the drawing. The
 * remaining tests cover effect tracks at a new time, ending the editor's render job and collecting
 * the materials' textures.
 */
#include "editor/window/editor_window.h"
#include "platform/gui/modal_stack.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "animation/effect_tracks.h"
#include "editor/draw/draw_test_support.h"
#include "editor/draw/view_draw_pane.h"
#include "editor/program_types.h"
#include "editor/view/view_pane_set.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/display_palette.h"
#include "platform/gui/dialog_widget.h"
#include "platform/os/editor_switches.h"
#include "platform/os/thread.h"
#include "geometry/polygon/polygon_creation.h"
#include "render/render_job.h"
#include "scene/element_factories.h"
#include "scene/documents/document.h"
#include "scene/material.h"
#include "scene/documents/editor_view_state.h"

namespace vorlan {
namespace {
namespace editor_window_test {

// The fake clock's time. It is global because the tick source is a plain function, so SetUp has to
// reset it for each test.
uint32_t gNow = 0;
// Each look at the clock lets this much time pass: a slow port.
uint32_t gStep = 0;
// The step is added before the value is returned: with gStep = 400 the looks after a reset give
// 400, 800, 1200. With gStep = 0 the clock stands still and no draw can seem slow.
uint32_t FakeTicks() {
  gNow += gStep;
  return gNow;
}

// Several rounds, because handling one event can post another.
void ProcessEvents(int rounds = 5) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

class EditorWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterProgramTypes();
    ViewPaneSet::InstallHooks();
    InitDisplay();
    // This thread is the GUI thread; pictures shown from others are posted.
    InitThreads();
  }
  // The fake clock goes in before the window opens, so draws during opening already use it. The
  // camera is created before the window is given the document.
  void SetUp() override {
    gNow = 0;
    gStep = 0;
    ViewDrawPane::SetTickSource(&FakeTicks);
    SetEditorSwitch(SWITCH_TWO_BUFFERS, 1);
    document.CreateDefaultCamera();
    ASSERT_NE(window.Open(), nullptr);
    SetSize(640, 480);
    window.SetActiveDocument(&document);
  }
  // Drawing stops before the window closes, so no job draws into a closing window. Posted events
  // are then worked off, and only after that is the fake clock removed.
  void TearDown() override {
    window.StopDrawing();
    window.Close();
    ProcessEvents();
    ViewDrawPane::SetTickSource(nullptr);
  }
  // Sets the size of the drawing area, not of the widget: the widget grows by the difference
  // between the wanted and the current area. If the widget is 20 pixels wider than its area, a
  // wish for 640 makes it 660. The small minimum size keeps Qt from refusing small sizes.
  void SetSize(int32_t w, int32_t h) {
    QWidget* widget = window.GetHwnd();
    widget->setMinimumSize(1, 1);
    widget->resize(std::max(widget->width() + w - window.Width(), 1),
                   std::max(widget->height() + h - window.Height(), 1));
    ProcessEvents();
  }

  // Declared before the window, so it is destroyed after the window that was given its address.
  Document document;
  EditorWindow window;
};

TEST_F(EditorWindowTest, OverrunsLowerTheLevelAndTheTimerCompletesThePicture) {
  ViewDrawThread& job = window.drawThread;
  // Every look at the clock now costs 400 ticks, so each draw overruns. An overrun takes effect on
  // the next draw: the first still runs at level 0, the second at 2, the third at 3.
  gStep = 400;
  window.RedrawViews(0, 1, 0);
  EXPECT_EQ(job.overrun, 1);
  EXPECT_EQ(job.incomplete, 1);
  EXPECT_EQ(job.level, 0);
  window.RedrawViews(0, 1, 0);
  EXPECT_EQ(job.level, 2);
  Bitmap* back = nullptr;
  window.GetBack(&back);
  EXPECT_FALSE(back->HasZBuffer());
  window.RedrawViews(0, 1, 0);
  EXPECT_EQ(job.level, 3);
  EXPECT_EQ(job.IsOverrun(), 1);

  // Not yet idle long enough: the timer waits.
  gStep = 0;
  // One millisecond short of the idle time; the same call is accepted at the full time below.
  gNow = job.endTick + EditorWindow::kIdleRedrawMs - 1;
  EXPECT_EQ(window.OnTimer(), 0);
  gNow = job.endTick + EditorWindow::kIdleRedrawMs;
  // Nor while a modal dialog runs: whoever opened it stopped the draw and may
  // edit the scene once it closes.
  ASSERT_EQ(GetModalStack().Push(nullptr), 1);
  EXPECT_EQ(window.OnTimer(), 0);
  EXPECT_FALSE(job.IsRunning());
  GetModalStack().Pop();
  EXPECT_EQ(window.OnTimer(), 1);
  // The timer only starts the draw, so the results can be read once the job is done. The clock
  // stands still during it, which lets the picture be completed at level 0.
  job.Wait();
  EXPECT_EQ(job.level, 0);
  EXPECT_EQ(job.overrun, -1);
  EXPECT_EQ(job.incomplete, 0);
  EXPECT_EQ(window.OnTimer(), 0);
}

TEST_F(EditorWindowTest, OneDrawAtATime) {
  ViewDrawThread& job = window.drawThread;
  window.RedrawViews(0, 0, 0);
  // A body entered while another runs leaves at once.
  EnterGlobalLock();
  // Pretends that a body is running. The flag is set and cleared under the global lock; while it
  // is set Main returns 0 without drawing.
  job.busy = 1;
  LeaveGlobalLock();
  EXPECT_EQ(job.Main(), 0);
  EnterGlobalLock();
  job.busy = 0;
  LeaveGlobalLock();
  EXPECT_EQ(job.Main(), 1);

  window.RedrawViews(1, 0, 0);
  // StopDrawing returns only after the job has ended, so IsRunning can be checked without a wait.
  window.StopDrawing();
  EXPECT_FALSE(job.IsRunning());
}

TEST_F(EditorWindowTest, StartsStopsAndResizesRunClean) {
  document.GetViewState()->paneLayout = 4;
  for (int i = 0; i < 1000; ++i) {
    if (i % 2) window.RedrawEdited(1, 1, i % 4 == 1);
    else window.RedrawViews(1, i % 3 == 0, i % 5 == 0);
    // The resize comes before the stop below, so it can meet a draw still in progress. Sizes run
    // from 100 x 80 at i = 0 to 325 x 260 at i = 900.
    if (i % 100 == 0) SetSize(100 + i / 4, 80 + i / 5);
    if (i % 7 == 0) window.StopDrawing();
  }
  window.StopDrawing();
  EXPECT_FALSE(window.drawThread.IsRunning());
  EXPECT_EQ(window.drawThread.busy, 0);
}

// The grab of a four-pane window, read back by ImageMagick, shows the
// separator cross.
TEST_F(EditorWindowTest, GrabShowsTheSeparatorCross) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
  document.GetViewState()->paneLayout = 4;
  // Drawn without the thread, so the picture is finished before it is grabbed.
  window.RedrawViews(0, 0, 0);
  window.Invalidate();
  ProcessEvents();
  std::string path = ::testing::TempDir() + "editor_window_grab.png";
  ASSERT_TRUE(DialogWidget::Of(window.GetHwnd())->Client()->grab().save(QString::fromStdString(path)));
  // The txt format prints one line for each pixel, with its position and then its colour in hex.
  std::string command = "convert " + path + " txt:- 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256];
  std::string text;
  while (fgets(line, sizeof line, pipe)) text += line;
  pclose(pipe);
  const int32_t top = 0;
  auto pixel = [&](int32_t x, int32_t y) {
    // The leading line break ties the key to a line's start; without it "19,100: " would also
    // match inside "319,100: ".
    std::string key = "\n" + std::to_string(x) + "," + std::to_string(y + top) + ": ";
    size_t at = text.find(key);
    if (at == std::string::npos) return std::string("missing");
    size_t hash = text.find('#', at);
    return text.substr(hash, 7);
  };
  // The area is 640 x 480, so the middle is at x = 320 and y = 240: a white line just before it
  // and a black one on it, in both directions.
  EXPECT_EQ(pixel(319, 100), "#FFFFFF");
  EXPECT_EQ(pixel(320, 100), "#000000");
  EXPECT_EQ(pixel(100, 239), "#FFFFFF");
  EXPECT_EQ(pixel(100, 240), "#000000");
}

// The window thread reads the objects' flags while a draw runs (the managers'
// refreshes): the job must not write them, not even for a moment.
TEST_F(EditorWindowTest, ADrawLeavesTheObjectsFlagsAlone) {
  SceneObject* mesh = CreatePolygonObject("Mesh", 3, 0, 1, 0);
  ASSERT_NE(mesh, nullptr);
  document.InsertObject(mesh, nullptr, nullptr, 0);
  document.SetActiveObject(mesh);
  const int32_t flags = mesh->GetFlags();
  int32_t changed = 0;
  for (int i = 0; i < 40; ++i) {
    if (i % 2) window.RedrawEdited(1, 0, 0);
    else window.RedrawViews(1, 0, 0);
    while (window.drawThread.IsRunning()) changed += mesh->GetFlags() != flags;
    // One more look after the draw has ended, which also covers a draw too short for the loop to
    // catch running.
    changed += mesh->GetFlags() != flags;
  }
  window.StopDrawing();
  EXPECT_EQ(changed, 0);
}

// A window whose pictures log what is drawn into them; it is never opened.
class RecordingWindow : public EditorWindow {
 public:
  RecordingWindow() {
    // The window is never opened, so its pictures get their size by hand.
    for (testing::RecordingPort* p : {&front, &back}) p->width = 640, p->height = 480;
  }
  void GetFront(Bitmap** out, int32_t restore) override {
    // Counts the requests to start the front as a copy of the back.
    if (restore) ++restores;
    *out = &front;
  }
  void GetBack(Bitmap** out) override { *out = &back; }
  void Invalidate() override { ++shown; }
  testing::RecordingPort front, back;
  int restores = 0, shown = 0;
};

TEST_F(EditorWindowTest, SettingTheTimeRunsTheEffectTracks) {
  SceneObject* mesh = CreatePolygonObject("Mesh", 3, 0, 1, 0);
  ASSERT_NE(mesh, nullptr);
  mesh->GetPoints()[1] = Vector(1.0f, 0.0f, 1.0f);
  // This point starts at x = 0, so an x other than 0 in the cache can only come from the twist.
  mesh->GetPoints()[2] = Vector(0.0f, 1.0f, 2.0f);
  mesh->GetTriangles()[0] = {0, 1, 2};
  document.InsertObject(mesh, nullptr, nullptr, 0);
  Track* track = AllocTrack(TRACK_TWIST);
  mesh->InsertTrack(track, 0);
  Sequence* sequence = AllocSequence(track);
  Time at;
  sequence->SetEnd(at.SetSeconds(2.0));
  ASSERT_EQ(track->InsertSequence(sequence), 1);
  // Both keys hold the same twist, so the time set below, 1 s, lies between two equal values.
  for (double seconds : {0.0, 2.0}) {
    auto* key = static_cast<TwistKey*>(AllocKey(track));
    key->data.twist = 1.0f;
    key->SetTime(at.SetSeconds(seconds));
    ASSERT_EQ(sequence->InsertKey(key), 1);
  }
  window.SetDocumentTime(at.SetSeconds(1.0), 1);
  ASSERT_NE(mesh->GetCache(), nullptr) << "the views show the effects";
  EXPECT_NE(mesh->GetCache()->GetPoints()[2].x, 0.0f);
  // The effect shows in the cache only; the object's own points must stay as they were.
  EXPECT_EQ(mesh->GetPoints()[2].x, 0.0f);
}

TEST(EditorWindowPassesTest, EditedRedrawsKeepTheStaticPictureOnlyWithTwoBuffers) {
  // This test does without the fixture, so it registers the types and hooks itself.
  RegisterProgramTypes();
  ViewPaneSet::InstallHooks();
  Document document;
  document.CreateDefaultCamera();
  RecordingWindow window;
  window.SetActiveDocument(&document);
  struct Case {
    int32_t twoBuffers, edited, backFills, frontFills, restores;
  } cases[] = {
      // A full draw fills the back, and the front starts as its copy.
      {1, 0, 1, 0, 1},
      // An edit draws over a copy of the back: no static pass anywhere.
      {1, 1, 0, 0, 1},
      // Without a back picture an edit draws everything into the front.
      {0, 1, 0, 1, 0},
  };
  // The order counts: the edit in the second case draws over the back picture that the first case
  // filled. The logs and the counter are cleared for each case because the window is shared.
  for (const Case& c : cases) {
    SetEditorSwitch(SWITCH_TWO_BUFFERS, c.twoBuffers);
    window.front.log.clear();
    window.back.log.clear();
    window.restores = 0;
    if (c.edited) window.RedrawEdited(0, 0, 0);
    else window.RedrawViews(0, 0, 0);
    EXPECT_EQ(int32_t(window.back.Only("fill").size()), c.backFills) << c.twoBuffers << c.edited;
    EXPECT_EQ(int32_t(window.front.Only("fill").size()), c.frontFills) << c.twoBuffers << c.edited;
    EXPECT_EQ(window.restores, c.restores) << c.twoBuffers << c.edited;
  }
  // The switch outlives the window, so the last case's 0 must not reach later tests.
  SetEditorSwitch(SWITCH_TWO_BUFFERS, 1);
  window.StopDrawing();
}

TEST(StopEditorRenderThreadTest, EndsTheEditorRenderJobOnlyWhenAskedOrRunning) {
  // Even the argument 1 gives 0 while no job exists. Once the jobs are created, 0 leaves an idle
  // job alone and 1 ends it.
  EXPECT_EQ(StopEditorRenderThread(1), 0) << "no job yet";
  ASSERT_EQ(CreateApplicationRenderJobs(), 1);
  EXPECT_EQ(StopEditorRenderThread(0), 0) << "not running";
  EXPECT_EQ(StopEditorRenderThread(1), 1);
  EXPECT_EQ(GetEditorRenderJob()->IsRunning(), 0);
  DestroyApplicationRenderJobs();
}

// A material whose editor texture exists or not, and a surface that counts
// what it was handed.
class TexturedMaterial : public Material {
 public:
  explicit TexturedMaterial(bool has) : has_(has) {}
  Bitmap* BuildEditorTexture(int32_t width, int32_t height, const char*) override {
    // Packs the requested size into one number: 256 x 256 becomes 256256, and 0 means that nobody
    // asked.
    asked = width * 1000 + height;
    return has_ ? &texture : nullptr;
  }
  Bitmap texture;
  int32_t asked = 0;

 private:
  bool has_;
};

class TextureSurface : public Bitmap {
 public:
  void LoadTextures(Bitmap** textures, int32_t count) override {
    // Copies the pointers, so the test does not depend on how long the caller's array lives.
    loaded.assign(textures, textures + count);
  }
  std::vector<Bitmap*> loaded;
};

TEST(CollectEditorTexturesTest, HandsTheSurfaceTheTexturesThatExist) {
  Document document;
  auto* with = new (1) TexturedMaterial(true);
  auto* without = new (1) TexturedMaterial(false);
  document.InsertMaterial(with, nullptr, 1);
  document.InsertMaterial(without, with, 1);
  TextureSurface surface;
  CollectEditorTextures(&document, &surface);
  ASSERT_EQ(surface.loaded.size(), 1u);
  EXPECT_EQ(surface.loaded[0], &with->texture);
  EXPECT_EQ(with->asked, 256256);
  // The material without a texture was asked as well; it is left out only because it returned
  // null.
  EXPECT_EQ(without->asked, 256256);
  // Nothing to hand without materials or a surface.
  Document empty;
  // A single null marks the list. Any call of LoadTextures, even with no textures, would replace
  // it, so finding it unchanged shows that no call was made.
  surface.loaded.assign(1, nullptr);
  CollectEditorTextures(&empty, &surface);
  EXPECT_EQ(surface.loaded, std::vector<Bitmap*>(1, nullptr)) << "left untouched";
  CollectEditorTextures(&document, nullptr);
}

}  // namespace editor_window_test
}  // namespace
}  // namespace vorlan
