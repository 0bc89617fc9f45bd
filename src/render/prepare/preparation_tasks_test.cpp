#include "render/prepare/preparation_tasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/os/thread.h"

namespace vorlan {
namespace {
namespace preparation_tasks_test {

TEST(PreparationTasks, EveryTaskRunsOnceOnAnyNumberOfThreads) {
  struct Case {
    int32_t threads, tasks;
  };
  // No task, one, more threads than tasks, more than a picture's sixteen.
  for (const Case c : {Case{1, 0}, Case{4, 0}, Case{1, 1}, Case{4, 1}, Case{8, 3}, Case{1, 50}, Case{4, 500},
                       Case{40, 500}}) {
    std::vector<std::atomic<int32_t>> runs(size_t(c.tasks));
    // Each hand is one thread (callers keep per-hand scratch), the caller's 0.
    std::mutex lock;
    std::map<int32_t, std::set<std::thread::id>> threadsOfHand;
    auto run = [&](int32_t task, int32_t hand) {
      runs[size_t(task)].fetch_add(1);
      std::lock_guard<std::mutex> guard(lock);
      threadsOfHand[hand].insert(std::this_thread::get_id());
      return 1;
    };
    EXPECT_EQ(RunPreparationTasks(c.threads, c.tasks, run, [] { return 0; }), 1);
    for (int32_t t = 0; t < c.tasks; ++t) {
      EXPECT_EQ(runs[size_t(t)].load(), 1) << "task " << t << " of " << c.tasks << " on " << c.threads;
    }
    for (const auto& [hand, ids] : threadsOfHand) {
      EXPECT_GE(hand, 0);
      EXPECT_LT(hand, std::min(c.threads, int32_t(ThreadGroup::kMaxThreads)));
      EXPECT_EQ(ids.size(), 1u) << "hand " << hand;
      if (hand == 0) {
        EXPECT_EQ(*ids.begin(), std::this_thread::get_id());
      }
    }
  }
}

TEST(PreparationTasks, AFailureOrAStopStartsNoFurtherTask) {
  // One thread takes the tasks in order, so the count is exact.
  int32_t ran = 0;
  auto failFourth = [&ran](int32_t task, int32_t) {
    ++ran;
    return task == 3 ? 0 : 1;
  };
  EXPECT_EQ(RunPreparationTasks(1, 100, failFourth, [] { return 0; }), 0);
  EXPECT_EQ(ran, 4);
  ran = 0;
  int32_t asked = 0;
  auto count = [&ran](int32_t, int32_t) { return ++ran, 1; };
  EXPECT_EQ(RunPreparationTasks(1, 100, count, [&asked] { return ++asked > 5 ? 1 : 0; }), 0);
  EXPECT_EQ(ran, 5);

  // Several threads: no task runs twice, and the answer is 0.
  for (const bool stop : {false, true}) {
    std::vector<std::atomic<int32_t>> runs(1000);
    auto run = [&runs, stop](int32_t task, int32_t) { return runs[size_t(task)].fetch_add(1) == 0 && (stop || task != 3); };
    EXPECT_EQ(RunPreparationTasks(4, 1000, run, [stop] { return stop ? 1 : 0; }), 0);
    for (const auto& r : runs) EXPECT_LE(r.load(), 1);
  }
}

// The calling thread's own work runs once, on that thread, while helpers take
// tasks, and its failure ends the taking; with one thread after the tasks,
// unless one failed, and its failure is the answer.
TEST(PreparationTasks, TheCallersOwnWorkRunsOnItsThreadBesideTheTasks) {
  const std::thread::id caller = std::this_thread::get_id();
  for (const int32_t threads : {1, 4}) {
    std::atomic<int32_t> ran{0};
    int32_t firstRuns = 0, tasksBefore = -1;
    bool onCaller = false;
    auto first = [&] {
      ++firstRuns;
      onCaller = std::this_thread::get_id() == caller;
      tasksBefore = ran.load();
      return 1;
    };
    auto run = [&ran](int32_t, int32_t) { return ran.fetch_add(1), 1; };
    EXPECT_EQ(RunPreparationTasks(threads, 200, run, [] { return 0; }, first), 1) << threads;
    EXPECT_EQ(firstRuns, 1) << threads;
    EXPECT_TRUE(onCaller) << threads;
    EXPECT_EQ(ran.load(), 200) << threads;
    if (threads == 1) {
      EXPECT_EQ(tasksBefore, 200);
    }
  }
  // No task at all still runs it.
  int32_t firstRuns = 0;
  EXPECT_EQ(RunPreparationTasks(4, 0, [](int32_t, int32_t) { return 1; }, [] { return 0; }, [&] { return ++firstRuns; }), 1);
  EXPECT_EQ(firstRuns, 1);
  // Its failure: with helpers no task starts after it; alone it fails the run.
  std::atomic<int32_t> ran{0};
  auto count = [&ran](int32_t, int32_t) { return ran.fetch_add(1), 1; };
  EXPECT_EQ(RunPreparationTasks(1, 100, count, [] { return 0; }, [] { return 0; }), 0);
  EXPECT_EQ(ran.load(), 100);
  ran = 0;
  firstRuns = 0;
  auto failing = [&](int32_t task, int32_t) { return ran.fetch_add(1), task == 3 ? 0 : 1; };
  EXPECT_EQ(RunPreparationTasks(1, 100, failing, [] { return 0; }, [&] { return ++firstRuns; }), 0);
  EXPECT_EQ(firstRuns, 0);
}

TEST(PreparationTasks, CutsRunsByWeightAndSkipsLeadingWeightlessItems) {
  struct Case {
    std::vector<int64_t> weights;
    int64_t share;
    std::vector<int32_t> starts;
  };
  for (const Case& c : {Case{{}, 3, {0}}, Case{{0, 0}, 3, {2}}, Case{{4}, 3, {0, 1}},
                        Case{{0, 0, 5, 1, 1, 0, 7}, 3, {2, 3, 7}}, Case{{1, 1, 1, 1, 1}, 2, {0, 2, 4, 5}},
                        Case{{2, 0, 2, 0}, 100, {0, 4}}}) {
    const auto weight = [&c](int32_t i) { return c.weights[size_t(i)]; };
    EXPECT_EQ(CutIntoTasks(int32_t(c.weights.size()), c.share, weight), c.starts) << c.weights.size() << " items";
  }
}

}  // namespace preparation_tasks_test
}  // namespace
}  // namespace vorlan
