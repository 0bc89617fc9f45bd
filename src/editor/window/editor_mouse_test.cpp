// Presses and double clicks in the panes, through the main window's hooks with
// a scripted mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/tools/tool_action.h"
#include "editor/tools/tool_test_support.h"
#include "editor/view/pick_history.h"
#include "geometry/polygon/name_dialog_hook.h"
#include "geometry/polygon/point_dialog_hook.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "managers/browser/catalog_entry.h"
#include "geometry/spline/spline_eval.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/documents/editor_view_state.h"
#include "scene/element_factories.h"
#include "scene/index_selection.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag.h"
#include "scene/undo/undo_buffer.h"
#include "animation/psr_tracks.h"

namespace vorlan {
namespace {
namespace editor_mouse_test {

using testing::PendingEvents;

// Logs what the mouse handling asks of it; each call answers its set value.
class RecordingObject : public PolygonObject {
 public:
  std::vector<std::string>* log = nullptr;
  int32_t takesMouseDown = 0, takesRect = 0, takesDoubleClick = 1;

  int32_t MouseDown(ViewDraw*, int32_t x, int32_t y, int32_t qualifier, int32_t*) override {
    Add("MouseDown " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(qualifier));
    return takesMouseDown;
  }
  int32_t SelectRect(ViewDraw*, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t, int32_t mode) override {
    Add("SelectRect " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
        std::to_string(y2) + " mode " + std::to_string(mode));
    return takesRect;
  }
  void AddElementAt(ViewDraw*, int32_t x, int32_t y, int32_t*, int32_t) override {
    Add("AddElementAt " + std::to_string(x) + " " + std::to_string(y));
  }
  int32_t DoubleClick(DialogWindow*, ViewDraw*, int32_t, int32_t, int32_t) override {
    Add("DoubleClick");
    return takesDoubleClick;
  }

 private:
  void Add(const std::string& s) {
    if (log) log->push_back(s);
  }
};

// The scripted mouse with a scripted rubber band.
class MouseWindow : public testing::ScriptedWindow {
 public:
  int32_t bandX = 0, bandY = 0, bandWidth = 0, bandHeight = 0, bandButton = 1, bandKey = -1;
  bool DragRectangle(int32_t* x, int32_t* y, int32_t* width, int32_t* height, int32_t* button, int32_t key, int32_t,
                     int32_t) override {
    bandKey = key;
    *x = bandX;
    *y = bandY;
    *width = bandWidth;
    *height = bandHeight;
    *button = bandButton;
    buttons = 0;
    return bandButton && (bandWidth || bandHeight);
  }
};

class EditorMouseTest : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 1024;
  static constexpr int32_t kHeight = 768;

  static void SetUpTestSuite() {
    RegisterProgramTypes();
    ViewPaneSet::InstallHooks();
    InitDisplay();
    InitThreads();
  }
  void SetUp() override {
    PickHistory::Clear();
    InitEventList();
    ASSERT_EQ(document.CreateDefaultCamera(), 1);
    document.GetViewState()->paneLayout = 0;
    document.SetToolMode(TOOL_MODE_OBJECT);
    ASSERT_NE(window.Open(), nullptr);
    QWidget* widget = window.GetHwnd();
    widget->setMinimumSize(1, 1);
    widget->resize(widget->width() + kWidth - window.Width(), widget->height() + kHeight - window.Height());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    window.SetActiveDocument(&document);
    other = testing::MakeCube(50).release();
    other->SetPosition(200, 0, 0);
    document.InsertObject(other, nullptr, nullptr, 1);
    NewActive();
    window.RedrawViews(0, 0, 0);
    InitEventList();
  }
  void TearDown() override {
    window.StopDrawing();
    window.Close();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    InitEventList();
  }
  // A recording object at (-200, 0, 0) becomes active. Undo replaces an object
  // by a copy of its type's own, so a step taken back leaves a plain one.
  void NewActive() {
    active = new (1) RecordingObject();
    active->log = &log;
    active->SetPosition(-200, 0, 0);
    document.InsertObject(active, nullptr, nullptr, 1);
    document.SetActiveObject(active);
  }
  // Where a world point shows in the Front pane.
  void At(const Vector& world, int32_t* x, int32_t* y) {
    Vector s;
    ViewPaneSet::Of(document.GetViewState())->GetPane(0).WorldToScreen(&s, world.x, world.y, world.z);
    *x = int32_t(s.x + 0.5f);
    *y = int32_t(s.y + 0.5f);
  }
  // A press at a world point; buttons held at the press (the scripted mouse
  // releases them at its first step), Ctrl and Shift as given.
  void Press(const Vector& world, int32_t buttons, int32_t ctrl = 0) {
    int32_t x, y;
    At(world, &x, &y);
    window.steps.clear();
    window.next = 0;
    window.buttons = buttons;
    window.ctrl = ctrl;
    InitEventList();
    window.OnMouseDown(x, y, 1);
    window.ctrl = 0;
  }
  void DoubleClick(const Vector& world) {
    int32_t x, y;
    At(world, &x, &y);
    window.buttons = 0;
    InitEventList();
    window.OnDoubleClick(x, y);
  }
  int32_t LastUndoKind() {
    UndoEntry* entry = document.GetUndoBuffer()->GetLastEntry();
    return document.GetUndoBuffer()->CanUndo() && entry ? entry->kind : 0;
  }

