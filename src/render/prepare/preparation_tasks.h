#pragma once
// Work of the per-picture preparation shared out over threads: the render
// workers do not run yet while the first context is built, so their
// processors take the tasks together with the building thread.
#include <cstdint>
#include <functional>
#include <vector>

namespace vorlan {

class ThreadPark;

// Runs run(0, hand) .. run(taskCount - 1, hand), each once, on the calling
// thread (hand 0) and up to threads - 1 helper threads (hands 1, 2, ..., below
// ThreadGroup::kMaxThreads), in no fixed order (a WorkShare). run answers 1
// done, 0 failed. The calling thread asks stop() before each task it takes;
// after a failure or a stop no task starts any more. Returns once every
// started task has ended, not waiting for helpers that had not woken by then:
// 1 when all ran and answered 1. A helper that cannot be started leaves its
// share to the others. When given, first() runs on the calling thread once the
// helpers are woken, before it takes tasks; its 0 ends the taking like a failed
// task. Without helpers it runs after the tasks, unless they failed or were
// stopped, and its 0 is then the answer. With a park the helpers run on its
// threads.
int32_t RunPreparationTasks(int32_t threads, int32_t taskCount,
                            const std::function<int32_t(int32_t task, int32_t hand)>& run,
                            const std::function<int32_t()>& stop, const std::function<int32_t()>& first = {},
                            ThreadPark* park = nullptr);

// The time a kept render thread takes from its start until its work begins,
// measured once per process on first use (the least of a few wakes). The
// first caller's park, when given, keeps the thread made for it, which the
// picture's workers then run on instead of making another.
int64_t ThreadWakeNanos(ThreadPark* park = nullptr);

// Cuts items 0 .. itemCount - 1 into runs of consecutive items, each closed
// once its weight reaches share: the first item of each run, then itemCount.
// Items of weight 0 before the first weighed one belong to no run.
std::vector<int32_t> CutIntoTasks(int32_t itemCount, int64_t share, const std::function<int64_t(int32_t item)>& weight);

}  // namespace vorlan
