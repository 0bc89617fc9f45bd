#include "render/prepare/preparation_tasks.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include "platform/os/thread.h"
#include "platform/os/work_share.h"
#include "render/render_job.h"

namespace vorlan {

namespace {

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

int64_t MeasureWake(ThreadPark* given) {
  ThreadPark own;
  ThreadPark& park = given ? *given : own;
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

int64_t ThreadWakeNanos(ThreadPark* park) {
  static const int64_t nanos = MeasureWake(park);
  return nanos;
}

int32_t RunPreparationTasks(int32_t threads, int32_t taskCount,
                            const std::function<int32_t(int32_t task, int32_t hand)>& run,
                            const std::function<int32_t()>& stop, const std::function<int32_t()>& first,
                            ThreadPark* park) {
  WorkShare share(taskCount, [&run](int32_t task, int32_t hand) { return run(task, hand) != 0; });
  // Never more threads than tasks, nor than a picture has workers.
  const int32_t helpers = std::clamp(std::min(threads, taskCount), 1, ThreadGroup::kMaxThreads) - 1;
  share.Wake(park, helpers, kRenderStackBytes);
  // Alone, the caller's own work follows the tasks, as it would without a
  // share: run first, it only pushed the tasks' data out of the cache.
  if (helpers > 0 && first && !first()) share.Halt();
  for (;;) {
    if (stop()) {
      share.Halt();
      break;
    }
    if (!share.TakeOne()) break;
  }
  share.Finish();
  if (helpers == 0 && !share.Halted() && first && !first()) return 0;
  return share.Halted() ? 0 : 1;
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
