// Clicks on the program's own main window with real mouse events: picking
// checked against an independent model of the Front pane's projection, and the
// pane a view command asks for in the four-pane layout.
#include <gtest/gtest.h>

#include <QCursor>
#include <QTimer>
#include <cstdio>
#include <sstream>
#include <vector>

#include "editor/draw/draw_test_support.h"
#include "editor/main_window_fixture.h"
#include "editor/tools/tool_action.h"
#include "editor/tools/tool_drag_loop.h"
#include "editor/view/view_pane_set.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/editor_switches.h"
#include "platform/os/mouse_cursor.h"
#include "python_script.h"
#include "resources/command_ids.h"
#include "scene/documents/editor_view_state.h"
#include "scene/element_factories.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace editor_mouse_main_window_test {

// Where world points show in the Front pane, from the formulas alone: pixels
// per unit are zoom x width / 1024 (y negated and stretched by the pixel
// shape), the pane's centre shows the view offset.
const char* kProjection = R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)
values = list(map(float, sys.stdin.read().split()))
zoom, width, height, ox, oy, oz = values[:6]
points = np.array(values[6:]).reshape(-1, 3)
sx = zoom * width / 1024.0
sy = -sx
centre = np.array([width / 2, height / 2])
for p in points:
    s = centre + (p[:2] - np.array([ox, oy])) * np.array([sx, sy])
    print("%d %d" % tuple(np.round(s).astype(int)))
)";

class EditorMouseMainWindowTest : public MainWindowRun {
 protected:
  // A press and its release at the same point, each from the main loop as the
  // desktop would deliver them.
  static void Click(EditorWindow* window, QPoint at) {
    QWidget* client = ClientOf(*window);
    QCursor::setPos(client->mapToGlobal(at));
    bool released = false;
    QTimer::singleShot(0, [client, at] { SendMouse(client, QEvent::MouseButtonPress, at); });
    QTimer::singleShot(30, [client, at, &released] {
      SendMouse(client, QEvent::MouseButtonRelease, at);
      released = true;
    });
    while (!released && !QuitFlag) MainLoopStep();
  }
};

TEST_F(EditorMouseMainWindowTest, ClicksOnOverlappingObjectsCycleThroughThem) {
  constexpr float kZoom = 1.7f;
  // Three objects without geometry whose origins lie within two pixels of each
  // other, and one elsewhere: only the five-pixel rule finds them.
  const Vector places[] = {{100, 50, 0}, {101.2f, 50.8f, 30}, {99, 49, -20}, {160, 50, 0}};
  std::vector<int32_t> order;
  int32_t width = 0, height = 0;
  std::vector<QPoint> clicks;
  Run("", [&] {
    EditorWindow* window = MainWindow();
    Document* document = ActiveDocument();
    ASSERT_TRUE(window && document);
    std::vector<SceneObject*> objects;
    for (const Vector& p : places) {
      SceneObject* object = AllocObject(OBJECT_POLYGON);
      ASSERT_NE(object, nullptr);
      object->SetPosition(p.x, p.y, p.z);
      SceneObject* last = document->GetFirstObject();
      while (last && last->GetNext()) last = last->GetNext();
      document->InsertObject(object, nullptr, last, 1);
      objects.push_back(object);
    }
    EditorViewState* state = document->GetViewState();
    state->paneLayout = 0;
    state->SetZoom(kZoom);
    state->SetViewOffset(30, -20, 5);
    document->SetToolMode(TOOL_MODE_OBJECT);
    document->SetEditAction(EDIT_MOVE);
    window->RedrawViews(0, 0, 0);
    Bitmap* port = nullptr;
    window->GetFront(&port, 0);
    ASSERT_NE(port, nullptr);
    width = port->width;
    height = port->height;

    std::ostringstream input;
    input << kZoom << " " << width << " " << height << " 30 -20 5";
    for (const Vector& p : places) input << " " << p.x << " " << p.y << " " << p.z;
    const test::PythonResult reference = test::RunPythonScript(kProjection, input.str());
    ASSERT_TRUE(reference.ran) << reference.problem;
    std::istringstream lines(reference.output);
    int32_t x, y;
    while (lines >> x >> y) clicks.emplace_back(x, y);
    ASSERT_EQ(clicks.size(), 4u);

    // The press picks once the Object tool found no drag in it; the pointer
    // stays put (tablet behaviour, the offscreen platform warps nothing).
    const int32_t tablet = GetEditorSwitch(SWITCH_TABLET);
    SetEditorSwitch(SWITCH_TABLET, 1);
    auto indexOf = [&](SceneObject* o) {
      for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i] == o) return int32_t(i);
      }
      return -1;
    };
    for (int32_t n = 0; n < 6; ++n) {
      Click(window, clicks[1]);
      order.push_back(indexOf(document->GetActiveObject()));
    }
    // Far from every origin nothing is picked and the active object stays.
    Click(window, clicks[1] + QPoint(0, 40));
    order.push_back(indexOf(document->GetActiveObject()));
    Click(window, clicks[3]);
    order.push_back(indexOf(document->GetActiveObject()));
    SetEditorSwitch(SWITCH_TABLET, tablet);
  });
  EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 1, 0, 2, 2, 3}));
}

