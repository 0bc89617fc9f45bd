// The walkthrough: steering by pointer, keys and buttons, and the camera back
// in its place afterwards without any trace in the document.
#include <csignal>
#include <cmath>
#include <string>

#include "editor/window/hand_test_support.h"
#include "editor/window/main_window_commands_test_support.h"
#include "editor/window/walkthrough.h"
#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_system_input_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/main_loop.h"
#include "platform/os/startup.h"
#include "resources/command_ids.h"
#include "scene/documents/editor_view_state.h"

namespace vorlan::testing {
namespace {
namespace walkthrough_test {

class WalkthroughTest : public MainWindowCommandTest {
 protected:
  void SetUp() override {
    MainWindowCommandTest::SetUp();
    camera = document->GetActiveCamera();
    ASSERT_NE(camera, nullptr);
    camera->SetPosition(10, 20, -500);
    camera->SetRotation(0.3f, -0.2f, 0.1f);
    window.RedrawViews(0, 0, 0);
    window.beforeStep = [this] {
      positions.push_back(camera->GetPosition());
      rotations.push_back(camera->GetRotation());
    };
  }
  Matrix CameraMatrix() {
    Matrix m;
    Pane(ViewPaneSet::kCameraPane).GetCameraMatrix(&m);
    return m;
  }
  // Runs the command over the steps and checks that nothing of it stays.
  void Walk(const std::vector<WalkStep>& steps) {
    positions.clear();
    rotations.clear();
    window.steps = steps;
    const Vector position = camera->GetPosition();
    const Vector rotation = camera->GetRotation();
    const UndoEntry* undo = document->GetUndoBuffer()->GetLastEntry();
    InitEventList();
    EXPECT_EQ(window.Command(command_ids::kVirtualWalkthrough), 1);
    EXPECT_EQ(camera->GetPosition().x, position.x);
    EXPECT_EQ(camera->GetPosition().y, position.y);
    EXPECT_EQ(camera->GetPosition().z, position.z);
    EXPECT_EQ(camera->GetRotation().x, rotation.x);
    EXPECT_EQ(camera->GetRotation().y, rotation.y);
    EXPECT_EQ(camera->GetRotation().z, rotation.z);
    EXPECT_EQ(document->GetUndoBuffer()->GetLastEntry(), undo);
    EXPECT_FALSE(document->IsChanged());
    EXPECT_TRUE(EventPending(REDRAW_ALL));
    EXPECT_EQ(document->GetViewState()->drawParallelPanes, 1);
    EXPECT_EQ(document->GetViewState()->drawCameraPane, 1);
  }
  static Vector Moved(const Vector& from, const Vector& axis, float by) {
    Vector step, out = from;
    out.Add(VectorMulReal(step, axis, by));
    return out;
  }

