#include "cartridge_tester/helper_threads.h"

#include <pthread.h>

#include <QThreadPool>

namespace krt {
namespace {

void* Nothing(void*) {
  return nullptr;
}

// A thread of the pool's stack size, joined: its stack is then kept by the
// C library for the next thread of that size.
bool ThreadStarts(unsigned stackSize) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  bool started = stackSize == 0 || pthread_attr_setstacksize(&attr, stackSize) == 0;
  pthread_t probe;
  started = started && pthread_create(&probe, &attr, Nothing, nullptr) == 0;
  pthread_attr_destroy(&attr);
  if (started) pthread_join(probe, nullptr);
  return started;
}

}  // namespace

bool MakeHelperThreads() {
  QThreadPool* pool = QThreadPool::globalInstance();
  // One helper does all the shares in turn: the window is small.
  pool->setMaxThreadCount(1);
  pool->setExpiryTimeout(-1);
  if (!ThreadStarts(pool->stackSize())) return false;
  // The probe's stack serves the helper's, so this start does not fail.
  pool->start([] {});
  return true;
}

}  // namespace krt