  Document document;
  MouseWindow window;
  RecordingObject* active = nullptr;
  SceneObject* other = nullptr;
  std::vector<std::string> log;
  const Vector onActive{-200, 0, 0};
  const Vector onOther{200, 0, 0};
  const Vector onNothing{0, 300, 0};
};

TEST_F(EditorMouseTest, ASelectionClickAsksTheActiveObjectFirstAndPicksOnlyWhenNothingTookIt) {
  document.SetEditAction(EDIT_SELECTION);
  int32_t ox, oy;
  At(onOther, &ox, &oy);
  const std::string press = std::to_string(ox) + " " + std::to_string(oy);
  struct Case {
    const char* what;
    int32_t takesMouseDown, takesRect;
    std::vector<std::string> calls;
    std::vector<int32_t> events;
    bool picked;
  } cases[] = {
      {"mouse-down takes it", 1, 0, {"MouseDown " + press + " 0"}, {ACTIVE_OBJECT_CHANGED}, false},
      {"the rectangle takes it", 0, 1, {"MouseDown " + press + " 0", "SelectRect " + press + " " + press + " mode 1"},
       {ACTIVE_OBJECT_CHANGED}, false},
      {"nothing takes it", 0, 0, {"MouseDown " + press + " 0", "SelectRect " + press + " " + press + " mode 1"},
       {NEW_ACTIVE_OBJECT}, true},
  };
  for (const Case& c : cases) {
    document.SetActiveObject(active);
    PickHistory::Clear();
    log.clear();
    active->takesMouseDown = c.takesMouseDown;
    active->takesRect = c.takesRect;
    Press(onOther, 0);
    EXPECT_EQ(log, c.calls) << c.what;
    EXPECT_EQ(PendingEvents(), c.events) << c.what;
    EXPECT_EQ(document.GetActiveObject(), c.picked ? other : active) << c.what;
  }

  // In an element mode a held button drags a rectangle, which goes to the object
  // ordered and clamped without a mouse-down; Escape ends the click.
  document.SetActiveObject(active);
  document.SetToolMode(TOOL_MODE_POINTS);
  active->takesRect = 1;
  log.clear();
  window.bandX = 300;
  window.bandY = 200;
  window.bandWidth = -100;
  window.bandHeight = -50;
  Press(onNothing, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"SelectRect 200 150 300 200 mode 5"}));
  EXPECT_EQ(window.bandKey, 0);
  log.clear();
  window.bandButton = 0;
  Press(onNothing, 1);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(PendingEvents().empty());
}

TEST_F(EditorMouseTest, MagnifyZoomsARectangleWithOneViewStepAndIgnoresAnEarlyRelease) {
  document.SetEditAction(EDIT_MAGNIFY);
  EditorViewState* state = document.GetViewState();
  const float zoom = state->GetZoom();
  Press(onNothing, 0);
  EXPECT_FALSE(document.GetUndoBuffer()->CanUndo());
  EXPECT_TRUE(PendingEvents().empty());

  window.bandX = 400;
  window.bandY = 300;
  window.bandWidth = 100;
  window.bandHeight = 80;
  window.bandButton = 0;  // Escape
  Press(onNothing, 1);
  EXPECT_FALSE(document.GetUndoBuffer()->CanUndo());
  EXPECT_EQ(state->GetZoom(), zoom);

  window.bandButton = 1;
  Press(onNothing, 1);
  EXPECT_EQ(window.bandKey, VK_CONTROL) << "the cursor tells Ctrl";
  EXPECT_EQ(LastUndoKind(), kUndoView);
  EXPECT_EQ(PendingEvents(), std::vector<int32_t>{DOCUMENT_CHANGED});
  EXPECT_GT(state->GetZoom(), zoom * 5);
  document.GetUndoBuffer()->Undo();
  EXPECT_EQ(state->GetZoom(), zoom);
  EXPECT_TRUE(log.empty());
}

