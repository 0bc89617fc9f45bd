#include "platform/os/thread.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os/debug_trace.h"
#include "platform/os/hook.h"

namespace vorlan {

std::atomic<int32_t> QuitFlag{0};

namespace {
std::atomic<int32_t> processorCount{1};
std::atomic<int32_t> guiThreadId{0};
Hook<WaitPumpHook> waitPumpHook;
std::recursive_mutex globalLock;

// Signalled whenever a started thread finishes, so waiters need not spin.
// Never destroyed: a parked thread may still be signalling its finish while the
// process exits, after the waiter it woke has returned from main.
struct FinishSignal {
  std::mutex mutex;
  std::condition_variable finished;
};

FinishSignal& Finish() {
  static FinishSignal* signal = new FinishSignal;
  return *signal;
}

using Clock = std::chrono::steady_clock;

void NotifyFinished() {
  FinishSignal& signal = Finish();
  std::lock_guard<std::mutex> lock(signal.mutex);
  signal.finished.notify_all();
}

// Sleeps at most `slice` or until done() holds. done() is asked under the
// finish lock, which a finishing thread takes after clearing its running word:
// a finish between the caller's own check and the sleep is not missed, which
// cost the picture hand-out up to its whole slice.
template <class Done>
void WaitForAnyFinish(std::chrono::milliseconds slice, const Done& done) {
  FinishSignal& signal = Finish();
  std::unique_lock<std::mutex> lock(signal.mutex);
  signal.finished.wait_for(lock, slice, done);
}

// Between polls the GUI thread handles its events, so a worker that needs a
// window of the waiting GUI thread cannot block it.
void PumpIfGui() {
  if (IsGuiThread()) waitPumpHook.Call();
}

// The innermost Thread whose Main runs on this system thread.
thread_local Thread* t_running = nullptr;
}  // namespace

// Marks the Thread as the one running on this system thread for Main's run.
class Thread::RunScope {
 public:
  explicit RunScope(Thread* thread) : thread_(thread) {
    thread->outer_ = t_running;
    t_running = thread;
  }
  ~RunScope() { t_running = thread_->outer_; }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  Thread* thread_;
};

bool StopRequestedHere() {
  if (QuitFlag.load(std::memory_order_relaxed)) return true;
  for (const Thread* t = t_running; t; t = t->outer_) {
    if (t->stop_.load(std::memory_order_relaxed)) return true;
  }
  return false;
}

Thread::Thread() = default;

Thread::~Thread() {
  if (IsRunning()) {
    DebugTrace("OOPS, THREAD killed");
    Thread::End();
  }
  JoinHandle();
}

int32_t Thread::Main() { return 0; }

int32_t Thread::TestBreak() {
  if (QuitFlag.load()) return 3;
  if (stop_.load()) return 2;
  if (running_.load() == 0) return 1;
  return 0;
}

void Thread::Prepare(int32_t parameter) {
  if (IsRunning()) End();
  JoinHandle();
  running_.store(1);
  result_.store(0);
  stop_.store(0);
  parameter_ = parameter;
  creator_ = CurrentThreadId();
}

void Thread::FailStart() {
  running_.store(0);
  result_.store(0);
  stop_.store(1);
}

int32_t Thread::Start(bool async, int32_t parameter) {
  Prepare(parameter);
  if (async && park_) {
    if (park_->Launch(this)) return 1;
    FailStart();
    return 0;
  }
  if (async) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, static_cast<size_t>(stackBytes_));
    const int error = pthread_create(&handle_, &attr, &Thread::ThreadEntry, this);
    pthread_attr_destroy(&attr);
    if (error == 0) {
      hasHandle_.store(true);
      return 1;
    }
    FailStart();
    return 0;
  }

  // In the caller's thread: the same code without a thread; the result is not kept.
  running_.store(CurrentThreadId());
  {
    RunScope scope(this);
    Main();
  }
  running_.store(0);
  result_.store(0);
  stop_.store(1);
  return 0;
}

