// The static and edited passes over a document's tree, with probe objects that
// log how they are asked to draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/draw/draw_test_support.h"
#include "editor/draw/view_draw_pane.h"
#include "platform/gui/draw_area.h"
#include "platform/os/editor_switches.h"
#include "platform/os/thread.h"
#include "scene/object_type_ids.h"
#include "scene/tags/data_tag_types.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/tags/document_tag_types.h"
#include "scene/object_info.h"

namespace vorlan {
namespace {
namespace view_draw_pane_passes_test {

using testing::RecordingPort;
using testing::SetAxisView;
using testing::SetCentralView;

constexpr int32_t kProbeMemoryTag = 4714;

// Shared by all probes. The TreeScene constructor empties it, and a test that draws more than once
// has to clear it in between.
std::vector<std::string> gDrawn;

// Stands in for a real object and logs its name and the display mode it is finally given, so "a 2"
// is a drawn as wireframe. Its blank ObjectInfo leaves the type as the only thing that can make it
// spread marks.
class Probe : public SceneObject {
 public:
  explicit Probe(const char* label, int32_t type = OBJECT_POLYGON) : type_(type) { SetName(label); }
  int32_t GetType() override { return type_; }
  void GetInfo(ObjectInfo* info) override { *info = ObjectInfo{}; }
  int32_t Draw(ViewDraw*, SceneObject*, const DisplayInfo* display, const Matrix&, Material*,
               DeformerList*) override {
    gDrawn.push_back(std::string(GetName()) + " " + std::to_string(display->display));
    return result;
  }
  // Set to 0 to make this probe's Draw report a failure.
  int32_t result = 1;

 private:
  int32_t type_;
};

class BreakThread : public Thread {
 public:
  int32_t TestBreak() override { return stop; }
  int32_t stop = 0;
};

// Counts the window refreshes that the pane asks for.
class CountingArea : public DrawArea {
 public:
  void Redraw() override { ++redraws; }
  int32_t redraws = 0;
};

// The time in milliseconds that the pane sees once FakeTicks is its tick source.
uint32_t gNow = 0;
uint32_t FakeTicks() {
  return gNow;
}

struct TreeScene {
  Document document;
  RecordingPort port;
  ViewDrawPane pane;

