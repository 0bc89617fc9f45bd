#include "render/prepare/preparation_tasks.h"

#include <algorithm>
#include <atomic>

#include "platform/os/thread.h"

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

}  // namespace

int32_t RunPreparationTasks(int32_t threads, int32_t taskCount, const std::function<int32_t(int32_t task)>& run,
                            const std::function<int32_t()>& stop, const std::function<int32_t()>& first) {
  TaskShare share;
  share.run = &run;
  share.count = taskCount;
  // Never more threads than tasks, nor than a picture has workers.
  const int32_t helpers = std::clamp(std::min(threads, taskCount), 1, ThreadGroup::kMaxThreads) - 1;
  TaskHelper helper[ThreadGroup::kMaxThreads - 1];
  for (int32_t i = 0; i < helpers; ++i) {
    helper[i].share = &share;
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