int32_t Thread::StartAll(Thread* const* threads, int32_t count, int32_t parameter) {
  if (count <= 0) return 1;
  ThreadPark* park = threads[0]->park_;
  for (int32_t i = 1; i < count; ++i) {
    if (threads[i]->park_ != park) park = nullptr;
  }
  if (!park) {
    int32_t all = 1;
    for (int32_t i = 0; i < count; ++i) all &= threads[i]->Start(true, parameter);
    return all;
  }
  for (int32_t i = 0; i < count; ++i) threads[i]->Prepare(parameter);
  const int32_t launched = park->LaunchAll(threads, count);
  for (int32_t i = launched; i < count; ++i) threads[i]->FailStart();
  return launched == count ? 1 : 0;
}

void* Thread::ThreadEntry(void* object) {
  static_cast<Thread*>(object)->RunMain(nullptr, nullptr);
  return nullptr;
}

void Thread::RunMain(void (*beforeFinish)(void*), void* argument) {
  running_.store(CurrentThreadId());
  {
    RunScope scope(this);
    result_.store(Main());
  }
  if (beforeFinish) beforeFinish(argument);
  // The object may be gone as soon as running reads 0: touch it no more.
  running_.store(0);
  NotifyFinished();
}

int32_t Thread::End() {
  stop_.store(1);
  if (IsRunning()) {
    const auto begin = Clock::now();
    Wait();
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
    if (took > 600) DebugTrace("Killing took:%li ms", long(took));
  }
  return result_.load();
}

int32_t Thread::Wait() {
  // No priority boost here: an unprivileged process may not raise it.
  while (running_.load() != 0) {
    PumpIfGui();
    WaitForAnyFinish(std::chrono::milliseconds(1), [this] { return running_.load() == 0; });
  }
  JoinHandle();
  return result_.load();
}

int32_t Thread::IsRunning() { return running_.load() != 0; }

void Thread::JoinHandle() {
  // Only one waiter joins; the others see the handle gone.
  if (running_.load() != 0 || !hasHandle_.exchange(false)) return;
  pthread_join(handle_, nullptr);
}

// A slot's thread sleeps on its own word: a start wakes it without any lock
// the woken thread must take, since a starter that had to wait for such a
// lock lost its processor, and on a loaded machine milliseconds with it.
struct ThreadPark::Slot {
  static constexpr uint32_t kRun = 1;    // a run is given
  static constexpr uint32_t kClose = 2;  // the park ends
  pthread_t handle{};
  int32_t stackBytes = 0;
  // Set by a starter under the park's lock, cleared by the slot's thread once its run is over.
  std::atomic<bool> busy{false};
  std::atomic<uint32_t> signal{0};
  // The run: a Thread's Main or posted work, published by the kRun bit.
  Thread* job = nullptr;
  PostedWork* posted = nullptr;

  void Give() {
    signal.fetch_or(kRun, std::memory_order_release);
    signal.notify_one();
  }
  // Idle again: the next start may take it.
  void Idle() {
    signal.fetch_and(~kRun, std::memory_order_relaxed);
    busy.store(false, std::memory_order_release);
  }
};

struct ThreadPark::State {
  // Guards the slot list and the taking of slots.
  std::mutex mutex;
  // At most one slot per thread that can run at once; a render has at most 16 workers and their helpers.
  std::vector<Slot*> slots;
};

ThreadPark::ThreadPark() : state_(new State) {}

ThreadPark::~ThreadPark() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (Slot* slot : state_->slots) {
      slot->signal.fetch_or(Slot::kClose, std::memory_order_release);
      slot->signal.notify_one();
    }
  }
  for (Slot* slot : state_->slots) {
    pthread_join(slot->handle, nullptr);
    delete slot;
  }
  delete state_;
}

int32_t ThreadPark::ThreadCount() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return int32_t(state_->slots.size());
}

