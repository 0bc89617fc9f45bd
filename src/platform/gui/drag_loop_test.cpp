#include "platform/gui/drag_loop.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <vector>

#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/message_ring.h"

namespace vorlan {
namespace {
namespace drag_loop_test {

// A target whose drop asks a question in a modal dialog, as a material dropped
// on an object opens its texture dialog. The question is answered by a click
// on its OK button, which only arrives when the drag no longer holds input.
class AskingTarget : public RecordingWindow {
 public:
  AskingTarget() : RecordingWindow(kDropTargetTemplate) {}
  int32_t Drop(int32_t x, int32_t y, int32_t type, void* data) override {
    RecordingWindow::Drop(x, y, type, data);
    grabbed = QWidget::mouseGrabber() != nullptr;
    overrideCursor = QGuiApplication::overrideCursor() != nullptr;
    shift = KeyStateDown(VK_SHIFT);
    RecordingWindow question(kEveryControlTemplate);
    question.onCommand = [](int32_t) { return 0; };
    QTimer click;
    click.setSingleShot(true);
    QObject::connect(&click, &QTimer::timeout, [&question] {
      QWidget* ok = question.GetControl(1);
      if (!ok) return;
      const QPoint middle(ok->width() / 2, ok->height() / 2);
      SendMouse(ok, QEvent::MouseButtonPress, middle);
      SendMouse(ok, QEvent::MouseButtonRelease, middle);
    });
    // Swallowed input would leave the question open: it is closed without an answer.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&question] {
      if (question.IsOpen()) question.SendCommand(2);
    });
    click.start(0);
    giveUp.start(3000);
    question.OpenModal(this);
    answer = question.Count("Command 1") ? 1 : question.Count("Command 2") ? 2 : 0;
    return 1;
  }
  bool grabbed = true, overrideCursor = true, shift = false;
  int32_t answer = -1;
};

class DragLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuitFlag = 0;
    InstallKeyState();
    ASSERT_NE(source.Open(), nullptr);
    ASSERT_NE(target.Open(), nullptr);
    source.GetHwnd()->move(100, 100);
    target.GetHwnd()->move(500, 100);
    Settle();
    source.dragAllowed = 1;
    target.dropAnswer = 1;
  }
  void TearDown() override { Settle(); }

  // A point of the target's client area in screen coordinates.
  QPoint OverTarget(QPoint local) { return ClientOf(target)->mapToGlobal(local); }
  QPoint OnSource(QPoint local) { return ClientOf(source)->mapToGlobal(local); }

  // Presses, then plays the gesture one event at a time from inside the loop
  // that the press started, as the desktop would deliver it.
  void Press(QPoint local, std::vector<std::function<void()>> then) {
    steps = std::move(then);
    next = 0;
    QTimer::singleShot(0, [this] { PlayStep(); });
    SendMouse(ClientOf(source), QEvent::MouseButtonPress, local);
    while (next < steps.size()) QCoreApplication::processEvents();
  }
  void PlayStep() {
    if (next >= steps.size()) return;
    steps[next++]();
    QTimer::singleShot(0, [this] { PlayStep(); });
  }
  std::function<void()> MoveTo(QPoint global) {
    return [this, global] { SendGlobal(QEvent::MouseMove, global); };
  }
  std::function<void()> ReleaseAt(QPoint global) {
    return [this, global] { SendGlobal(QEvent::MouseButtonRelease, global); };
  }
  std::function<void()> Escape() {
    return [this] { SendKey(source.GetHwnd(), Qt::Key_Escape); };
  }
  void SendGlobal(QEvent::Type type, QPoint global) {
    SendMouse(ClientOf(source), type, ClientOf(source)->mapFromGlobal(global));
  }

  std::vector<std::function<void()>> steps;
  size_t next = 0;

  RecordingWindow source{kDrawnTemplate};
  RecordingWindow target{kDropTargetTemplate};
};

TEST_F(DragLoopTest, TheWindowUnderAPointIsFound) {
  EXPECT_EQ(DialogWindow::GetWindowObjectAt(OverTarget({5, 5}).x(), OverTarget({5, 5}).y()),
            &target);
  EXPECT_EQ(DialogWindow::GetWindowObjectAt(OnSource({5, 5}).x(), OnSource({5, 5}).y()), &source);
  EXPECT_EQ(DialogWindow::GetWindowObjectAt(5000, 5000), nullptr);
}

