// Key state, relative mouse drags and the rubber band, driven by synthetic
// events on the offscreen platform (the pointer is placed with QCursor).
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QCursor>
#include <QTimer>

#include "platform/gui/color_chooser.h"
#include "platform/gui/color_table.h"
#include "platform/gui/key_state.h"
#include "platform/gui/mouse_grab.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_system_input_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/math/vector.h"
#include "platform/os/editor_switches.h"
#include "platform/os/window_placement.h"

namespace vorlan {
namespace {
namespace dialog_window_input_test {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuitFlag = 0;
    ClearKeyState();  // a key an earlier test left down would end the drags at once
    ASSERT_NE(window.Open(), nullptr);
    window.GetHwnd()->activateWindow();
    Settle();
    client = ClientOf(window);
  }
  void TearDown() override {
    window.Close();
    Settle();
  }
  // The pointer goes there, then the event arrives, as on a desktop.
  void Mouse(QEvent::Type type, QPoint local, Qt::MouseButton button = Qt::LeftButton) {
    QCursor::setPos(client->mapToGlobal(local));
    SendMouse(client, type, local, button);
  }
  void Key(QEvent::Type type, int key) {
    QKeyEvent event(type, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window.GetHwnd(), &event);
  }

  PromptRecorder prompts;
  RecordingWindow window{kDrawnTemplate};
  QWidget* client = nullptr;
  // Context of the event timers: one still pending when the test ends dies with it.
  QObject timers;
};

TEST_F(InputTest, KeysAndButtonsAreDownBetweenPressAndRelease) {
  Key(QEvent::KeyPress, Qt::Key_Shift);
  EXPECT_TRUE(window.IsKeyDown(VK_SHIFT));
  Key(QEvent::KeyRelease, Qt::Key_Shift);
  EXPECT_FALSE(window.IsKeyDown(VK_SHIFT));
  Mouse(QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton);
  EXPECT_TRUE(window.IsKeyDown(2));
  Mouse(QEvent::MouseButtonRelease, QPoint(5, 5), Qt::RightButton);
  EXPECT_FALSE(window.IsKeyDown(2));
  Settle();
}

TEST_F(InputTest, DragRectangleReportsThePressAndTheSignedSize) {
  // The rectangle is followed by polling the pointer, as the user's hand would be:
  // each step comes well after the one before, even on a busy machine.
  QTimer::singleShot(10, &timers, [this] {
    Mouse(QEvent::MouseButtonPress, QPoint(10, 10));
    QTimer::singleShot(50, &timers, [this] {
      Mouse(QEvent::MouseMove, QPoint(40, 30));
      QTimer::singleShot(50, &timers, [this] { Mouse(QEvent::MouseButtonRelease, QPoint(40, 30)); });
    });
  });
  int32_t x = -1, y = -1, w = -1, h = -1, button = -1;
  EXPECT_TRUE(window.DragRectangle(&x, &y, &w, &h, &button, 0, 0, 0));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 10);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(button, 1);
}

// Only the button's release ends a band: one that Escape or the quit request
// ends while it is drawn is no band (Select Area, Render Region, the magnify
// band and the Object Manager's group band would take it).
TEST_F(InputTest, ABandEndedByEscapeOrAQuitIsNoBand) {
  for (const LateInput end : {LateInput::kEscape, LateInput::kQuit}) {
    SCOPED_TRACE(end == LateInput::kEscape ? "Escape" : "quit");
    QTimer::singleShot(10, &timers, [this, end] {
      Mouse(QEvent::MouseButtonPress, QPoint(10, 10));
      QTimer::singleShot(50, &timers, [this, end] {
        Mouse(QEvent::MouseMove, QPoint(40, 30));
        QTimer::singleShot(50, &timers, [this, end] {
          if (end == LateInput::kEscape) Key(QEvent::KeyPress, Qt::Key_Escape);
          else PostQuitMessage();
        });
      });
    });
    int32_t x = -1, y = -1, w = -1, h = -1, button = -1;
    bool band = true, fired = false;
    {
      LoopWatchdog watchdog;
      band = window.DragRectangle(&x, &y, &w, &h, &button, 0, 0, 0);
      fired = watchdog.Fired();
    }
    EXPECT_FALSE(fired);
    EXPECT_FALSE(band);
    EXPECT_EQ(button, 0);
    Settle();
    Key(QEvent::KeyRelease, Qt::Key_Escape);
    Mouse(QEvent::MouseButtonRelease, QPoint(40, 30));
    QuitFlag = 0;
    Settle();
  }
}

