#include "platform/os/thread.h"

#include <sched.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hang_guard.h"
#include "trace_capture.h"

namespace vorlan {
namespace {
namespace thread_test {

using namespace std::chrono_literals;

// Runs until its break test fires, then answers its parameter.
class LoopThread : public Thread {
 public:
  ~LoopThread() override { End(); }
  int32_t Main() override {
    ranOn.store(CurrentThreadId());
    while (!TestBreak()) std::this_thread::sleep_for(1ms);
    lastBreak.store(TestBreak());
    return Parameter();
  }
  std::atomic<int32_t> ranOn{0};
  std::atomic<int32_t> lastBreak{-1};
};

// Finishes by itself after `steps` milliseconds.
class ShortThread : public Thread {
 public:
  explicit ShortThread(int32_t steps = 0) : steps_(steps) {}
  ~ShortThread() override { End(); }
  int32_t Main() override {
    for (int32_t i = 0; i < steps_ && !TestBreak(); ++i) std::this_thread::sleep_for(1ms);
    return 100 + Parameter();
  }

 private:
  int32_t steps_;
};

// A controller whose break test the test sets.
class Controller : public Thread {
 public:
  int32_t TestBreak() override { return stop.load(); }
  std::atomic<int32_t> stop{0};
};

// Reports the size of the stack it runs on.
class StackThread : public Thread {
 public:
  int32_t Main() override {
    pthread_attr_t attr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstacksize(&attr, &size);
      pthread_attr_destroy(&attr);
    }
    stack = size;
    return 1;
  }
  std::atomic<size_t> stack{0};
};

TEST(ThreadTest, StackSizeIsSetPerThreadAndNeverBelowTheDefault) {
  StackThread big;
  big.SetStackBytes(4 * 1024 * 1024);
  ASSERT_EQ(big.Start(true, 0), 1);
  big.Wait();
  EXPECT_GE(big.stack.load(), size_t{4 * 1024 * 1024});

  StackThread small;
  small.SetStackBytes(1000);
  EXPECT_EQ(small.GetStackBytes(), Thread::kStackBytes);
  ASSERT_EQ(small.Start(true, 0), 1);
  small.Wait();
  EXPECT_GE(small.stack.load(), size_t{Thread::kStackBytes});
  EXPECT_LT(small.stack.load(), size_t{4 * 1024 * 1024});
}

// Recursion guards trust this figure: it must lie within the stack the thread
// was given, and the main thread's must reach past what is mapped so far.
TEST(ThreadTest, StackLeftLiesWithinTheThreadsStack) {
  class Measure : public Thread {
   public:
    int32_t Main() override {
      left = GetStackBytesLeft();
      pthread_attr_t attr;
      if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
      }
      return 1;
    }
    size_t left = 0, size = 0;
  };
  // The system may give the thread a larger stack it kept from an earlier one.
  Measure thread;
  thread.SetStackBytes(1024 * 1024);
  ASSERT_EQ(thread.Start(true, 0), 1);
  thread.Wait();
  EXPECT_GT(thread.left, size_t{768 * 1024});
  EXPECT_LT(thread.left, thread.size);
  EXPECT_GT(GetStackBytesLeft(), size_t{1024 * 1024});
}

TEST(ThreadTest, StartInTheCallersThreadRunsMainBeforeReturning) {
  class Once : public Thread {
   public:
    int32_t Main() override {
      ranOn = CurrentThreadId();
      breakInside = TestBreak();
      runningInside = IsRunning();
      return 55;
    }
    int32_t ranOn = 0, breakInside = -1, runningInside = -1;
  } once;
  EXPECT_EQ(once.Start(false, 9), 0);
  EXPECT_EQ(once.ranOn, CurrentThreadId());
  EXPECT_EQ(once.breakInside, 0);
  EXPECT_EQ(once.runningInside, 1);
  EXPECT_EQ(once.Parameter(), 9);
  EXPECT_EQ(once.IsRunning(), 0);
  EXPECT_EQ(once.TestBreak(), 2);
  EXPECT_EQ(once.Result(), 0);
  EXPECT_EQ(once.CreatorId(), CurrentThreadId());
}

TEST(ThreadTest, StartedThreadStopsOnRequestAndEndGivesItsResult) {
  LoopThread thread;
  EXPECT_EQ(thread.TestBreak(), 1);  // not running
  ASSERT_EQ(thread.Start(true, 42), 1);
  while (thread.ranOn.load() == 0) std::this_thread::sleep_for(1ms);
  EXPECT_NE(thread.ranOn.load(), CurrentThreadId());
  EXPECT_EQ(thread.IsRunning(), 1);
  EXPECT_EQ(thread.End(), 42);
  EXPECT_EQ(thread.lastBreak.load(), 2);
  EXPECT_EQ(thread.IsRunning(), 0);
  EXPECT_EQ(thread.Result(), 42);

  // A second start clears the stop request.
  thread.ranOn.store(0);
  ASSERT_EQ(thread.Start(true, 43), 1);
  while (thread.ranOn.load() == 0) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(thread.TestBreak(), 0);
  EXPECT_EQ(thread.End(), 43);
}

TEST(ThreadTest, WaitReturnsTheResultOfAThreadThatEndsByItself) {
  ShortThread thread(5);
  ASSERT_EQ(thread.Start(true, 7), 1);
  EXPECT_EQ(thread.Wait(), 107);
  EXPECT_EQ(thread.IsRunning(), 0);
  // Restarting a running thread ends the old run first.
  LoopThread loop;
  ASSERT_EQ(loop.Start(true, 1), 1);
  ASSERT_EQ(loop.Start(true, 2), 1);
  EXPECT_EQ(loop.End(), 2);
}

TEST(ThreadTest, QuitFlagBreaksWhateverTheState) {
  LoopThread thread;
  QuitFlag.store(1);
  EXPECT_EQ(thread.TestBreak(), 3);
  ASSERT_EQ(thread.Start(true, 0), 1);
  EXPECT_EQ(thread.Wait(), 0);  // the loop ends by itself
  EXPECT_EQ(thread.lastBreak.load(), 3);
  QuitFlag.store(0);
}

// Code that cannot reach its Thread asks the system thread: the stop request
// of the Thread running there, of one running that one synchronously, and the
// quit; a derived break test does not count.
TEST(ThreadTest, StopRequestedHereAnswersForTheThreadsRunningOnTheCaller) {
  // Loops on the caller's answer only; a nested one runs inside synchronously.
  class Asking : public Thread {
   public:
    int32_t TestBreak() override { return 1; }
    int32_t Main() override {
      firstAnswer.store(StopRequestedHere() ? 1 : 0);
      started.store(true);
      if (inner) {
        inner->Start(false, 0);
        return 2;
      }
      while (!StopRequestedHere()) std::this_thread::sleep_for(1ms);
      return 1;
    }
    Asking* inner = nullptr;
    std::atomic<bool> started{false};
    std::atomic<int32_t> firstAnswer{-1};
  };
  EXPECT_FALSE(StopRequestedHere());

  Asking alone;
  ASSERT_EQ(alone.Start(true, 0), 1);
  while (!alone.started.load()) std::this_thread::yield();
  EXPECT_EQ(alone.firstAnswer.load(), 0);
  EXPECT_TRUE(test::EndsWithin([&] { alone.End(); }));
  EXPECT_EQ(alone.Result(), 1);

  // The stop of the outer run reaches the inner one, on a park's thread too.
  ThreadPark park;
  Asking outer, inner;
  outer.inner = &inner;
  outer.SetPark(&park);
  ASSERT_EQ(outer.Start(true, 0), 1);
  while (!inner.started.load()) std::this_thread::yield();
  EXPECT_EQ(inner.firstAnswer.load(), 0);
  EXPECT_TRUE(test::EndsWithin([&] { outer.End(); }));
  EXPECT_EQ(outer.Result(), 2);
  // The park's thread runs the next work with no Thread of before.
  std::atomic<int32_t> later{-1};
  struct Later : PostedWork {
    std::atomic<int32_t>* answer;
    void Run() override { answer->store(StopRequestedHere() ? 1 : 0); }
  };
  auto* work = new Later;
  work->answer = &later;
  ASSERT_TRUE(park.Post(work, 0));
  while (later.load() < 0) std::this_thread::yield();
  EXPECT_EQ(later.load(), 0);
  EXPECT_EQ(park.ThreadCount(), 1);

  // The quit counts on every thread, a Thread's or not.
  QuitFlag.store(1);
  bool elsewhere = false;
  std::thread([&] { elsewhere = StopRequestedHere(); }).join();
  EXPECT_TRUE(elsewhere);
  EXPECT_TRUE(StopRequestedHere());
  QuitFlag.store(0);
}

TEST(ThreadTest, DestroyingARunningThreadEndsItAndSaysSo) {
  // Main touches nothing of a derived object once it runs, so the base
  // destructor may end it.
  class Bare : public Thread {
   public:
    int32_t Main() override {
      started.store(true);
      Thread* self = this;
      while (!self->Thread::TestBreak()) std::this_thread::sleep_for(1ms);
      return 0;
    }
    std::atomic<bool> started{false};
  };
  TraceCapture trace;
  {
    Bare bare;
    ASSERT_EQ(bare.Start(true, 0), 1);
    while (!bare.started.load()) std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(trace.texts, (std::vector<std::string>{"OOPS, THREAD killed"}));
}

// A kept thread behaves as a new one to its Thread: running state, break
// test, stop and result; a later start wakes the same system thread.
TEST(ThreadParkTest, StartsThroughAParkReuseTheIdleSystemThread) {
  ThreadPark park;
  LoopThread loop;
  loop.SetPark(&park);
  ASSERT_EQ(loop.Start(true, 7), 1);
  while (loop.ranOn.load() == 0) std::this_thread::sleep_for(1ms);
  EXPECT_NE(loop.ranOn.load(), CurrentThreadId());
  EXPECT_EQ(loop.IsRunning(), 1);
  EXPECT_EQ(loop.TestBreak(), 0);
  EXPECT_EQ(loop.End(), 7);
  EXPECT_EQ(loop.lastBreak.load(), 2);
  EXPECT_EQ(loop.IsRunning(), 0);
  const int32_t first = loop.ranOn.exchange(0);

  ShortThread quick(2);
  quick.SetPark(&park);
  for (int32_t round = 0; round < 3; ++round) {
    ASSERT_EQ(quick.Start(true, round), 1);
    EXPECT_EQ(quick.Wait(), 100 + round);
  }
  ASSERT_EQ(loop.Start(true, 8), 1);
  while (loop.ranOn.load() == 0) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(loop.ranOn.load(), first);
  EXPECT_EQ(loop.End(), 8);
  EXPECT_EQ(park.ThreadCount(), 1);
}

// Busy threads are never shared: runs at once get threads of their own, and a
// run needing a larger stack than any idle thread has gets a new one.
TEST(ThreadParkTest, GrowsOnlyForRunsAtOnceAndForLargerStacks) {
  ThreadPark park;
  LoopThread loops[3];
  for (LoopThread& loop : loops) {
    loop.SetPark(&park);
    ASSERT_EQ(loop.Start(true, 0), 1);
  }
  for (LoopThread& loop : loops) {
    while (loop.ranOn.load() == 0) std::this_thread::sleep_for(1ms);
  }
  EXPECT_NE(loops[0].ranOn.load(), loops[1].ranOn.load());
  EXPECT_NE(loops[1].ranOn.load(), loops[2].ranOn.load());
  EXPECT_NE(loops[0].ranOn.load(), loops[2].ranOn.load());
  for (LoopThread& loop : loops) loop.End();
  EXPECT_EQ(park.ThreadCount(), 3);

  StackThread big;
  big.SetStackBytes(4 * Thread::kStackBytes);
  big.SetPark(&park);
  ASSERT_EQ(big.Start(true, 0), 1);
  big.Wait();
  EXPECT_GE(big.stack.load(), size_t{4 * Thread::kStackBytes});
  EXPECT_EQ(park.ThreadCount(), 4);
  StackThread small;
  small.SetPark(&park);
  for (int32_t round = 0; round < 4; ++round) {
    ASSERT_EQ(small.Start(true, 0), 1);
    small.Wait();
  }
  EXPECT_EQ(park.ThreadCount(), 4);
}

// The group's hand-out pattern: a finished worker found by WaitAny is started
// again at once, and the park's threads end with the park.
TEST(ThreadParkTest, WaitAnyAndRestartOverKeptThreads) {
  Controller controller;
  std::atomic<int32_t> runs{0};
  class Counting : public Thread {
   public:
    ~Counting() override { End(); }
    int32_t Main() override {
      runs->fetch_add(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(Parameter()));
      return 1;
    }
    std::atomic<int32_t>* runs = nullptr;
  };
  {
    ThreadPark park;
    Counting workers[4];
    ThreadGroup group;
    ASSERT_EQ(group.Init(&controller), 1);
    for (Counting& worker : workers) {
      worker.runs = &runs;
      worker.SetPark(&park);
      ASSERT_EQ(group.Add(&worker), 1);
      ASSERT_EQ(worker.Start(true, 1), 1);
    }
    for (int32_t handOut = 0; handOut < 40; ++handOut) {
      Thread* idle = group.WaitAny();
      ASSERT_NE(idle, nullptr);
      ASSERT_EQ(idle->Start(true, handOut % 3), 1);
    }
    group.WaitAll();
    EXPECT_EQ(runs.load(), 44);
    EXPECT_LE(park.ThreadCount(), 4);
    group.EndAll();
  }
}

// Workers sharing one lock, as render workers share a script shader's engine:
// the first in the group waits for the lock the last holds until its stop.
// Ending them one by one would wait on the first for good.
TEST(ThreadGroupTest, EndAllRequestsEveryStopBeforeItWaits) {
  std::mutex shared;
  std::atomic<bool> held{false};
  class Holder : public Thread {
   public:
    int32_t Main() override {
      std::lock_guard<std::mutex> lock(*shared);
      held->store(true);
      while (!StopRequestedHere()) std::this_thread::sleep_for(1ms);
      return 1;
    }
    std::mutex* shared = nullptr;
    std::atomic<bool>* held = nullptr;
  };
  class Waiter : public Thread {
   public:
    int32_t Main() override {
      std::lock_guard<std::mutex> lock(*shared);
      return 2;
    }
    std::mutex* shared = nullptr;
  };
  Controller controller;
  Holder holder;
  Waiter waiter;
  holder.shared = waiter.shared = &shared;
  holder.held = &held;
  ThreadGroup group;
  ASSERT_EQ(group.Init(&controller), 1);
  ASSERT_EQ(group.Add(&waiter), 1);
  ASSERT_EQ(group.Add(&holder), 1);
  ASSERT_EQ(holder.Start(true, 0), 1);
  while (!held.load()) std::this_thread::yield();
  ASSERT_EQ(waiter.Start(true, 0), 1);
  EXPECT_TRUE(test::EndsWithin([&] { group.EndAll(); }));
  EXPECT_EQ(holder.Result(), 1);
  EXPECT_EQ(waiter.Result(), 2);
  EXPECT_EQ(group.Count(), 0);
}

TEST(ThreadGroupTest, HoldsSixteenThreadsUnderAController) {
  ShortThread threads[17];
  Controller controller;
  ThreadGroup group;
  EXPECT_EQ(group.Add(&threads[0]), 0);  // no controller yet
  EXPECT_EQ(group.Init(nullptr), 0);
  ASSERT_EQ(group.Init(&controller), 1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(group.Add(&threads[i]), 1) << i;
  EXPECT_EQ(group.Add(&threads[16]), 0);
  EXPECT_EQ(group.Count(), 16);
  for (int i = 0; i < 16; ++i) ASSERT_EQ(threads[i].Start(true, i), 1);
  group.WaitAll();
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(threads[i].IsRunning(), 0);
    EXPECT_EQ(threads[i].Result(), 100 + i);
  }
  EXPECT_EQ(group.Count(), 16);
}

TEST(ThreadGroupTest, ControllersBreakEndsAllWorkers) {
  Controller controller;
  LoopThread workers[4];
  ThreadGroup group;
  group.Init(&controller);
  for (LoopThread& worker : workers) {
    group.Add(&worker);
    ASSERT_EQ(worker.Start(true, 0), 1);
  }
  std::thread breaker([&controller] {
    std::this_thread::sleep_for(20ms);
    controller.stop.store(1);
  });
  group.WaitAll();
  breaker.join();
  EXPECT_EQ(group.Count(), 0);
  for (LoopThread& worker : workers) {
    EXPECT_EQ(worker.IsRunning(), 0);
    EXPECT_EQ(worker.lastBreak.load(), 2);
  }
}

TEST(ThreadGroupTest, WaitAnyGivesTheFirstFinishedOrNoneOnBreak) {
  Controller controller;
  LoopThread slow;
  ShortThread quick(10);
  ThreadGroup group;
  EXPECT_EQ(group.WaitAny(), nullptr);  // no controller
  group.Init(&controller);
  EXPECT_EQ(group.WaitAny(), nullptr);  // no threads
  group.Add(&slow);
  group.Add(&quick);
  ASSERT_EQ(slow.Start(true, 0), 1);
  ASSERT_EQ(quick.Start(true, 0), 1);
  EXPECT_EQ(group.WaitAny(), &quick);

  ASSERT_EQ(quick.Start(true, 0), 1);
  controller.stop.store(1);
  EXPECT_EQ(group.WaitAny(), nullptr);
  EXPECT_EQ(group.Count(), 0);
  EXPECT_EQ(slow.IsRunning(), 0);
}

TEST(ProcessorCountTest, SetBitsOfTheMaskClampedTo1To16) {
  struct Case {
    int32_t bits, count;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {8, 8}, {16, 16}, {24, 16}, {64, 16}};
  for (const Case& c : cases) EXPECT_EQ(ClampProcessorCount(c.bits), c.count) << c.bits;

  InitThreads();
  cpu_set_t set;
  ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
  EXPECT_EQ(GetProcessorCount(), ClampProcessorCount(CPU_COUNT(&set)));
  EXPECT_TRUE(IsGuiThread());
  bool workerIsGui = true;
  std::thread([&] { workerIsGui = IsGuiThread(); }).join();
  EXPECT_FALSE(workerIsGui);
}

TEST(GlobalLockTest, SameThreadMayEnterAgainOthersWait) {
  EXPECT_FALSE(GlobalLockHeldHere());
  EnterGlobalLock();
  EnterGlobalLock();
  std::atomic<int> entered{0};
  std::atomic<bool> heldInOther{true};
  std::thread other([&] {
    heldInOther = GlobalLockHeldHere();
    GlobalLockGuard guard;
    entered.store(1);
  });
  LeaveGlobalLock();
  EXPECT_TRUE(GlobalLockHeldHere());
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(entered.load(), 0);
  LeaveGlobalLock();
  EXPECT_FALSE(GlobalLockHeldHere());
  other.join();
  EXPECT_EQ(entered.load(), 1);
  EXPECT_FALSE(heldInOther.load());
}

TEST(FlagLockTest, SecondLockWaitsForUnlockFromAnotherThread) {
  int32_t flag = 0;
  FlagLock(&flag);
  EXPECT_EQ(flag, 1);
  std::atomic<int> got{0};
  std::thread other([&] {
    FlagLock(&flag);
    got.store(1);
    FlagUnlock(&flag);
  });
  std::this_thread::sleep_for(40ms);
  EXPECT_EQ(got.load(), 0);
  FlagUnlock(&flag);
  other.join();
  EXPECT_EQ(got.load(), 1);
  EXPECT_EQ(flag, 0);

  // Many threads counting under one flag lock lose no increments.
  int32_t counterFlag = 0;
  int64_t counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        FlagLock(&counterFlag);
        ++counter;
        FlagUnlock(&counterFlag);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, 200);
}

std::atomic<int> pumped{0};
void CountPump() { pumped.fetch_add(1); }

TEST(WaitPumpTest, GuiThreadKeepsHandlingEventsWhileItWaits) {
  InitThreads();
  pumped.store(0);
  WaitPumpHook old = SetWaitPumpHook(CountPump);
  // A worker that can only finish once the waiting GUI thread handled its events.
  class NeedsGui : public Thread {
   public:
    ~NeedsGui() override { End(); }
    int32_t Main() override {
      while (pumped.load() < 5) std::this_thread::sleep_for(1ms);
      return 1;
    }
  } worker;
  ASSERT_EQ(worker.Start(true, 0), 1);
  EXPECT_EQ(worker.Wait(), 1);

  // WaitTenths pumps as well; a count below 1 returns at once.
  pumped.store(0);
  const auto begin = std::chrono::steady_clock::now();
  WaitTenths(1);
  EXPECT_GE(std::chrono::steady_clock::now() - begin, 100ms);
  EXPECT_GT(pumped.load(), 0);
  pumped.store(0);
  WaitTenths(0);
  WaitTenths(-3);
  EXPECT_EQ(pumped.load(), 0);

  // Other threads never call the hook.
  std::thread([] { WaitTenths(1); }).join();
  EXPECT_EQ(pumped.load(), 0);
  SetWaitPumpHook(old);
}

// Posted work runs on the park's kept threads and is deleted after its run;
// work still on its way when the park ends runs before the threads end.
TEST(ThreadParkTest, PostedWorkRunsOnceAndIsDeletedAlsoAtTheParksEnd) {
  struct Counted : public PostedWork {
    Counted(std::atomic<int32_t>* runs, std::atomic<int32_t>* gone) : runs(runs), gone(gone) {}
    ~Counted() override { gone->fetch_add(1); }
    void Run() override {
      std::this_thread::sleep_for(2ms);
      runs->fetch_add(1);
    }
    std::atomic<int32_t>* runs;
    std::atomic<int32_t>* gone;
  };
  std::atomic<int32_t> runs{0}, gone{0};
  {
    ThreadPark park;
    for (int32_t k = 0; k < 6; ++k) ASSERT_TRUE(park.Post(new Counted(&runs, &gone), Thread::kStackBytes));
    EXPECT_LE(park.ThreadCount(), 6);
    // A Thread started meanwhile never shares a thread with posted work.
    ShortThread quick(1);
    quick.SetPark(&park);
    ASSERT_EQ(quick.Start(true, 5), 1);
    EXPECT_EQ(quick.Wait(), 105);
  }
  EXPECT_EQ(runs.load(), 6);
  EXPECT_EQ(gone.load(), 6);
}

// Threads started together on a park each run once on a thread of their
// own; a second start reuses them, and threads without a common park start
// each on a new thread.
TEST(ThreadParkTest, StartingManyAtOnceRunsEachOnItsOwnKeptThread) {
  ThreadPark park;
  LoopThread loops[6];
  Thread* all[6];
  for (int32_t i = 0; i < 6; ++i) {
    loops[i].SetPark(&park);
    all[i] = &loops[i];
  }
  for (int32_t round = 0; round < 2; ++round) {
    ASSERT_EQ(Thread::StartAll(all, 6, 40 + round), 1);
    std::set<int32_t> ids;
    for (LoopThread& loop : loops) {
      while (loop.ranOn.load() == 0) std::this_thread::sleep_for(1ms);
      ids.insert(loop.ranOn.exchange(0));
    }
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(ids.count(CurrentThreadId()), 0u);
    for (LoopThread& loop : loops) EXPECT_EQ(loop.End(), 40 + round);
    EXPECT_EQ(park.ThreadCount(), 6);
  }
  LoopThread apart[2];
  Thread* own[2] = {&apart[0], &apart[1]};
  ASSERT_EQ(Thread::StartAll(own, 2, 3), 1);
  for (LoopThread& loop : apart) EXPECT_EQ(loop.End(), 3);
}

}  // namespace thread_test
}  // namespace
}  // namespace vorlan
