#include "platform/os/gui_call.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace vorlan {
namespace {

// The calls hand over through our own lock, so that what the caller wrote
// before is seen by the GUI thread and what the call wrote is seen after.
struct PendingCall {
  void (*fn)(void*);
  void* data;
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
    lock.unlock();
    call->fn(call->data);
    lock.lock();
    call->done = true;
  }
  pendingDone.notify_all();
}

}  // namespace

void CallOnGuiThread(void (*fn)(void* data), void* data) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || app->thread() == QThread::currentThread()) {
    fn(data);
    return;
  }
  PendingCall call{fn, data};
  std::unique_lock<std::mutex> lock(pendingMutex);
  pending.push_back(&call);
  QMetaObject::invokeMethod(app, &RunPendingCalls, Qt::QueuedConnection);
  pendingDone.wait(lock, [&call] { return call.done; });
}

}  // namespace vorlan