  SceneObject* camera = nullptr;
  std::vector<Vector> positions, rotations;
};

TEST_F(WalkthroughTest, ShiftSlidesAlongTheCamerasOwnAxes) {
  const Matrix start = CameraMatrix();
  Walk({{-5, 0, {VK_SHIFT}}});
  ASSERT_EQ(positions.size(), 2u);
  const Vector want = Moved(positions[0], start.v1, 5.0f);
  EXPECT_NEAR(positions[1].x, want.x, 1e-3f);
  EXPECT_NEAR(positions[1].y, want.y, 1e-3f);
  EXPECT_NEAR(positions[1].z, want.z, 1e-3f);
  EXPECT_EQ(rotations[1].x, rotations[0].x);

  // Up arrow and a pointer step up slide along Y: 10 x (2 + 1).
  Walk({{0, 20, {VK_SHIFT, VK_UP}}});
  const Vector up = Moved(positions[0], start.v2, 30.0f);
  EXPECT_NEAR(positions[1].y, up.y, 1e-3f);
  EXPECT_NEAR(positions[1].z, up.z, 1e-3f);
}

TEST_F(WalkthroughTest, TheLeftButtonSpeedsUpSpaceStopsAndTheReleaseEnds) {
  Walk({{0, 0, {1}}, {0, 0, {1}}, {0, 0, {1}}, {0, 0, {1, VK_SPACE}}, {0, 0, {}}, {0, 0, {1}}});
  // The release after the fourth step ends the walk: the sixth never runs.
  ASSERT_EQ(positions.size(), 5u);
  EXPECT_EQ(window.next, 5u);
  const float travelled[] = {0.4f, 0.8f, 1.2f, 0.0f};
  for (int32_t i = 0; i < 4; ++i) {
    Vector d;
    VectorSub(d, positions[i + 1], positions[i]);
    EXPECT_NEAR(Vector::Length(d), travelled[i], 1e-3f) << i;
  }
  // The right button slows down, below zero: backwards.
  Walk({{0, 0, {2}}, {0, 0, {2}}});
  Vector back;
  VectorSub(back, positions[2], positions[1]);
  EXPECT_NEAR(Vector::Length(back), 0.8f, 1e-3f);
  EXPECT_LT(VectorDot(back, CameraMatrix().v3), 0.0f);
}

TEST_F(WalkthroughTest, ThePointerAndArrowsTurnTheCamera) {
  struct Case {
    WalkStep step;
    float heading, pitch;
  } cases[] = {
      {{10, -20, {}}, 0.01f, 0.02f},
      {{0, 0, {VK_LEFT}}, 0.01f, 0.0f},
      {{0, 0, {VK_RIGHT, VK_DOWN}}, -0.01f, 0.01f},
  };
  for (const Case& c : cases) {
    Walk({c.step});
    ASSERT_EQ(rotations.size(), 2u);
    EXPECT_NEAR(rotations[1].x - rotations[0].x, c.heading, 1e-6f) << c.step.dx;
    EXPECT_NEAR(rotations[1].y - rotations[0].y, c.pitch, 1e-6f) << c.step.dx;
    EXPECT_EQ(rotations[1].z, rotations[0].z);
  }
}

TEST_F(WalkthroughTest, OnlyThePerspectiveLayoutsWalkAndBadCameraDataSurvives) {
  document->GetViewState()->paneLayout = 0;
  window.steps = {{0, 0, {1}}};
  window.next = 0;
  EXPECT_EQ(window.Command(command_ids::kVirtualWalkthrough), 1);
  EXPECT_EQ(window.next, 0u);

  document->GetViewState()->paneLayout = ViewPaneSet::kFourPanes;
  const float nan = std::nanf("");
  camera->SetPosition(nan, 0, nan);
  positions.clear();
  window.steps = {{3, 4, {1, VK_SHIFT}}, {3, 4, {1}}};
  EXPECT_EQ(window.Command(command_ids::kVirtualWalkthrough), 1);
  EXPECT_EQ(window.next, 2u);
  EXPECT_TRUE(std::isnan(camera->GetPosition().x));
  EXPECT_EQ(camera->GetPosition().y, 0.0f);
}

// The walk as the user has it: a click into the perspective view, the V key,
// then what ends the walk, all arriving through the window system while the
// walk runs and the window layer's own drag step and key state serve it.
class WalkByHandTest : public WalkthroughTest {
 protected:
  void SetUp() override {
    WalkthroughTest::SetUp();
    window.beforeStep = nullptr;
    window.scriptedInput = false;
    ClearKeyState();
    window.GetHwnd()->activateWindow();
    Settle();
    client = ClientOf(window);
    centre = QPoint(client->width() / 2, client->height() / 2);
    startPosition = camera->GetPosition();
    startRotation = camera->GetRotation();
    // The click into the view: its press runs a tool drag, which its release
    // ends.
    Click();
    {
      LoopWatchdog watchdog;
      Settle();
      ASSERT_FALSE(watchdog.Fired()) << "the click's release did not end its drag";
    }
    ASSERT_FALSE(KeyStateDown(1));
  }
  void TearDown() override {
    // A quit leaves its second copy queued; it must not end the next test.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QuitFlag = 0;
    ClearKeyState();
    WalkthroughTest::TearDown();
  }
  // The user's hand.
  virtual void Click() {
    QTimer::singleShot(0, [this] {
      ArriveMouse(client, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
      ArriveMouse(client, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton, true);
    });
  }
  virtual void PressV() {
    QTimer::singleShot(0, [this] {
      ArriveKey(window.GetHwnd(), QEvent::KeyRelease, Qt::Key_V);
      ArriveKey(window.GetHwnd(), QEvent::KeyPress, Qt::Key_V, true);
    });
  }
  bool Walking() {
    const EditorViewState* state = document->GetViewState();
    return !state->drawParallelPanes && state->drawCameraPane;
  }
  bool CameraAtStart() {
    const Vector p = camera->GetPosition(), r = camera->GetRotation();
    return p.x == startPosition.x && p.y == startPosition.y && p.z == startPosition.z && r.x == startRotation.x &&
           r.y == startRotation.y && r.z == startRotation.z;
  }
  // Presses V and runs the main loop until the walk has come and gone. While
  // it runs, act is called every 10 ms until it answers true. False when the
  // walk had to be ended by the watchdog.
  bool WalkByHand(const std::function<bool()>& act) {
    InitEventList();
    PressV();
    bool walked = false, acted = false;
    QTimer script;
    QObject::connect(&script, &QTimer::timeout, [&] {
      if (!Walking()) return;
      walked = true;
      if (!acted) acted = act();
    });
    script.start(10);
    LoopWatchdog watchdog;
    while (!QuitFlag && !(walked && !Walking())) MainLoopStep();
    script.stop();
    EXPECT_TRUE(walked);
    EXPECT_FALSE(Walking());
    return !watchdog.Fired();
  }
  // The walk is over and has left the scene and the window as they were.
  void ExpectCameraBack() {
    EXPECT_TRUE(CameraAtStart());
    EXPECT_TRUE(EventPending(REDRAW_ALL));
    EXPECT_EQ(document->GetViewState()->drawParallelPanes, 1);
    EXPECT_FALSE(document->IsChanged());
  }

  QWidget* client = nullptr;
  QPoint centre;
  Vector startPosition, startRotation;
};

TEST_F(WalkByHandTest, EscapeEndsTheWalkAndTheWindowTakesKeysAgain) {
  EXPECT_TRUE(WalkByHand([this] {
    ArriveKey(window.GetHwnd(), QEvent::KeyPress, Qt::Key_Escape);
    return true;
  })) << "Escape did not end the walk";
  ExpectCameraBack();
  ArriveKey(window.GetHwnd(), QEvent::KeyRelease, Qt::Key_Escape);
  // Space switches to the camera tool: the window hears keys again.
  const int32_t tool = document->GetToolMode();
  ArriveKey(window.GetHwnd(), QEvent::KeyPress, Qt::Key_Space);
  ArriveKey(window.GetHwnd(), QEvent::KeyRelease, Qt::Key_Space);
  Settle();
  EXPECT_NE(document->GetToolMode(), tool);
  EXPECT_FALSE(KeyStateDown(VK_ESCAPE));
}

TEST_F(WalkByHandTest, AButtonPressedDuringTheWalkEndsItWhenReleased) {
  bool pressed = false, moved = false;
  EXPECT_TRUE(WalkByHand([&] {
    if (!pressed) {
      ArriveMouse(client, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
      pressed = true;
      return false;
    }
    // Held, the left button speeds the camera forward; then the hand lets go.
    if (CameraAtStart()) return false;
    moved = true;
    ArriveMouse(client, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    return true;
  })) << "the release did not end the walk";
  EXPECT_TRUE(moved);
  ExpectCameraBack();
  EXPECT_FALSE(KeyStateDown(1));
}

TEST_F(WalkByHandTest, TheEndOfTheSessionEndsTheWalk) {
  ASSERT_TRUE(QuitOnTerminateSignals());
  const bool ended = WalkByHand([] {
    raise(SIGTERM);
    return true;
  });
  RestoreTerminateSignals();
  EXPECT_TRUE(ended) << "SIGTERM did not end the walk";
  EXPECT_EQ(QuitFlag.load(), 1);
  ExpectCameraBack();
}

// The same hand on a real X server (XTEST through xdotool): the walk starts in
// the handling of an X key press and must see the X events that come after it.
// Runs under Xvfb in `make test`, skips elsewhere.
class WalkByHandX11Test : public WalkByHandTest {
 protected:
  void SetUp() override {
    WalkByHandTest::SetUp();
    if (!OnXServer()) GTEST_SKIP() << "needs the xcb platform and xdotool";
  }
  void TearDown() override {
    // A failed test must not leave the server's button or key down, nor a menu open.
    if (OnXServer()) XdoTool("mouseup 1 keyup Escape");
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    WalkByHandTest::TearDown();
  }
  void Click() override {
    if (!OnXServer()) return;
    ASSERT_TRUE(ClickViewByHand(window, centre)) << "the click did not come, or its drag did not end";
  }
  void PressV() override { XdoTool("key v"); }
};

TEST_F(WalkByHandX11Test, EscapeHeldOnTheServerEndsTheWalk) {
  EXPECT_TRUE(WalkByHand([] { return XdoTool("keydown Escape"); })) << "Escape did not end the walk";
  XdoTool("keyup Escape");
  ExpectCameraBack();
}

TEST_F(WalkByHandX11Test, AButtonReleasedOnTheServerEndsTheWalk) {
  bool pressed = false;
  EXPECT_TRUE(WalkByHand([&] {
    if (!pressed) {
      pressed = XdoTool("mousedown 1");
      return false;
    }
    if (CameraAtStart()) return false;
    return XdoTool("mouseup 1");
  })) << "the release did not end the walk";
  ExpectCameraBack();
}

// The File menu left with Escape keeps no hold on the letters: the click into
// the view gives the keyboard back, and V walks instead of opening View.
TEST_F(WalkByHandX11Test, VWalksAfterAMenuWasLeftWithEscape) {
  ASSERT_TRUE(OpenMenuByHand(window, 0, MenuHand::kClick));
  ASSERT_TRUE(EscapeByHand());
  Click();
  EXPECT_TRUE(WalkByHand([] { return XdoTool("keydown Escape"); })) << "V did not start the walk";
  XdoTool("keyup Escape");
  EXPECT_FALSE(MenuPopupOpen());
  ExpectCameraBack();
}

}  // namespace walkthrough_test
}  // namespace
}  // namespace vorlan::testing