TEST_F(InputTest, EscapeBeforeAnyPressGivesButtonZero) {
  QTimer::singleShot(10, &timers, [this] { Key(QEvent::KeyPress, Qt::Key_Escape); });
  int32_t button = -1;
  EXPECT_FALSE(window.DragRectangle(nullptr, nullptr, nullptr, nullptr, &button, 0, 0, 0));
  EXPECT_EQ(button, 0);
  Key(QEvent::KeyRelease, Qt::Key_Escape);
}

int32_t tabletSwitch = 0;

TEST_F(InputTest, MouseDragStepPutsThePointerBackOnTheReference) {
  TabletSwitchHook hook;
  hook.get = [] { return tabletSwitch; };
  hook.set = [](int32_t value) { tabletSwitch = value; };
  SetTabletSwitchHook(hook);
  SetEditorSwitch(SWITCH_TABLET, 0);
  window.BeginMouseDrag(0);  // pointer into the centre
  const QPoint centre = QCursor::pos();
  int32_t dx = 1, dy = 1;
  EXPECT_TRUE(window.MouseDragStep(&dx, &dy));
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  QCursor::setPos(centre + QPoint(7, -3));
  EXPECT_TRUE(window.MouseDragStep(&dx, &dy));
  EXPECT_EQ(dx, -7);
  EXPECT_EQ(dy, 3);
  EXPECT_EQ(QCursor::pos(), centre);
  EXPECT_EQ(window.EndMouseDrag(), 0);

  // Relative mode moves the reference instead.
  SetEditorSwitch(SWITCH_TABLET, 1);
  window.BeginMouseDrag(0);
  QCursor::setPos(centre + QPoint(2, 2));
  EXPECT_TRUE(window.MouseDragStep(&dx, &dy));
  EXPECT_EQ(dx, -2);
  EXPECT_EQ(QCursor::pos(), centre + QPoint(2, 2));
  EXPECT_EQ(window.EndMouseDrag(), 0);
  SetTabletSwitchHook(TabletSwitchHook());
}