TEST_F(EditorMouseTest, CtrlClickInThePointsModeAddsAnElementInsteadOfPicking) {
  document.SetToolMode(TOOL_MODE_POINTS);
  document.SetEditAction(EDIT_MOVE);
  int32_t ox, oy;
  At(onOther, &ox, &oy);
  const Stamp stamp = active->GetStamp();
  Press(onOther, 1, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"AddElementAt " + std::to_string(ox) + " " + std::to_string(oy)}));
  EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_FULL);
  EXPECT_EQ(PendingEvents(), std::vector<int32_t>{ACTIVE_OBJECT_CHANGED});
  // The points tool's unmoved press gave its step back: its copy of the object
  // stands in the object's place.
  EXPECT_TRUE(StampEqual(document.GetActiveObject()->GetStamp(), stamp));
}

TEST_F(EditorMouseTest, APressThatDragsNothingPicksInObjectModesOnly) {
  document.SetEditAction(EDIT_MOVE);
  struct Case {
    int32_t mode;
    bool picks;
  } cases[] = {{TOOL_MODE_OBJECT, true}, {TOOL_MODE_MODEL, true},   {TOOL_MODE_CAMERA, true},
               {TOOL_MODE_POINTS, false}, {TOOL_MODE_MAGNET, false}, {TOOL_MODE_QUADRANGLES, false}};
  for (const Case& c : cases) {
    document.SetToolMode(c.mode);
    NewActive();
    PickHistory::Clear();
    while (document.GetUndoBuffer()->CanUndo()) document.GetUndoBuffer()->DiscardLast();
    log.clear();
    // An element tool's unmoved press puts its copy of the object back.
    const Stamp kept = (c.picks ? other : active)->GetStamp();
    Press(onOther, 1);
    EXPECT_TRUE(StampEqual(document.GetActiveObject()->GetStamp(), kept)) << c.mode;
    EXPECT_EQ(PendingEvents(), c.picks ? std::vector<int32_t>{NEW_ACTIVE_OBJECT} : std::vector<int32_t>{})
        << c.mode;
    // The tool's own step went back: only the change of the active object stays.
    EXPECT_EQ(LastUndoKind(), c.picks ? UNDO_OBJECT_ACTIVE : 0) << c.mode;
    if (c.picks) document.GetUndoBuffer()->DiscardLast();
    EXPECT_FALSE(document.GetUndoBuffer()->CanUndo()) << c.mode;
    EXPECT_EQ(log.size(), 1u) << c.mode << ": the active object is asked first";
  }
  // Off every pane nothing at all happens.
  document.GetViewState()->paneLayout = ViewPaneSet::kFourPanes;
  window.RedrawViews(0, 0, 0);
  log.clear();
  InitEventList();
  int32_t gap = 0;
  while (gap < kWidth && ViewPaneSet::Of(document.GetViewState())->GetPaneAt(gap, kHeight / 4) >= 0) ++gap;
  ASSERT_LT(gap, kWidth);
  window.buttons = 1;
  window.OnMouseDown(gap, kHeight / 4, 1);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(PendingEvents().empty());
}

TEST_F(EditorMouseTest, ADragWithTheObjectToolMovesTheActiveObjectWithoutPicking) {
  document.SetToolMode(TOOL_MODE_OBJECT);
  document.SetEditAction(EDIT_MOVE);
  int32_t x, y;
  At(onOther, &x, &y);
  window.steps = testing::Steps(4, -10, 0);
  window.next = 0;
  window.buttons = 1;
  window.OnMouseDown(x, y, 1);
  EXPECT_EQ(document.GetActiveObject(), active);
  EXPECT_GT(active->GetPosition().x, -200.0f + 30.0f);
  EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_DATA);
}