  TreeScene() {
    RegisterDataTagTypes();
    RegisterDocumentTagTypes();
    gDrawn.clear();
    pane.Init(&document, nullptr, &port, nullptr, nullptr, 0, 1, 0);
    // The grid's lines are not what these tests count.
    pane.settings.grid.showGrid = 0;
    SetAxisView(pane, PROJECTION_FRONT);
  }
  // With no predecessor given, the probe goes to the front of its list. Siblings are therefore
  // drawn in the reverse order of their creation.
  Probe* Add(const char* label, SceneObject* parent = nullptr, int32_t type = OBJECT_POLYGON) {
    auto* probe = new (kProbeMemoryTag) Probe(label, type);
    document.InsertObject(probe, parent, nullptr, 0);
    return probe;
  }
  // Gives the object a display tag and returns its record, so a test can write the modes directly.
  DisplayInfo* Tag(SceneObject* object) {
    object->MakeTag(TAG_DISPLAY, 0, nullptr);
    return object->GetDisplayInfo();
  }
};

TEST(ViewDrawPanePassesTest, DisplayModesOfTheStaticPass) {
  TreeScene scene;
  // New objects go to the front: the list is c, a.
  Probe* a = scene.Add("a");
  scene.Add("b", a);
  Probe* c = scene.Add("c");
  scene.Tag(c)->display = DISPLAY_SKELETON;
  scene.document.GetDisplayInfo()->display = DISPLAY_AS_OBJECT;
  ASSERT_EQ(scene.pane.DrawStaticObjects(nullptr), 1);
  // The skeleton object draws a marker of its own instead of its Draw.
  EXPECT_EQ(gDrawn, (std::vector<std::string>{"a 2", "b 2"}));
  EXPECT_EQ(scene.port.Only("fill").size(), 1u);

  // Gouraud on a port without a depth buffer draws wireframes too.
  gDrawn.clear();
  scene.document.GetDisplayInfo()->display = DISPLAY_GOURAUD;
  ASSERT_EQ(scene.pane.DrawStaticObjects(nullptr), 1);
  // The document's mode overrides the skeleton tag of c, so its Draw is called this time. Gouraud
  // then drops to wireframe, mode 2.
  EXPECT_EQ(gDrawn, (std::vector<std::string>{"c 2", "a 2", "b 2"}));
}

TEST(ViewDrawPanePassesTest, CamerasInCentralAxisAndCameraPanes) {
  TreeScene scene;
  Probe* camera = scene.Add("camera", nullptr, OBJECT_CAMERA);
  scene.Add("child", camera);
  scene.document.SetActiveCamera(camera);
  SetCentralView(scene.pane);
  scene.pane.DrawStaticObjects(nullptr);
  // Only the camera itself is left out of the view through it; its child is still drawn.
  EXPECT_EQ(gDrawn, (std::vector<std::string>{"child 2"}));

  gDrawn.clear();
  SetAxisView(scene.pane, PROJECTION_FRONT);
  scene.pane.DrawStaticObjects(nullptr);
  EXPECT_EQ(gDrawn, (std::vector<std::string>{"camera 2", "child 2"}));

  gDrawn.clear();
  // In the film frame the active camera is skipped together with its subtree, so the child
  // disappears as well.
  scene.pane.noFilmFrame = 0;
  SetAxisView(scene.pane, PROJECTION_PARALLEL);
  scene.pane.DrawStaticObjects(nullptr);
  EXPECT_TRUE(gDrawn.empty());
}

TEST(ViewDrawPanePassesTest, HiddenActiveObjectKeepsAxesAndSelectionBox) {
  TreeScene scene;
  Probe* hidden = scene.Add("hidden");
  scene.Add("child", hidden);
  hidden->SetBoxSize(10.0f, 10.0f, 10.0f);
  scene.Tag(hidden)->hide_editor = 1;
  scene.document.SetActiveObject(hidden);
  ASSERT_EQ(scene.pane.DrawStaticObjects(nullptr), 1);
  // The child has no tag of its own and inherits hide_editor from its parent, so neither probe is
  // asked to draw.
  EXPECT_TRUE(gDrawn.empty());
  const auto pens = scene.port.Only("pen");
  ASSERT_FALSE(pens.empty());
  const Vector& s = scene.pane.settings.colors[COLOR_SELECTED];
  char selected[64];
  std::snprintf(selected, sizeof selected, "pen %d %d %d", int32_t(s.x * 255.99f), int32_t(s.y * 255.99f),
                int32_t(s.z * 255.99f));
  // The selection box comes last, after the axes and their letters, so its colour is the final
  // pen.
  EXPECT_EQ(pens.back(), selected);
  // Three axes, nine letter strokes and twelve box edges.
  EXPECT_EQ(scene.port.Only("line").size(), 3u + 9u + 12u);
}

// The marks stay in the pane: the window thread reads the objects' flag words
// while a draw runs, so the draw never writes them.
TEST(ViewDrawPanePassesTest, EditedPassMarksDrawsInTwoPassesAndClears) {
  TreeScene scene;
  Probe* extrude = scene.Add("extrude", nullptr, OBJECT_EXTRUDE_NURBS);
  Probe* spline = scene.Add("spline", extrude, OBJECT_SPLINE);
  Probe* inner = scene.Add("inner", spline);
  Probe* other = scene.Add("other");
  scene.document.SetActiveObject(spline);
  const std::vector<Probe*> all{extrude, spline, inner, other};
  std::vector<int32_t> flags;
  // The flags are noted before marking, to be compared after both draws and the clearing.
  for (Probe* o : all) flags.push_back(o->GetFlags());
  scene.pane.MarkEditedObjects();
  // The extrude is not active itself; it is marked because it is the generator of the active
  // spline.
  EXPECT_TRUE(scene.pane.IsMarked(extrude));
  EXPECT_FALSE(scene.pane.IsMarked(other));

  scene.pane.DrawStaticObjects(nullptr);
  EXPECT_EQ(gDrawn, (std::vector<std::string>{"other 2"}));
  gDrawn.clear();
  ASSERT_EQ(scene.pane.DrawEditedObjects(), 1);
  // The extrude is marked but not highlighted and comes in pass 1. The spline is active and inner
  // inherits its highlight, so both follow in pass 2.
  EXPECT_EQ(gDrawn, (std::vector<std::string>{"extrude 2", "spline 2", "inner 2"}));

  scene.pane.ClearEditedMarks();
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i]->GetFlags(), flags[i]) << all[i]->GetName();
    EXPECT_FALSE(scene.pane.IsMarked(all[i])) << all[i]->GetName();
  }
  // Unmarked, the static pass draws every object again.
  gDrawn.clear();
  scene.pane.DrawStaticObjects(nullptr);
  // All four probes are drawn, the active spline included, because pass 0 looks at the marks and
  // not at the selection.
  EXPECT_EQ(gDrawn.size(), all.size());
}