// The drags poll the keys, as the walkthrough and the tools do. What arrives
// from the desktop meanwhile reaches the key state and ends the drag, but no
// window: its keys would start commands in the middle of the drag.
TEST_F(InputTest, DragsEndOnInputThatArrivesWhileTheyRunAndKeepItFromTheWindows) {
  enum End { kEscape, kRelease, kQuit };
  const struct Case {
    int32_t key;
    End end;
  } cases[] = {{-1, kEscape}, {-1, kQuit}, {1, kRelease}, {1, kEscape}, {1, kQuit}};
  QPoint centre(client->width() / 4, client->height() / 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " end " << c.end);
    centre.rx() += 20;  // a press beside the last one, not a double click
    if (c.key == 1) {
      ArriveMouse(client, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
      Settle();
      ASSERT_TRUE(window.IsKeyDown(1));
    }
    window.log.clear();
    bool sawKey = false;
    int32_t ticks = 0;
    QTimer script;
    QObject::connect(&script, &QTimer::timeout, [&] {
      if (++ticks == 1) {
        ArriveKey(window.GetHwnd(), QEvent::KeyPress, Qt::Key_A);
      } else if (ticks == 2) {
        sawKey = KeyStateDown('A');
        ArriveKey(window.GetHwnd(), QEvent::KeyRelease, Qt::Key_A);
        if (c.end == kEscape) ArriveKey(window.GetHwnd(), QEvent::KeyPress, Qt::Key_Escape);
        if (c.end == kRelease) ArriveMouse(client, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
        if (c.end == kQuit) PostQuitMessage();
      }
    });
    script.start(10);
    int32_t escaped = -1;
    bool fired = false;
    {
      LoopWatchdog watchdog;
      window.BeginMouseDrag(c.key);
      int32_t dx = 0, dy = 0;
      while (!QuitFlag && window.MouseDragStep(&dx, &dy)) {
      }
      escaped = window.EndMouseDrag();
      fired = watchdog.Fired();
    }
    script.stop();
    EXPECT_FALSE(fired) << "nothing that arrived ended the drag";
    EXPECT_TRUE(sawKey);
    EXPECT_EQ(window.Count("KeyDown"), 0);
    EXPECT_EQ(window.mouseDowns, c.key == 1 ? 1 : 0);
    // A drag the quit ends is taken back as Escape's.
    EXPECT_EQ(escaped, !fired && c.end != kRelease ? 27 : 0);
    EXPECT_EQ(QuitFlag != 0, fired || c.end == kQuit);
    // The quit message comes twice; the copy must not end the next case.
    Settle();
    ArriveKey(window.GetHwnd(), QEvent::KeyRelease, Qt::Key_Escape);
    ArriveMouse(client, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    QuitFlag = 0;
    Settle();
    window.mouseDowns = 0;
    EXPECT_FALSE(window.IsKeyDown(1));
  }
}

TEST_F(InputTest, AButtonNeverReleasedEndsTheDragWhenTheWindowCloses) {
  // The press is seen, its release never comes (as on a platform without
  // grabs); the window closes meanwhile.
  Mouse(QEvent::MouseButtonPress, QPoint(5, 5));
  ASSERT_TRUE(window.IsKeyDown(1));
  window.BeginMouseDrag(1);
  QTimer::singleShot(30, &timers, [this] { window.Close(); });
  int32_t dx = 0, dy = 0;
  while (window.MouseDragStep(&dx, &dy)) {
  }
  EXPECT_FALSE(window.IsOpen());
  EXPECT_EQ(window.EndMouseDrag(), 0);
  ClearKeyState();

  // Grabbing again and again says the platform's warning at most once.
  ASSERT_NE(window.Open(), nullptr);
  Settle();
  const int32_t before = MouseGrabWarnings();
  testing::internal::CaptureStderr();
  for (int i = 0; i < 20; ++i) {
    window.Capture();
    window.Release();
  }
  const std::string said = testing::internal::GetCapturedStderr();
  if (MouseGrabWarnings() == before) GTEST_SKIP() << "this platform grabs the mouse";
  EXPECT_GE(MouseGrabWarnings() - before, 20);  // a release may warn as well
  size_t count = 0;
  for (size_t at = said.find("grabbing the mouse"); at != std::string::npos; at = said.find("grabbing the mouse", at + 1))
    ++count;
  EXPECT_LE(count, before == 0 ? 1u : 0u);
}

TEST_F(InputTest, ChooseColorStartsFromTheColourAndKeepsCustomColours) {
  struct Seen {
    QColor start;
    QColor custom0;
    int32_t accept;
  } seen{{}, {}, 1};
  ColorDialogAnswerer old = SetColorDialogAnswerer(
      [](QColorDialog* dialog, void* user) {
        auto* s = static_cast<Seen*>(user);
        s->start = dialog->currentColor();
        s->custom0 = QColorDialog::customColor(0);
        QColorDialog::setCustomColor(1, QColor(1, 2, 3));
        dialog->setCurrentColor(QColor(255, 0, 51));
        return s->accept;
      },
      &seen);
  CustomColors()[0] = 0x102030;
  Vector color(0.5f, 1.0f, 0.0f);
  EXPECT_TRUE(window.ChooseColor(&color));
  EXPECT_EQ(seen.start, QColor(127, 255, 0));
  EXPECT_EQ(seen.custom0, QColor(0x10, 0x20, 0x30));
  EXPECT_FLOAT_EQ(color.x, 1.0f);
  EXPECT_FLOAT_EQ(color.z, 0.2f);
  EXPECT_EQ(CustomColors()[1], 0x010203u);
  seen.accept = 0;
  EXPECT_FALSE(window.ChooseColor(&color));
  EXPECT_FLOAT_EQ(color.x, 1.0f);
  SetColorDialogAnswerer(old, nullptr);
  InitColorTable();
}

TEST_F(InputTest, PlacementsMoveOpenWindowsAndRememberWhereTheyAre) {
  WindowPlacement placement;
  EXPECT_EQ(placement.valid, 0);
  placement.x = 30;
  placement.y = 40;
  placement.width = 200;
  placement.height = 150;
  WindowPlacement::Apply(&window, placement, true);
  WindowPlacement stored;
  EXPECT_EQ(WindowPlacement::Store(&window, &stored, true), 1);
  EXPECT_EQ(stored.valid, 1);
  EXPECT_EQ(stored.x, 30);
  EXPECT_EQ(stored.y, 40);
  EXPECT_EQ(stored.width, 200);
  EXPECT_EQ(stored.height, 150);
  // Without size the window keeps its own, and so does the placement.
  placement.x = 60;
  placement.width = 400;
  WindowPlacement::Apply(&window, placement, false);
  WindowPlacement moved;
  WindowPlacement::Store(&window, &moved, false);
  EXPECT_EQ(moved.x, 60);
  EXPECT_EQ(moved.width, 150);
  int32_t w = 0;
  window.GetRect(nullptr, nullptr, &w, nullptr);
  EXPECT_EQ(w, 200);

  RecordingWindow closed(kDrawnTemplate);
  EXPECT_EQ(WindowPlacement::Store(&closed, &moved, true), 0);
  EXPECT_EQ(moved.valid, 0);
  WindowPlacement::Apply(&closed, placement, true);
}

}  // namespace dialog_window_input_test
}  // namespace
}  // namespace vorlan