// The key dialog of the test: counts its runs and gives its answer.
struct KeyDialog {
  static int32_t Run(Document*, DialogWindow*, Vector* value, Vector*, Vector*, int32_t) {
    ++calls;
    if (answer) value->x = 5.0f;
    return answer;
  }
  static inline int32_t calls = 0;
  static inline int32_t answer = 1;
};

TEST_F(EditorMouseTest, ADoubleClickEditsTheActiveObjectAPathKeyOrPicksAnother) {
  DoubleClick(onNothing);
  EXPECT_EQ(log, std::vector<std::string>{"DoubleClick"});
  EXPECT_EQ(PendingEvents(), std::vector<int32_t>{ACTIVE_OBJECT_CHANGED});

  log.clear();
  DoubleClick(onOther);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(document.GetActiveObject(), other);
  EXPECT_EQ(PendingEvents(), std::vector<int32_t>{NEW_ACTIVE_OBJECT});

  // A position key of the active object's path in the Object mode.
  document.SetActiveObject(active);
  Track* track = AllocTrack(TRACK_POSITION);
  ASSERT_NE(track, nullptr);
  active->InsertTrack(track, 0);
  Sequence* sequence = AllocSequence(track);
  Time end;
  sequence->SetEnd(end.SetSeconds(10));
  ASSERT_EQ(track->InsertSequence(sequence), 1);
  Key* key = AllocKey(track);
  PSRKeyData::Of(key)->value = Vector(0, -200, 0);
  ASSERT_EQ(sequence->InsertKey(key), 1);
  const ValuesTangentsDialog before = SetValuesTangentsDialog(&KeyDialog::Run);
  KeyDialog::calls = 0;
  log.clear();
  // Cancel: no step, the redo list kept.
  UndoBuffer* undo = document.GetUndoBuffer();
  undo->SetDepth(undo->GetDepth());  // empties both lists
  undo->AddUndo(UNDO_OBJECT_DATA, other);
  undo->Undo();
  KeyDialog::answer = 0;
  DoubleClick(Vector(0, -200, 0));
  EXPECT_EQ(KeyDialog::calls, 1);
  EXPECT_FALSE(undo->CanUndo());
  EXPECT_TRUE(undo->CanRedo());
  EXPECT_EQ(PSRKeyData::Of(key)->value.x, 0.0f);
  // OK: one key step.
  KeyDialog::answer = 1;
  DoubleClick(Vector(0, -200, 0));
  EXPECT_EQ(KeyDialog::calls, 2);
  EXPECT_EQ(PSRKeyData::Of(key)->value.x, 5.0f);
  EXPECT_EQ(LastUndoKind(), UNDO_KEY_DATA);
  EXPECT_TRUE(log.empty());
  ASSERT_EQ(GetEventList().Count(), 1);
  EXPECT_EQ(GetEventList().Pending(0).level, REDRAW_ALL);
  EXPECT_EQ(GetEventList().Pending(0).p1, 2);
  // Not in the Model mode, which has no path to edit there.
  document.SetToolMode(TOOL_MODE_MODEL);
  DoubleClick(Vector(0, -200, 0));
  EXPECT_EQ(KeyDialog::calls, 2);
  SetValuesTangentsDialog(before);

  // In an element mode the object takes the double click, unless magnifying.
  log.clear();
  document.SetToolMode(TOOL_MODE_EDGES);
  DoubleClick(onOther);
  EXPECT_EQ(log, std::vector<std::string>{"DoubleClick"});
  EXPECT_EQ(document.GetActiveObject(), active);
  document.SetEditAction(EDIT_MAGNIFY);
  log.clear();
  DoubleClick(onOther);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(PendingEvents().empty());
}