TEST(ViewDrawPanePassesTest, BreakFailureAndThrottledRefresh) {
  TreeScene scene;
  // New objects go to the front of the list.
  scene.Add("second");
  Probe* first = scene.Add("first");
  BreakThread thread;
  CountingArea area;
  ViewDrawPane::SetTickSource(&FakeTicks);
  gNow = 5000;
  // The scene's own Init passed neither a window nor a thread, so the pane is set up again with
  // both. The clock is already fixed at 5000 by then.
  scene.pane.Init(&scene.document, &area, &scene.port, nullptr, &thread, 0, 1, 0);

  thread.stop = 1;
  // A break ends the walk before the first object but still returns 1, unlike the failure tested
  // next.
  EXPECT_EQ(scene.pane.DrawStaticObjects(nullptr), 1);
  EXPECT_TRUE(gDrawn.empty());
  thread.stop = 0;

  first->result = 0;
  EXPECT_EQ(scene.pane.DrawStaticObjects(nullptr), 0);
  // The failure stops the walk at once, so "second" is never asked to draw.
  EXPECT_EQ(gDrawn, (std::vector<std::string>{"first 2"}));
  first->result = 1;

  // At most one refresh per second, through the wrap of the tick count.
  const struct {
    uint32_t now;
    int32_t redraws;
  } steps[] = {{5999, 0}, {6001, 1}, {6500, 1}, {7002, 2}, {0x7002u + 0xFFFFF000u, 3}};
  for (const auto& step : steps) {
    gNow = step.now;
    scene.pane.DrawStaticObjects(nullptr);
    EXPECT_EQ(area.redraws, step.redraws) << step.now;
  }
  // OpenGL drawing shows every frame itself: no refreshes.
  SetEditorSwitch(SWITCH_OPENGL, 1);
  // Five seconds would be enough for a refresh, so the unchanged count can only come from the
  // switch.
  gNow += 5000;
  scene.pane.DrawStaticObjects(nullptr);
  SetEditorSwitch(SWITCH_OPENGL, 0);
  EXPECT_EQ(area.redraws, 3);
  // The tick source and the switch outlive this pane, so both are put back for the tests that
  // follow.
  ViewDrawPane::SetTickSource(nullptr);
}

TEST(ViewDrawPanePassesTest, AnActiveDeformerMarksItsParentAndBoneSiblings) {
  TreeScene scene;
  Probe* other = scene.Add("other");
  Probe* parent = scene.Add("parent");
  Probe* bone = scene.Add("bone", parent, OBJECT_BONE);
  Probe* below = scene.Add("below", bone);
  // The bone beside the FFD is what makes the list spread, as the probes report no hierarchy
  // effect of their own. All of the parent's children are then marked with their subtrees, which
  // brings in below.
  Probe* ffd = scene.Add("ffd", parent, OBJECT_FFD);
  scene.document.SetActiveObject(ffd);
  scene.pane.MarkEditedObjects();
  for (SceneObject* o : {static_cast<SceneObject*>(parent), static_cast<SceneObject*>(bone),
                         static_cast<SceneObject*>(below), static_cast<SceneObject*>(ffd)}) {
    EXPECT_TRUE(scene.pane.IsMarked(o)) << o->GetName();
  }
  // One level up, the list holds only the plain objects parent and other, so the climb stops
  // before marking it.
  EXPECT_FALSE(scene.pane.IsMarked(other));
  scene.pane.ClearEditedMarks();
}

}  // namespace view_draw_pane_passes_test
}  // namespace
}  // namespace vorlan
