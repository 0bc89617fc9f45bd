#pragma once
// Test support of the view tools: a main window whose mouse is a script of
// (dx, dy, buttons, keys) steps, a recorder of what the Coordinates Manager is
// told, and a document with a cube on the Front pane of a 1024 x 768 window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "editor/draw/draw_test_support.h"
#include "editor/draw/view_draw_pane.h"
#include "editor/program_types.h"
#include "editor/tools/coordinates_fields.h"
#include "editor/tools/tool_drag_loop.h"
#include "editor/view/view_pane_set.h"
#include "editor/window/editor_window.h"
#include "platform/bitmaps/display_palette.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/editor_switches.h"
#include "platform/os/event_list.h"
#include "platform/os/thread.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"

namespace vorlan::testing {

// Buttons as bits: 1 left, 2 right.
struct MouseStep {
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t buttons = 1;
  int32_t ctrl = 0;
  int32_t escape = 0;
};

// count steps of (dx, dy) with the buttons held.
inline std::vector<MouseStep> Steps(int32_t count, int32_t dx, int32_t dy, int32_t buttons = 1, int32_t ctrl = 0) {
  return std::vector<MouseStep>(size_t(count), MouseStep{dx, dy, buttons, ctrl, 0});
}

inline std::vector<MouseStep> operator+(std::vector<MouseStep> a, const std::vector<MouseStep>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each step first sets the keys; Escape or the tracked button's release ends the
// phase, otherwise the step's movement is delivered. After the last step every
// button is up.
class ScriptedWindow : public EditorWindow {
 public:
  std::vector<MouseStep> steps;
  size_t next = 0;
  int32_t buttons = 1;
  int32_t ctrl = 0;
  int32_t escape = 0;
  // Held for the whole script.
  int32_t shift = 0;
  int32_t tracked = 0;
  int32_t phases = 0;
  // A release that never comes: every step fails with the button still down,
  // and the window closes in this phase (0: never).
  int32_t stuckUntilPhase = 0;

  bool IsKeyDown(int32_t key) override {
    if (key == 1 || key == 2) return (buttons & key) != 0;
    if (key == VK_CONTROL) return ctrl != 0;
    if (key == VK_SHIFT) return shift != 0;
    if (key == VK_ESCAPE) return escape != 0;
    return false;
  }
  void BeginMouseDrag(int32_t key) override {
    tracked = key;
    ++phases;
  }
  bool MouseDragStep(int32_t* dx, int32_t* dy) override {
    *dx = *dy = 0;
    if (stuckUntilPhase) {
      if (phases >= stuckUntilPhase) Close();
      return false;
    }
    if (next >= steps.size()) {
      buttons = 0;
      return false;
    }
    const MouseStep& step = steps[next++];
    buttons = step.buttons;
    ctrl = step.ctrl;
    escape = step.escape;
    if (escape || !(buttons & tracked)) return false;
    *dx = step.dx;
    *dy = step.dy;
    return true;
  }
  int32_t EndMouseDrag() override {
    const int32_t answer = escape ? VK_ESCAPE : 0;
    escape = 0;
    return answer;
  }
};

// What the drag told the Coordinates Manager, and how each refresh found the
// view-draw job: an edited-only redraw, and whether the limit was overrun.
class RecordingFields : public CoordinatesFields {
 public:
  explicit RecordingFields(EditorWindow* w) : window(w) { previous = SetCoordinatesFields(this); }
  ~RecordingFields() override { SetCoordinatesFields(previous); }
  void Refresh() override {
    editedOnly.push_back(window->drawThread.editedOnly);
    overrun.push_back(window->drawThread.IsOverrun());
  }
  void SetAngleFields(const Vector& angles) override { this->angles.push_back(angles); }

  EditorWindow* window;
  CoordinatesFields* previous = nullptr;
  std::vector<int32_t> editedOnly;
  std::vector<int32_t> overrun;
  std::vector<Vector> angles;
};

inline uint32_t& FakeNow() {
  static uint32_t now = 0;
  return now;
}
// Each look at the clock lets this much time pass.
inline uint32_t& FakeTickStep() {
  static uint32_t step = 0;
  return step;
}
inline uint32_t FakeTicks() { return FakeNow() += FakeTickStep(); }

inline void ExpectNear(const Vector& a, const Vector& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

inline void ExpectNear(const Matrix& a, const Matrix& b, float tolerance = 1e-4f) {
  ExpectNear(a.offset, b.offset, tolerance);
  ExpectNear(a.v1, b.v1, tolerance);
  ExpectNear(a.v2, b.v2, tolerance);
  ExpectNear(a.v3, b.v3, tolerance);
}

inline Matrix LocalOf(const SceneObject* object) {
  Matrix m;
  return object->GetLocalMatrix(m);
}

inline Matrix GlobalOf(const SceneObject* object) {
  Matrix m;
  return object->GetGlobalMatrix(m);
}

inline std::vector<int32_t> PendingEvents() {
  std::vector<int32_t> seen;
  for (int32_t n = 0; n < GetEventList().Count(); ++n) seen.push_back(GetEventList().Pending(n).level);
  return seen;
}

class ToolTest : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 1024;
  static constexpr int32_t kHeight = 768;
  // The middle of the window: inside the Front pane and inside pane 0 of four.
  static constexpr int32_t kX = 700;
  static constexpr int32_t kY = 600;

  static void SetUpTestSuite() {
    RegisterProgramTypes();
    ViewPaneSet::InstallHooks();
    InitDisplay();
    InitThreads();
  }
  void SetUp() override {
    FakeNow() = 0;
    FakeTickStep() = 0;
    ViewDrawPane::SetTickSource(&FakeTicks);
    SetEditorSwitch(SWITCH_TWO_BUFFERS, 1);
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
    cube = MakeCube(100).release();
    ASSERT_NE(cube, nullptr);
    document.InsertObject(cube, nullptr, nullptr, 1);
    document.SetActiveObject(cube);
    Bind();
  }
  void TearDown() override {
    window.StopDrawing();
    window.Close();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ViewDrawPane::SetTickSource(nullptr);
    InitEventList();
  }
  // Lays the panes out for the window, as the last redraw before a press did.
  void Bind() {
    window.RedrawViews(0, 0, 0);
    InitEventList();
  }
  int32_t Drag(const std::vector<MouseStep>& steps, int32_t buttons = 1, int32_t x = kX, int32_t y = kY) {
    window.steps = steps;
    window.next = 0;
    window.phases = 0;
    window.buttons = buttons;
    return RunViewTool(&document, &window, x, y, document.GetToolMode());
  }
  ViewDrawPane& Pane(int32_t index) { return ViewPaneSet::Of(document.GetViewState())->GetPane(index); }
  UndoBuffer* Undo() { return document.GetUndoBuffer(); }
  void SetAction(int32_t action, int32_t world = 0) {
    document.SetEditAction(action);
    document.GetAxisLocks(action)->world = world;
  }

  Document document;
  ScriptedWindow window;
  SceneObject* cube = nullptr;
};

}  // namespace vorlan::testing
