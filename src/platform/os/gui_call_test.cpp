#include "platform/os/gui_call.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <thread>

namespace vorlan {
namespace {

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

}  // namespace
}  // namespace vorlan
