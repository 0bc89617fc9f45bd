#include "platform/os/gui_call.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <thread>

#include "platform/os/thread.h"

namespace vorlan {
namespace {
namespace gui_call_test {

bool OnGui() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

TEST(GuiCall, WorkersWaitForTheirCallOnTheGuiThread) {
  ASSERT_NE(QCoreApplication::instance(), nullptr);
  // On the GUI thread the call runs at once.
  bool ranHere = false;
  WaitOnGuiThread([&] { ranHere = OnGui(); });
  EXPECT_TRUE(ranHere);

  constexpr int kWorkers = 4;
  std::atomic<int> finished{0};
  int ranOnGui[kWorkers] = {};
  int seenAfter[kWorkers] = {};
  std::thread workers[kWorkers];
  for (int i = 0; i < kWorkers; ++i) {
    workers[i] = std::thread([&, i] {
      int value = 0;
      WaitOnGuiThread([&] {
        ranOnGui[i] = OnGui() ? 1 : 0;
        value = i + 1;
      });
      // What the call wrote is visible once the wait returns.
      seenAfter[i] = value;
      ++finished;
    });
  }
  // The GUI thread serves the calls while it keeps its events flowing.
  while (finished.load() < kWorkers) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  for (auto& worker : workers) worker.join();
  for (int i = 0; i < kWorkers; ++i) {
    EXPECT_EQ(ranOnGui[i], 1);
    EXPECT_EQ(seenAfter[i], i + 1);
  }
}

// A worker whose break test the test sets, and which counts the tests.
class StoppableWorker : public Thread {
 public:
  ~StoppableWorker() override { End(); }
  int32_t TestBreak() override {
    ++breakTests;
    return stop.load() ? 2 : 0;
  }
  int32_t Main() override {
    int32_t ran = 0;
    const bool done = WaitOnGuiThreadUnlessStopped(this, [&] { ran = 1; });
    answer = done ? 1 : 0;
    return ran;
  }
  std::atomic<int32_t> breakTests{0};
  std::atomic<int32_t> stop{0};
  std::atomic<int32_t> answer{-1};
};

TEST(GuiCall, AStopBeforeTheCallBeganTakesItBack) {
  {
    StoppableWorker worker;
    ASSERT_EQ(worker.Start(true, 0), 1);
    // The worker asks its break test only while its call waits for its turn.
    while (worker.breakTests.load() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    worker.stop = 1;
    while (worker.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The call taken back never runs, even when the GUI thread serves events now.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(worker.Wait(), 0);
    EXPECT_EQ(worker.answer.load(), 0);
  }
  StoppableWorker worker;
  ASSERT_EQ(worker.Start(true, 0), 1);
  while (worker.IsRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(worker.Wait(), 1);
  EXPECT_EQ(worker.answer.load(), 1);
}

}  // namespace gui_call_test
}  // namespace
}  // namespace vorlan
