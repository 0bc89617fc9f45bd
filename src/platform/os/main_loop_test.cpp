#include "platform/os/main_loop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include "platform/os/event_list.h"
#include "platform/os/test_window.h"
#include "platform/os/thread.h"

namespace vorlan {
namespace {
namespace main_loop_test {

// Counts what reaches it; a widget so that it can be painted.
class Recorder : public QWidget {
 public:
  int keys = 0;
  int paints = 0;
  int wakes = 0;

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::KeyPress) ++keys;
    if (e->type() == QEvent::Paint) ++paints;
    if (e->type() == QEvent::User) ++wakes;
    return QWidget::event(e);
  }
};

// A pending event, so that one step never waits for the user.
void Wake(QObject* receiver) { QCoreApplication::postEvent(receiver, new QEvent(QEvent::User)); }

void PostKey(QObject* receiver) {
  QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
}

class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallMainLoop();
    QuitFlag = 0;
    InitEventList();
  }
  void TearDown() override {
    QuitFlag = 0;
    QCoreApplication::processEvents();  // the re-posted quit event and leftovers
    QuitFlag = 0;
    InitEventList();
  }
  Recorder recorder;
};

TEST_F(MainLoop, StepReturnsAtOnceWhenQuitting) {
  Wake(&recorder);
  TestWindow window;
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  QuitFlag = 1;
  EXPECT_EQ(MainLoopStep(), 1);
  EXPECT_EQ(recorder.wakes, 0);
  EXPECT_TRUE(window.events.empty());
}

TEST_F(MainLoop, StepDeliversEventsBeforeAndAfterTheQtEvents) {
  TestWindow window;
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  // Posted while Qt events are handled: delivered in the same step.
  QTimer::singleShot(0, [] { PostEvent(-1003, 0, 0); });
  EXPECT_EQ(MainLoopStep(), 0);
  EXPECT_EQ(window.events, (std::vector<Call>{{DOCUMENT_CHANGED, 0, 0}, {-1003, 0, 0}}));
}

TEST_F(MainLoop, QuitInANestedLoopEndsEveryEnclosingLoop) {
  TestWindow window;
  int nestedSteps = 0;
  window.onEvent = [&](int32_t level, int32_t, int32_t) {
    if (level != DOCUMENT_CHANGED) return;
    QTimer::singleShot(0, [] { PostQuitMessage(); });
    while (!MainLoopStep()) ++nestedSteps;  // a modal loop opened by the hook
  };
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  int outerSteps = 0;
  while (!MainLoopStep()) {
    ASSERT_LT(++outerSteps, 5);
    Wake(&recorder);
  }
  EXPECT_EQ(outerSteps, 0);
  EXPECT_LE(nestedSteps, 1);
  EXPECT_EQ(QuitFlag.load(), 1);
}

TEST_F(MainLoop, DrainSwallowsQueuedInputUntilTheNextStepButPaints) {
  recorder.show();
  QCoreApplication::processEvents();
  const int paintsBefore = recorder.paints;
  PostKey(&recorder);
  recorder.update();
  EXPECT_EQ(DrainMessages(), 0);
  EXPECT_EQ(recorder.keys, 0);
  EXPECT_GT(recorder.paints, paintsBefore);

  PostKey(&recorder);
  QCoreApplication::processEvents();
  EXPECT_EQ(recorder.keys, 0);  // still swallowed: no step ran yet

  PostKey(&recorder);
  EXPECT_EQ(MainLoopStep(), 0);
  EXPECT_EQ(recorder.keys, 1);
}

TEST_F(MainLoop, PumpPaintsAndReportsQuitting) {
  recorder.show();
  QCoreApplication::processEvents();
  const int paintsBefore = recorder.paints;
  recorder.update();
  EXPECT_EQ(PumpPaintMessages(), 0);
  EXPECT_GT(recorder.paints, paintsBefore);
  QuitFlag = 1;
  recorder.update();
  const int paintsQuitting = recorder.paints;
  EXPECT_EQ(PumpPaintMessages(&recorder), 1);
  EXPECT_EQ(DrainMessages(), 1);
  EXPECT_EQ(recorder.paints, paintsQuitting);
}

TEST_F(MainLoop, KeyTranslationHookConsumesKeys) {
  static int translated = 0;
  KeyTranslateHook old = SetKeyTranslateHook([](QObject*, QEvent* e) {
    ++translated;
    return static_cast<QKeyEvent*>(e)->key() == Qt::Key_A;
  });
  PostKey(&recorder);
  QCoreApplication::postEvent(&recorder,
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier));
  EXPECT_EQ(MainLoopStep(), 0);
  SetKeyTranslateHook(old);
  EXPECT_EQ(translated, 2);
  EXPECT_EQ(recorder.keys, 1);
}

TEST(MainLoopTimer, BubbleHelpCheckRunsOnlyAfterMoreThan800Ms) {
  static int checks = 0;
  ResetTimerTick();  // real ticks of earlier tests checked at the present
  BubbleHelpCheckHook old = SetBubbleHelpCheckHook([] { ++checks; });
  struct Case {
    int64_t now;
    int expected;
  };
  // Long before the steady clock's present, so real ticks after this still check.
  const int64_t t = -(int64_t(1) << 40);
  const Case cases[] = {{t, 1}, {t + 250, 1}, {t + 800, 1}, {t + 801, 2}, {t + 1050, 2},
                        {t + 1602, 3}};
  for (const Case& c : cases) {
    TimerTickAt(c.now);
    EXPECT_EQ(checks, c.expected) << c.now - t;
  }
  SetBubbleHelpCheckHook(old);
}

TEST(MainLoopTimer, TickInsideATickReturnsAtOnce) {
  static int checks = 0;
  static int64_t now = -(int64_t(1) << 39);
  ResetTimerTick();
  BubbleHelpCheckHook old = SetBubbleHelpCheckHook([] {
    ++checks;
    TimerTickAt(now + 5000);  // the check pumped events and the timer fired again
  });
  TimerTickAt(now);
  EXPECT_EQ(checks, 1);
  TimerTickAt(now + 801);
  EXPECT_EQ(checks, 2);
  SetBubbleHelpCheckHook(old);
}

TEST(MainLoopTimer, TheTimerDrivesTheTick) {
  InstallMainLoop();
  static int checks = 0;
  BubbleHelpCheckHook old = SetBubbleHelpCheckHook([] { ++checks; });
  ASSERT_EQ(StartTickTimer(), 1);
  QuitFlag = 0;
  // The first tick comes after 250 ms and checks at once (the last check was long ago).
  QElapsedTimer waited;
  waited.start();
  while (checks == 0 && waited.elapsed() < 3000) MainLoopStep();
  StopTickTimer();
  SetBubbleHelpCheckHook(old);
  EXPECT_GE(checks, 1);
}

}  // namespace main_loop_test
}  // namespace
}  // namespace vorlan
