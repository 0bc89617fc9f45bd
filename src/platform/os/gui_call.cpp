#include "platform/os/gui_call.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/os/thread.h"

namespace vorlan {
namespace {

// How often a waiting worker that may be stopped asks its break test.
constexpr auto kStopPoll = std::chrono::milliseconds(20);

// The calls hand over through our own lock, so that what the caller wrote
// before is seen by the GUI thread and what the call wrote is seen after.
struct PendingCall {
  void (*fn)(void*);
  void* data;
  bool started = false;
  bool done = false;
};

std::mutex pendingMutex;
std::condition_variable pendingDone;
std::deque<PendingCall*> pending;

void RunPendingCalls() {
  std::unique_lock<std::mutex> lock(pendingMutex);
  while (!pending.empty()) {
    PendingCall* call = pending.front();
    pending.pop_front();
    call->started = true;
    lock.unlock();
    call->fn(call->data);
    lock.lock();
    call->done = true;
  }
  pendingDone.notify_all();
}

}  // namespace

void CallOnGuiThread(void (*fn)(void* data), void* data) { CallOnGuiThreadUnlessStopped(nullptr, fn, data); }

bool CallOnGuiThreadUnlessStopped(Thread* worker, void (*fn)(void* data), void* data) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || app->thread() == QThread::currentThread()) {
    fn(data);
    return true;
  }
  PendingCall call{fn, data};
  std::unique_lock<std::mutex> lock(pendingMutex);
  pending.push_back(&call);
  QMetaObject::invokeMethod(app, &RunPendingCalls, Qt::QueuedConnection);
  if (!worker) {
    pendingDone.wait(lock, [&call] { return call.done; });
    return true;
  }
  while (!call.done) {
    if (!call.started && worker->TestBreak()) {
      pending.erase(std::find(pending.begin(), pending.end(), &call));
      return false;
    }
    pendingDone.wait_for(lock, kStopPoll);
  }
  return true;
}

}  // namespace vorlan
