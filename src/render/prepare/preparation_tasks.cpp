#include "render/prepare/preparation_tasks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>

#include "platform/os/thread.h"
#include "render/render_job.h"

namespace vorlan {

namespace {

// The tasks not taken yet, and whether taking has ended early.
struct TaskShare {
  const std::function<int32_t(int32_t)>* run;
  int32_t count;
  std::atomic<int32_t> next{0};
  std::atomic<int32_t> halted{0};

  // One more task, false when none is left or taking has ended.
  bool TakeOne() {
    if (halted.load()) return false;
    const int32_t task = next.fetch_add(1);
    if (task >= count) return false;
    if (!(*run)(task)) halted.store(1);
    return true;
  }
};

class TaskHelper : public Thread {
 public:
  ~TaskHelper() override { End(); }
  int32_t Main() override {
    while (share->TakeOne()) {
    }
    return 1;
  }
  TaskShare* share = nullptr;
};

// Notes when its work began.
class WakeProbe : public Thread {
 public:
  ~WakeProbe() override { End(); }
  int32_t Main() override {
    begun = std::chrono::steady_clock::now();
    return 1;
  }
  std::chrono::steady_clock::time_point begun;
};

int64_t MeasureWake() {
  ThreadPark park;
  WakeProbe probe;
  probe.SetStackBytes(kRenderStackBytes);
  probe.SetPark(&park);
  // The first start makes the thread; the later ones only wake it.
  if (!probe.Start(true, 0)) return 0;
  probe.Wait();
  int64_t least = INT64_MAX;
  for (int32_t k = 0; k < 3; ++k) {
    const auto start = std::chrono::steady_clock::now();
    if (!probe.Start(true, 0)) return 0;
    probe.Wait();
    least = std::min<int64_t>(least, std::chrono::duration_cast<std::chrono::nanoseconds>(probe.begun - start).count());
  }
  return std::max<int64_t>(least, 1);
}

}  // namespace

int64_t ThreadWakeNanos() {
  static const int64_t nanos = MeasureWake();
  return nanos;
}

int32_t RunPreparationTasks(int32_t threads, int32_t taskCount, const std::function<int32_t(int32_t task)>& run,
                            const std::function<int32_t()>& stop, const std::function<int32_t()>& first,
                            ThreadPark* park) {
  TaskShare share;
  share.run = &run;
  share.count = taskCount;
  // Never more threads than tasks, nor than a picture has workers.
  const int32_t helpers = std::clamp(std::min(threads, taskCount), 1, ThreadGroup::kMaxThreads) - 1;
  TaskHelper helper[ThreadGroup::kMaxThreads - 1];
  for (int32_t i = 0; i < helpers; ++i) {
    helper[i].share = &share;
    helper[i].SetStackBytes(kRenderStackBytes);
    helper[i].SetPark(park);
    helper[i].Start(true, 0);
  }
  if (first && !first()) share.halted.store(1);
  for (;;) {
    if (stop()) {
      share.halted.store(1);
      break;
    }
    if (!share.TakeOne()) break;
  }
  for (int32_t i = 0; i < helpers; ++i) helper[i].Wait();
  return share.halted.load() ? 0 : 1;
}

std::vector<int32_t> CutIntoTasks(int32_t itemCount, int64_t share, const std::function<int64_t(int32_t item)>& weight) {
  std::vector<int32_t> start;
  int64_t load = 0;
  for (int32_t i = 0; i < itemCount; ++i) {
    const int64_t w = weight(i);
    if (w <= 0) continue;
    if (start.empty() || load >= share) {
      start.push_back(i);
      load = 0;
    }
    load += w;
  }
  start.push_back(itemCount);
  return start;
}

}  // namespace vorlan