TEST_F(DragLoopTest, ADragDropsOnTheWindowUnderThePointerInItsClientCoordinates) {
  Press({10, 10}, {MoveTo(OnSource({13, 10})), MoveTo(OverTarget({20, 15})),
                   ReleaseAt(OverTarget({21, 16}))});
  EXPECT_EQ(source.Count("DragStart 10,10"), 1);
  EXPECT_EQ(source.mouseDowns, 0);  // the press was the drag's
  EXPECT_GE(target.Count("DropQuery 7"), 1);
  EXPECT_EQ(target.Count("Drop 21,16 type 7 data"), 1);
  EXPECT_EQ(source.Count("DragDone target"), 1);
  EXPECT_EQ(source.doneTarget, &target);
  // The order: the drop comes before the source hears that the drag is done.
  EXPECT_EQ(source.log.back(), "DragDone target");
}

TEST_F(DragLoopTest, EscapeCancelsWithoutDrop) {
  Press({10, 10}, {MoveTo(OnSource({10, 13})), MoveTo(OverTarget({20, 15})), Escape(),
                   ReleaseAt(OverTarget({20, 15}))});
  EXPECT_EQ(target.Count("Drop "), 0);
  EXPECT_EQ(source.Count("DragDone null"), 1);
  EXPECT_EQ(source.doneTarget, nullptr);
  EXPECT_EQ(source.mouseDowns, 0);
}

TEST_F(DragLoopTest, ARefusingOrMissingTargetGetsNoDrop) {
  target.dropAnswer = 0;
  Press({10, 10}, {MoveTo(OverTarget({20, 15})), ReleaseAt(OverTarget({20, 15}))});
  EXPECT_GE(target.Count("DropQuery"), 1);
  EXPECT_EQ(target.Count("Drop "), 0);
  EXPECT_EQ(source.Count("DragDone null"), 1);

  source.log.clear();
  Settle();
  Press({10, 10}, {MoveTo(QPoint(3000, 3000)), ReleaseAt(QPoint(3000, 3000))});
  EXPECT_EQ(source.Count("DragDone null"), 1);
}

TEST_F(DragLoopTest, APressThatMovesAtMostTwoPixelsIsAClick) {
  Press({10, 10}, {MoveTo(OnSource({12, 12})), ReleaseAt(OnSource({12, 12}))});
  EXPECT_EQ(source.Count("DragStart"), 1);
  EXPECT_EQ(source.Count("MouseDown 10,10,1"), 1);
  EXPECT_EQ(source.Count("DragDone"), 0);

  // Without DragStart's consent there is no drag however far the mouse goes.
  source.dragAllowed = 0;
  source.log.clear();
  SendMouse(ClientOf(source), QEvent::MouseButtonPress, {10, 10});
  EXPECT_EQ(source.Count("MouseDown 10,10,1"), 1);
}

TEST_F(DragLoopTest, ADropRunsItsDialogWithTheDragEndedAndTheKeysKnown) {
  AskingTarget asking;
  ASSERT_NE(asking.Open(), nullptr);
  asking.GetHwnd()->move(300, 300);
  Settle();
  asking.dropAnswer = 1;
  const QPoint over = ClientOf(asking)->mapToGlobal(QPoint(20, 15));
  // Shift goes down during the drag, where the grab takes every key.
  Press({10, 10}, {MoveTo(OnSource({14, 10})), MoveTo(over),
                   [this] { SendKey(source.GetHwnd(), Qt::Key_Shift, Qt::ShiftModifier); }, ReleaseAt(over)});
  EXPECT_EQ(asking.Count("Drop 20,15"), 1);
  EXPECT_FALSE(asking.grabbed);
  EXPECT_FALSE(asking.overrideCursor);
  EXPECT_EQ(asking.answer, 1);  // the click on OK reached the question
  EXPECT_TRUE(asking.shift);
  EXPECT_EQ(source.Count("DragDone target"), 1);
  // The release the drag took leaves the button up.
  EXPECT_FALSE(KeyStateDown(1));
  Settle();
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  QCoreApplication::sendEvent(source.GetHwnd(), &up);
  EXPECT_FALSE(KeyStateDown(VK_SHIFT));
}

}  // namespace drag_loop_test
}  // namespace
}  // namespace vorlan
