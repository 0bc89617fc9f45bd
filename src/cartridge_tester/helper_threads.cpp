#include "cartridge_tester/helper_threads.h"

#include <pthread.h>

#include <QDBusConnection>
#include <QThreadPool>
#include <vector>

namespace krt {
namespace {

// The pool's helper and the D-Bus thread.
constexpr int kHelpers = 2;

void* Nothing(void*) {
  return nullptr;
}

// count threads at once, joined: their stacks are then kept by the C library
// for the next threads of the default size.
bool ThreadsStart(int count) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  bool started = true;
  std::vector<pthread_t> probes;
  for (int i = 0; i < count && started; ++i) {
    pthread_t probe;
    started = pthread_create(&probe, &attr, Nothing, nullptr) == 0;
    if (started) probes.push_back(probe);
  }
  pthread_attr_destroy(&attr);
  for (pthread_t probe : probes) pthread_join(probe, nullptr);
  return started;
}

}  // namespace

bool MakeHelperThreads() {
  QThreadPool* pool = QThreadPool::globalInstance();
  // One helper does all the shares in turn: the window is small.
  pool->setMaxThreadCount(1);
  pool->setExpiryTimeout(-1);
  // Both helpers get the default stack, as the probes do.
  if (!ThreadsStart(kHelpers)) return false;
  // The probes' stacks serve the helpers', so these starts do not fail.
  pool->start([] {});
  // Removing a connection that was never made starts the D-Bus thread and
  // connects to nothing.
  QDBusConnection::disconnectFromBus("krt-no-connection");
  return true;
}

}  // namespace krt