TEST_F(EditorMouseMainWindowTest, FittingInFourPanesAsksForThePane) {
  Vector offsets[2];
  int32_t layouts[2] = {};
  bool undone[2] = {};
  Run("", [&] {
    EditorWindow* window = MainWindow();
    Document* document = ActiveDocument();
    ASSERT_TRUE(window && document);
    SceneObject* cube = testing::MakeCube(100).release();
    ASSERT_NE(cube, nullptr);
    cube->SetPosition(3000, 0, 0);
    document->InsertObject(cube, nullptr, nullptr, 1);
    EditorViewState* state = document->GetViewState();
    state->paneLayout = ViewPaneSet::kFourPanes;
    window->RedrawViews(0, 0, 0);
    ViewPaneSet* panes = ViewPaneSet::Of(state);
    const ViewDrawPane& front = panes->GetPane(0);
    const QPoint inFront((front.left + front.right) / 2, (front.top + front.bottom) / 2);
    int32_t gapX = 0;
    while (gapX < window->Width() && panes->GetPaneAt(gapX, inFront.y()) >= 0) ++gapX;
    ASSERT_LT(gapX, window->Width());
    const QPoint points[2] = {QPoint(gapX, inFront.y()), inFront};
    QWidget* client = ClientOf(*window);
    for (int32_t n = 0; n < 2; ++n) {
      const QPoint at = points[n];
      // The click comes once the command waits for it (its cursor shows), and
      // the release a turn of the loop later, so a loaded machine cannot merge them.
      auto* waiting = new QTimer(client);
      QObject::connect(waiting, &QTimer::timeout, [waiting, client, at] {
        if (GetMouseCursorKind() != MOUSE_OWN3) return;
        waiting->stop();
        waiting->deleteLater();
        QCursor::setPos(client->mapToGlobal(at));
        SendMouse(client, QEvent::MouseButtonPress, at);
        QTimer::singleShot(30, [client, at] { SendMouse(client, QEvent::MouseButtonRelease, at); });
      });
      waiting->start(5);
      // "Scene No Camera/Lights", sent as the menu sends it.
      window->SendCommand(command_ids::kFitSceneNoCameraLights);
      state->GetViewOffset(offsets[n]);
      layouts[n] = state->paneLayout;
      undone[n] = document->GetUndoBuffer()->CanUndo();
    }
  });
  // Outside every pane the command gives up and keeps no view step.
  EXPECT_EQ(offsets[0].x, 0.0f);
  EXPECT_FALSE(undone[0]);
  // In the Front pane the view centres on the cube, and four panes stay.
  EXPECT_NEAR(offsets[1].x, 3000.0f, 1.0f);
  EXPECT_TRUE(undone[1]);
  EXPECT_EQ(layouts[0], ViewPaneSet::kFourPanes);
  EXPECT_EQ(layouts[1], ViewPaneSet::kFourPanes);
}

}  // namespace editor_mouse_main_window_test
}  // namespace
}  // namespace vorlan