ThreadPark::Slot* ThreadPark::TakeSlot(int32_t stackBytes) {
  for (Slot* slot : state_->slots) {
    if (slot->stackBytes >= stackBytes && !slot->busy.load(std::memory_order_acquire)) {
      slot->busy.store(true, std::memory_order_relaxed);
      return slot;
    }
  }
  auto* slot = new Slot;
  slot->stackBytes = stackBytes;
  slot->busy.store(true, std::memory_order_relaxed);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, static_cast<size_t>(slot->stackBytes));
  const int error = pthread_create(&slot->handle, &attr, &ThreadPark::SlotEntry, slot);
  pthread_attr_destroy(&attr);
  if (error != 0) {
    delete slot;
    return nullptr;
  }
  state_->slots.push_back(slot);
  return slot;
}

bool ThreadPark::Launch(Thread* thread) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  Slot* slot = TakeSlot(thread->GetStackBytes());
  if (!slot) return false;
  slot->job = thread;
  slot->Give();
  return true;
}

int32_t ThreadPark::LaunchAll(Thread* const* threads, int32_t count) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  std::vector<Slot*> taken;
  for (int32_t i = 0; i < count; ++i) {
    Slot* slot = TakeSlot(threads[i]->GetStackBytes());
    if (!slot) break;
    slot->job = threads[i];
    taken.push_back(slot);
  }
  for (Slot* slot : taken) slot->Give();
  return int32_t(taken.size());
}

int32_t ThreadPark::PostAll(PostedWork* const* works, int32_t count, int32_t stackBytes) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  std::vector<Slot*> taken;
  for (int32_t i = 0; i < count; ++i) {
    Slot* slot = TakeSlot(std::max(stackBytes, Thread::kStackBytes));
    if (!slot) {
      for (int32_t k = i; k < count; ++k) delete works[k];
      break;
    }
    slot->posted = works[i];
    taken.push_back(slot);
  }
  for (Slot* slot : taken) slot->Give();
  return int32_t(taken.size());
}

bool ThreadPark::Post(PostedWork* work, int32_t stackBytes) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  Slot* slot = TakeSlot(std::max(stackBytes, Thread::kStackBytes));
  if (!slot) {
    delete work;
    return false;
  }
  slot->posted = work;
  slot->Give();
  return true;
}

void* ThreadPark::SlotEntry(void* object) {
  Slot* slot = static_cast<Slot*>(object);
  for (;;) {
    const uint32_t signal = slot->signal.load(std::memory_order_acquire);
    if (signal & Slot::kRun) {
      if (Thread* job = slot->job) {
        slot->job = nullptr;
        // Idle again before the thread reads as finished, so that a start
        // right after the finish finds this slot rather than making another.
        job->RunMain([](void* done) { static_cast<Slot*>(done)->Idle(); }, slot);
      } else {
        PostedWork* work = slot->posted;
        slot->posted = nullptr;
        work->Run();
        delete work;
        slot->Idle();
      }
      continue;
    }
    // Work still given when the park ends has run above.
    if (signal & Slot::kClose) return nullptr;
    slot->signal.wait(signal, std::memory_order_acquire);
  }
}

ThreadGroup::~ThreadGroup() {
  if (count_ > 0) EndAll();
}

int32_t ThreadGroup::Init(Thread* controller) {
  if (!controller) return 0;
  controller_ = controller;
  count_ = 0;
  return 1;
}

int32_t ThreadGroup::Add(Thread* thread) {
  if (!controller_ || !thread || count_ >= kMaxThreads) return 0;
  threads_[count_++] = thread;
  return 1;
}

void ThreadGroup::EndAll() {
  if (!controller_) return;
  for (int32_t i = 0; i < count_; ++i) threads_[i]->stop_.store(1);
  for (int32_t i = 0; i < count_; ++i) threads_[i]->End();
  count_ = 0;
}

void ThreadGroup::WaitAll() {
  if (!controller_) return;
  for (int32_t i = 0; i < count_; ++i) {
    // Wait in slices so that the controller's break test is seen while a worker runs.
    while (threads_[i]->IsRunning()) {
      if (controller_->TestBreak()) {
        EndAll();
        return;
      }
      PumpIfGui();
      WaitForAnyFinish(std::chrono::milliseconds(10), [this, i] { return !threads_[i]->IsRunning(); });
    }
    threads_[i]->Wait();
  }
}

