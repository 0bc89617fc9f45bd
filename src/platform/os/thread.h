#pragma once
// Worker threads, thread groups, the processor count, the one global lock and
// the flag locks.
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vorlan {

class ThreadPark;

// 0 while the program runs, 1 from the moment it quits; never reset. Set by the
// main-loop step; tested by loops and Thread::TestBreak.
extern std::atomic<int32_t> QuitFlag;

// Every worker is a class derived from Thread overriding Main. Start runs Main on
// a new system thread (512 KB stack unless set otherwise) or at once in the
// caller's thread.
// A derived class whose Main uses its own members must End() in its own
// destructor: the base destructor ends the thread only after those are gone.
class Thread {
 public:
  static constexpr int32_t kStackBytes = 524288;

  Thread();
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // The work; the base returns 0.
  virtual int32_t Main();
  // 3 when the program quits, 2 when a stop was requested, 1 when not running,
  // else 0. Work loops stop on any non-zero value.
  virtual int32_t TestBreak();
  // async: on a new thread, 1 when started. Otherwise Main runs before this
  // returns, and the object is left not running with its stop request set; 0.
  virtual int32_t Start(bool async, int32_t parameter);
  // Starts count threads as Start(true, parameter) does, those that share one
  // park under one taking of its lock. 1 when every one started; one that
  // could not be started is left not running. (Passing the wake-ups on from
  // thread to thread spared the caller but delayed the last ones: slower
  // pictures on a loaded machine.)
  static int32_t StartAll(Thread* const* threads, int32_t count, int32_t parameter);
  // Requests the stop and waits; returns Main's result.
  virtual int32_t End();
  // Waits until the thread no longer runs; on the GUI thread events keep flowing.
  virtual int32_t Wait();
  virtual int32_t IsRunning();

  // Stack of the next system thread; values below kStackBytes give kStackBytes.
  void SetStackBytes(int32_t bytes) { stackBytes_ = bytes > kStackBytes ? bytes : kStackBytes; }
  int32_t GetStackBytes() const { return stackBytes_; }
  // With a park, an async Start runs Main on one of its idle system threads
  // (a new one only when none is idle); the park must outlive the run.
  void SetPark(ThreadPark* park) { park_ = park; }

  int32_t Parameter() const { return parameter_; }
  int32_t Result() const { return result_.load(); }
  int32_t CreatorId() const { return creator_; }

  static void* ThreadEntry(void* thread);

 private:
  friend class ThreadPark;
  friend class ThreadGroup;
  friend bool StopRequestedHere();
  class RunScope;
  void JoinHandle();
  // Start's state for a new run.
  void Prepare(int32_t parameter);
  // Not running after a start that failed.
  void FailStart();
  // Runs Main on the calling system thread and keeps its result; beforeFinish
  // (when given) runs after that and before the thread reads as finished.
  void RunMain(void (*beforeFinish)(void* argument), void* argument);

  // 0 not running, 1 starting, else the system id of the thread running Main.
  std::atomic<int32_t> running_{0};
  int32_t creator_ = 0;
  pthread_t handle_{};
  std::atomic<bool> hasHandle_{false};
  int32_t parameter_ = 0;
  int32_t stackBytes_ = kStackBytes;
  ThreadPark* park_ = nullptr;
  std::atomic<int32_t> stop_{0};
  std::atomic<int32_t> result_{0};
  // While Main runs: the Thread whose Main ran on the same system thread
  // when this one began (a synchronous Start inside another Main), else null.
  Thread* outer_ = nullptr;
};

// True on the calling system thread once the program quits, or once a stop was
// requested (End) of the Thread whose Main runs here or of any Thread whose Main
// runs that one synchronously. Only the request counts, not a derived
// TestBreak: code that knows nothing of its Thread (a script's stop check) asks
// it, on any thread, at any time.
bool StopRequestedHere();

// Work for a park's thread that nobody waits for (ThreadPark::Post).
class PostedWork {
 public:
  virtual ~PostedWork() = default;
  virtual void Run() = 0;
};

// System threads kept between runs: starting a run on an idle one is a wake-up,
// not a thread creation. The destructor ends the idle threads; every Thread
// started through the park must have finished by then.
class ThreadPark {
 public:
  ThreadPark();
  virtual ~ThreadPark();
  ThreadPark(const ThreadPark&) = delete;
  ThreadPark& operator=(const ThreadPark&) = delete;

  // Runs ThreadEntry(thread) on an idle system thread with at least the
  // thread's stack, or on a new one; false when none could be made.
  bool Launch(Thread* thread);
  // Launches count threads (ThreadEntry each) as Launch does: the number
  // launched, the first ones.
  int32_t LaunchAll(Thread* const* threads, int32_t count);
  // Runs work on an idle system thread with at least stackBytes, or on a new
  // one, with no Thread to wait on: for helpers nobody waits for. The park
  // deletes the work once it has run (at once when no thread could be made:
  // false); work still waiting when the park ends runs before its thread ends.
  // Tests hold work back to see a phase whose helpers wake late.
  virtual bool Post(PostedWork* work, int32_t stackBytes);
  // Posts count works as Post does: the number posted (the first ones; the
  // park deletes the others).
  virtual int32_t PostAll(PostedWork* const* works, int32_t count, int32_t stackBytes);
  // System threads made so far.
  int32_t ThreadCount() const;

 private:
  struct Slot;
  static void* SlotEntry(void* slot);
  // An idle slot with at least that stack, or a new one; null when none could be made.
  Slot* TakeSlot(int32_t stackBytes);
  struct State;
  State* state_;
};

// Up to 16 workers under a controlling thread whose break test stops them all.
class ThreadGroup {
 public:
  static constexpr int32_t kMaxThreads = 16;

  ThreadGroup() = default;
  ~ThreadGroup();
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;

  // 0 for no controller, else 1; the group is emptied.
  int32_t Init(Thread* controller);
  // 0 without controller or when full.
  int32_t Add(Thread* thread);
  // Requests every thread's stop, then ends them in order, and empties the
  // group: a thread waiting for what another holds (a shared script engine)
  // is not waited for while the holder still runs.
  void EndAll();
  // Waits for each thread in order; when the controller's break test fires,
  // ends them all instead.
  void WaitAll();
  // The first thread not running, or null (also when the controller breaks).
  Thread* WaitAny();

  int32_t Count() const { return count_; }
  Thread* At(int32_t index) const { return index >= 0 && index < count_ ? threads_[index] : nullptr; }

 private:
  Thread* controller_ = nullptr;
  Thread* threads_[kMaxThreads] = {};
  int32_t count_ = 0;
};

// Processor count, the GUI thread (the caller) and the locks. Third step of start-up.
void InitThreads();
void ExitThreads();
// 1 to 16; 1 before InitThreads.
int32_t GetProcessorCount();

// Bytes of the calling thread's stack below the caller's frame: how deep code that
// recurses on the machine stack may still go. Very large where the system does
// not say.
size_t GetStackBytesLeft();

// Processors from the number of set bits of the affinity mask: at least 1, at most 16.
int32_t ClampProcessorCount(int32_t setBits);
// The system id of the calling thread.
int32_t CurrentThreadId();
// True on the thread that called InitThreads.
bool IsGuiThread();

// The global lock; the same thread may enter it again. Never take the memory
// lock while holding it.
void EnterGlobalLock();
void LeaveGlobalLock();
// True while the calling thread holds the global lock: nothing may ask the user then.
bool GlobalLockHeldHere();
class GlobalLockGuard {
 public:
  GlobalLockGuard() { EnterGlobalLock(); }
  ~GlobalLockGuard() { LeaveGlobalLock(); }
  GlobalLockGuard(const GlobalLockGuard&) = delete;
  GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
};

// A flag lock is any int32_t of its owner: 0 free, 1 taken. Not re-entrant.
// Touch the flag only through these two.
void FlagLock(int32_t* flag);
void FlagUnlock(int32_t* flag);

// Waits n tenths of a second; on the GUI thread events keep flowing. n < 1 returns at once.
void WaitTenths(int32_t n);

// Installed by the main loop: handles pending events of the GUI thread while it
// waits for a worker. Without it the wait only sleeps. Returns the old hook.
using WaitPumpHook = void (*)();
WaitPumpHook SetWaitPumpHook(WaitPumpHook hook);

}  // namespace vorlan
