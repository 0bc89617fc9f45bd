// A drag through the program's own main window, pressed with real mouse events,
// checked against an independent model of the world step of a window delta in
// the Front pane.
#include <gtest/gtest.h>

#include <QCursor>
#include <QTimer>
#include <functional>
#include <memory>
#include <cstdio>
#include <sstream>

#include "editor/draw/draw_test_support.h"
#include "editor/main_window_fixture.h"
#include "editor/tools/tool_action.h"
#include "editor/tools/tool_drag_loop.h"
#include "editor/tools/tool_test_support.h"
#include "editor/view/view_pane_set.h"
#include "scene/undo/undo_buffer.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/editor_switches.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace tool_main_window_test {

// The parallel projection and the tool's window-to-world step, from the
// formulas alone: pixels per unit are zoom x width / 1024 (y negated and
// stretched by the pixel shape), the Front view's axes are the world's.
const char* kReference = R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)
zoom, width, height, aspect_x, aspect_y, ox, oy, oz, dx, dy = map(float, sys.stdin.read().split())
sx = zoom * width / 1024.0
sy = -(aspect_x / aspect_y) * sx
camera = np.array([[1.0, 0, 0, ox], [0, 1.0, 0, oy], [0, 0, 1.0, oz], [0, 0, 0, 1.0]])
def screen_to_world(wx, wy, z):
    c = np.array([(wx - width / 2) / sx, (wy - height / 2) / sy, z, 1.0])
    return (camera @ c)[:3]
step = screen_to_world(dx, dy, 0.0) - screen_to_world(0.0, 0.0, 0.0)
print("%.6f %.6f %.6f" % tuple(step))
)";

class ToolMainWindowTest : public MainWindowRun {};

constexpr int32_t kStep = 10;
constexpr int32_t kSteps = 5;

// Presses the left button at press in the window's client and moves the pointer
// kSteps times by step pixels to the right before releasing it. The press itself
// runs the drag, through the window's mouse handling; with tablet behaviour the
// drag's start point follows the pointer.
void DragPointer(EditorWindow* window, QPoint press, int32_t step) {
  const int32_t tablet = GetEditorSwitch(SWITCH_TABLET);
  SetEditorSwitch(SWITCH_TABLET, 1);
  QWidget* client = ClientOf(*window);
  const QPoint start = client->mapToGlobal(press);
  QCursor::setPos(start);
  // Each step starts the next one's timer, so a loaded machine cannot run two
  // steps in one turn of the drag loop: the loop sees every position, and the
  // last one before the release.
  auto next = std::make_shared<std::function<void(int32_t)>>();
  *next = [next, client, press, start, step](int32_t i) {
    if (i <= kSteps) QCursor::setPos(start + QPoint(step * i, 0));
    if (i == kSteps + 2) {
      SendMouse(client, QEvent::MouseButtonRelease, press + QPoint(step * kSteps, 0));
      return;
    }
    QTimer::singleShot(20, [next, i] { (*next)(i + 1); });
  };
  QTimer::singleShot(20, [next] { (*next)(1); });
  SendMouse(client, QEvent::MouseButtonPress, press);
  // The chain ends with the drag.
  *next = [](int32_t) {};
  SetEditorSwitch(SWITCH_TABLET, tablet);
}

TEST_F(ToolMainWindowTest, ADragOnTheMainWindowMovesTheCubeAsTheFormulasPredict) {
  constexpr float kZoom = 1.7f;
  int32_t answer = -1;
  int32_t portWidth = 0, portHeight = 0;
  Vector moved;
  Run("", [&] {
    EditorWindow* window = MainWindow();
    Document* document = ActiveDocument();
    ASSERT_TRUE(window && document);
    SceneObject* cube = testing::MakeCube(100).release();
    ASSERT_NE(cube, nullptr);
    document->InsertObject(cube, nullptr, nullptr, 1);
    document->SetActiveObject(cube);
    cube->SetRotation(0.3f, -0.2f, 0.6f);
    cube->SetPosition(15, 25, -35);
    EditorViewState* state = document->GetViewState();
    state->paneLayout = 0;
    state->SetZoom(kZoom);
    state->SetViewOffset(30, -20, 5);
    document->SetToolMode(TOOL_MODE_OBJECT);
    document->SetEditAction(0);
    window->RedrawViews(0, 0, 0);
    Bitmap* port = nullptr;
    window->GetFront(&port, 0);
    ASSERT_NE(port, nullptr);
    portWidth = port->width;
    portHeight = port->height;
    const Vector before = cube->GetPosition();

    DragPointer(window, QPoint(window->Width() / 2 + 17, window->Height() / 2 - 9), kStep);
    answer = document->GetUndoBuffer()->CanUndo() && document->GetActiveObject() == cube ? 1 : 0;
    VectorSub(moved, cube->GetPosition(), before);
  });
  EXPECT_EQ(answer, 1);

  std::ostringstream input;
  input << kZoom << " " << portWidth << " " << portHeight << " 1 1 30 -20 5 " << kStep * kSteps << " 0";
  const test::PythonResult reference = test::RunPythonScript(kReference, input.str());
  ASSERT_TRUE(reference.ran) << reference.problem;
  Vector expected;
  ASSERT_EQ(std::sscanf(reference.output.c_str(), "%f %f %f", &expected.x, &expected.y, &expected.z), 3);
  EXPECT_GT(expected.x, 1.0f);
  testing::ExpectNear(moved, expected, 1e-3f);
}

// Pressed with real mouse events in the camera pane of the program's main
// window, the Scale action lengthens the lens by a tenth over 200 pixels.
TEST_F(ToolMainWindowTest, AScaleDragInTheCameraPaneLengthensTheLens) {
  constexpr int32_t kLensStep = 40;
  float focal = 0.0f;
  int32_t undoKind = -1;
  Run("", [&] {
    EditorWindow* window = MainWindow();
    Document* document = ActiveDocument();
    ASSERT_TRUE(window && document);
    document->GetViewState()->paneLayout = ViewPaneSet::kCameraPane;
    SceneObject* camera = document->GetActiveCamera();
    ASSERT_NE(camera, nullptr);
    SetCameraFocalLength(camera, 50);
    document->SetToolMode(TOOL_MODE_CAMERA);
    document->SetEditAction(EDIT_SCALE);
    window->RedrawViews(0, 0, 0);

    DragPointer(window, QPoint(window->Width() / 2 - 100, window->Height() / 2), kLensStep);
    focal = GetCameraFocalLength(camera);
    UndoEntry* entry = document->GetUndoBuffer()->GetLastEntry();
    undoKind = entry ? entry->kind : -1;
  });
  EXPECT_NEAR(focal, 55.0f, 0.01f);
  EXPECT_EQ(undoKind, kUndoView);
}

}  // namespace tool_main_window_test
}  // namespace
}  // namespace vorlan