// Materials and Browser entries land on the object under the pointer, through
// the one material assignment, with the Shift state skipping the tag dialog.
TEST_F(EditorMouseTest, MaterialsAndPicturesDropOnTheObjectUnderThePointer) {
  other->SetName("Other");
  int32_t ox, oy, nx, ny;
  At(onOther, &ox, &oy);
  At(onNothing, &nx, &ny);
  Material* wood = AllocMaterial(MATERIAL_STANDARD);
  ASSERT_NE(wood, nullptr);
  wood->InitNew();
  document.InsertMaterial(wood, nullptr, 1);
  CatalogEntry picture, unreadable;
  picture.SetPath("/no/such/folder/grain.bmp", 0, nullptr);
  picture.kind = CATALOG_KIND_PICTURE;
  unreadable.SetPath("/no/such/folder/stone.vlx", 0, nullptr);
  unreadable.kind = CATALOG_KIND_MATERIAL;
  struct Case {
    int32_t type;
    void* data;
    int32_t done, event;
  } cases[] = {{DRAG_MATERIAL, wood, 1, DOCUMENT_CHANGED},
               {DRAG_PICTURE_FILE, &picture, 1, ACTIVE_OBJECT_CHANGED},
               {DRAG_MATERIAL_FILE, &unreadable, 0, 0}};
  window.shift = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(window.DropQuery(ox, oy, c.type, c.data), 105);
    EXPECT_EQ(window.DropQuery(nx, ny, c.type, c.data), 0);
    // Over empty space, or without data, nothing.
    InitEventList();
    EXPECT_EQ(window.Drop(nx, ny, c.type, c.data), 0);
    EXPECT_EQ(window.Drop(ox, oy, c.type, nullptr), 0);
    EXPECT_TRUE(PendingEvents().empty());
    // A drop edits the scene: the draw under way ends first.
    window.RedrawViews(1, 0, 0);
    EXPECT_EQ(window.Drop(ox, oy, c.type, c.data), c.done);
    EXPECT_FALSE(window.drawThread.IsRunning());
    EXPECT_EQ(PendingEvents(), c.event ? std::vector<int32_t>{c.event} : std::vector<int32_t>{});
  }
  EXPECT_EQ(window.DropQuery(ox, oy, DRAG_OBJECT, wood), 0);
  window.shift = 0;
  // The material's tag, then the picture's first; nothing on the active object.
  auto* first = static_cast<TextureTag*>(other->GetTag(TAG_TEXTURE, 0));
  auto* second = static_cast<TextureTag*>(other->GetTag(TAG_TEXTURE, 1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->data.material, wood);
  EXPECT_NE(first->data.material, wood);
  EXPECT_EQ(active->GetTag(TAG_TEXTURE), nullptr);
}

}  // namespace editor_mouse_test
}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {
namespace editor_mouse_test {

// A refused Name dialog.
int32_t NoName(Document*, DialogWindow*, char*) { return 0; }

TEST_F(EditorMouseTest, ClicksFarOffAndOnEmptyDocumentsCrashNothing) {
  // A Points press the tool gives back leaves a plain copy of the recording
  // object, whose double click would ask for a name.
  const NameDialogHook oldName = SetNameDialogHook(&NoName);
  Document empty;
  ASSERT_EQ(empty.CreateDefaultCamera(), 1);
  for (Document* shown : {&document, &empty}) {
    window.SetActiveDocument(shown);
    for (int32_t layout : {0, ViewPaneSet::kFourPanes}) {
      shown->GetViewState()->paneLayout = layout;
      for (int32_t action = EDIT_MOVE; action <= EDIT_MAGNIFY; ++action) {
        shown->SetEditAction(action);
        for (int32_t mode : {TOOL_MODE_OBJECT, TOOL_MODE_POINTS, TOOL_MODE_ANIMATION_PATH}) {
          shown->SetToolMode(mode);
          for (int32_t at : {-1, 100000}) {
            window.buttons = 0;
            window.OnMouseDown(at, at, 1);
            window.OnMouseDown(at, 10, 2);
            window.OnDoubleClick(at, at);
          }
        }
      }
    }
  }
  window.SetActiveDocument(&document);
  SetNameDialogHook(oldName);
}

Vector splineDialogPoint(0, 0, 0);
// The dialog's loop delivers events, which may ask the window for a draw.
EditorWindow* askDrawIn = nullptr;
int32_t drewInDialog = -1;
int32_t SplinePointDialog(Document*, DialogWindow*, Vector* point) {
  if (askDrawIn) {
    askDrawIn->RedrawViews(1, 0, 0);
    drewInDialog = askDrawIn->drawThread.IsRunning() || askDrawIn->drawThread.document ? 1 : 0;
  }
  *point = splineDialogPoint;
  return 1;
}

TEST_F(EditorMouseTest, SplinePointsArePickedAddedAndEditedInThePanes) {
  SplineObject* spline = CreateSplineObject("S", 0);
  ASSERT_NE(spline, nullptr);
  for (float x : {-50.0f, 0.0f, 50.0f}) ASSERT_EQ(AddSplinePoint(spline, -1, x, 0, 0), 1);
  spline->SetPosition(0, 100, 0);
  spline->Update();
  document.InsertObject(spline, nullptr, nullptr, 1);
  document.SetActiveObject(spline);
  ElementSelections* s = spline->GetElementSelections();
  ASSERT_NE(s, nullptr);
  document.SetToolMode(TOOL_MODE_POINTS);

  // A selection click picks the point under it alone.
  document.SetEditAction(EDIT_SELECTION);
  Press({0, 100, 0}, 0);
  EXPECT_EQ(s->points.GetCount(), 1);
  EXPECT_TRUE(s->points.IsSelected(1));
  EXPECT_EQ(PendingEvents(), std::vector<int32_t>{ACTIVE_OBJECT_CHANGED});

  // Ctrl on the curve between points 1 and 2 inserts point 2 there.
  document.SetEditAction(EDIT_MOVE);
  Press({25, 100, 0}, 1, 1);
  // The points tool's unmoved press put its copy of the spline back.
  spline = static_cast<SplineObject*>(document.GetActiveObject());
  s = spline->GetElementSelections();
  ASSERT_EQ(spline->GetPointCount(), 4);
  EXPECT_NEAR(spline->GetPoints()[2].x, 25.0f, 1.0f);
  EXPECT_TRUE(s->points.IsSelected(2));
  EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_FULL);

  // A double click on the selected point edits it through the Point dialog; a
  // draw asked for meanwhile starts only once the point is changed.
  const PointDialogHook old = SetPointDialogHook(&SplinePointDialog);
  splineDialogPoint = Vector(30, 5, 0);
  window.StopDrawing();
  window.drawThread.document = nullptr;
  askDrawIn = &window;
  DoubleClick({spline->GetPoints()[2].x, 100, 0});
  askDrawIn = nullptr;
  SetPointDialogHook(old);
  EXPECT_EQ(drewInDialog, 0);
  EXPECT_EQ(window.drawThread.document, &document);
  window.StopDrawing();
  EXPECT_EQ(spline->GetPoints()[2].y, 5.0f);
  EXPECT_EQ(document.GetActiveObject(), spline);
}

// Every spline type drawn point by point in the Points mode, as a new user does
// (Empty Spline, then Ctrl+clicks): the scene saved, opened and saved again is
// the same file. The active spline's selection tags stand among its other tags.
TEST_F(EditorMouseTest, SplinesDrawnWithCtrlClicksSaveOpenAndSaveTheSameBytes) {
  document.SetToolMode(TOOL_MODE_POINTS);
  document.SetEditAction(EDIT_MOVE);
  const Vector clicks[] = {{-130, 40, 0}, {-20, 170, 0}, {90, -60, 0}, {170, 90, 0}};
  for (const int32_t type : {SPL_LINEAR, SPL_CUBIC, SPL_AKIMA, SPL_BSPLINE, SPL_HERMITE}) {
    for (const int32_t closed : {0, 1}) {
      for (const int32_t count : {3, 4}) {
        SCOPED_TRACE("type " + std::to_string(type) + (closed ? " closed, " : " open, ") + std::to_string(count) +
                     " clicks");
        // What Empty Spline makes with the type chosen in its dialog.
        SplineObject* spline = CreateSplineObject("Drawn", 0);
        ASSERT_NE(spline, nullptr);
        SplineData data;
        data.type = type;
        data.closed = closed;
        ASSERT_EQ(SetSplineData(spline, data), 1);
        ASSERT_EQ(InsertCreatedObject(&document, spline, 0), 1);
        for (int32_t i = 0; i < count; ++i) Press(clicks[i], 1, 1);
        SceneObject* drawn = document.GetActiveObject();
        ASSERT_EQ(drawn->GetPointCount(), count);
        ASSERT_NE(drawn->GetTag(TAG_POINT_SELECTION), nullptr);
        EXPECT_EQ(testing::SaveOpenSaveDifference(&document), "");
        document.SetActiveObject(nullptr);
        drawn->Unlink();
        drawn->Delete(1);
      }
    }
  }
}

}  // namespace editor_mouse_test
}  // namespace
}  // namespace vorlan