Thread* ThreadGroup::WaitAny() {
  if (!controller_ || count_ == 0) return nullptr;
  for (;;) {
    if (controller_->TestBreak()) {
      EndAll();
      return nullptr;
    }
    for (int32_t i = 0; i < count_; ++i) {
      if (!threads_[i]->IsRunning()) return threads_[i];
    }
    // Slices as short as WaitAll's: the workers see a stop only once the
    // controller's break test ends them, and in 100 ms slices a worker of
    // slow rows ran its part to the end after the stop.
    WaitForAnyFinish(std::chrono::milliseconds(10), [this] {
      for (int32_t i = 0; i < count_; ++i) {
        if (!threads_[i]->IsRunning()) return true;
      }
      return false;
    });
  }
}

int32_t ClampProcessorCount(int32_t setBits) {
  if (setBits < 1) return 1;
  return setBits > 16 ? 16 : setBits;
}

void InitThreads() {
  guiThreadId.store(CurrentThreadId());
  cpu_set_t set;
  CPU_ZERO(&set);
  const int32_t bits = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
  processorCount.store(ClampProcessorCount(bits));
}

void ExitThreads() {}

int32_t GetProcessorCount() { return processorCount.load(); }

int32_t CurrentThreadId() { return int32_t(gettid()); }

bool IsGuiThread() {
  const int32_t gui = guiThreadId.load();
  return gui != 0 && gui == CurrentThreadId();
}

namespace {
// How often the calling thread holds the global lock (it is re-entrant).
thread_local int32_t globalLockDepth = 0;
}  // namespace

void EnterGlobalLock() {
  globalLock.lock();
  ++globalLockDepth;
}
void LeaveGlobalLock() {
  --globalLockDepth;
  globalLock.unlock();
}
bool GlobalLockHeldHere() { return globalLockDepth > 0; }

void FlagLock(int32_t* flag) {
  std::atomic_ref<int32_t> word(*flag);
  for (;;) {
    int32_t expected = 0;
    if (word.compare_exchange_strong(expected, 1)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void FlagUnlock(int32_t* flag) { std::atomic_ref<int32_t>(*flag).store(0); }

void WaitTenths(int32_t n) {
  if (n < 1) return;
  const auto end = Clock::now() + std::chrono::milliseconds(100) * n;
  for (;;) {
    PumpIfGui();
    const auto now = Clock::now();
    if (now >= end) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
    std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
  }
}

WaitPumpHook SetWaitPumpHook(WaitPumpHook hook) { return waitPumpHook.Set(hook); }

size_t GetStackBytesLeft() {
  // The stack's bounds, asked once per thread. A frame outside them (a tool
  // that runs the program on a stack of its own, as valgrind does with the
  // main thread) means the system's answer is not this stack's: unknown.
  struct Bounds {
    uintptr_t low = 0, high = 0;
  };
  thread_local const Bounds bounds = [] {
    Bounds b;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* base = nullptr;
      size_t size = 0;
      if (pthread_attr_getstack(&attr, &base, &size) == 0) {
        b.low = reinterpret_cast<uintptr_t>(base);
        b.high = b.low + size;
      }
      pthread_attr_destroy(&attr);
    }
    // The main thread's stack grows on demand up to its limit; the size the
    // system reports for it stops at the pages mapped so far under valgrind.
    rlimit limit{};
    if (b.high != 0 && getpid() == CurrentThreadId() &&
        getrlimit(RLIMIT_STACK, &limit) == 0) {
      const uintptr_t most = limit.rlim_cur == RLIM_INFINITY ? uintptr_t{8} << 20 : limit.rlim_cur;
      if (b.high - b.low < most && most < b.high) b.low = b.high - most;
    }
    return b;
  }();
  const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (here <= bounds.low || here >= bounds.high) return SIZE_MAX;
  return here - bounds.low;
}

}  // namespace vorlan
