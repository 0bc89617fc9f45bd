/*
 * Compares the calling thread with the application's and passes the name of a misplaced call to a
 * replaceable handler, which by default prints it and aborts.
 */
#include "platform/gui/gui_thread_check.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include "platform/os/hook.h"

namespace vorlan {

namespace {

void ReportAndAbort(const char* function) {
  std::fprintf(stderr, "widget call off the GUI thread: %s\n", function);
  std::abort();
}

// Unset, ReportAndAbort handles it.
constinit Hook<OffGuiThreadHandler> offGuiThreadHandler(&ReportAndAbort);

}  // namespace

OffGuiThreadHandler SetOffGuiThreadHandler(OffGuiThreadHandler handler) {
  const OffGuiThreadHandler old = offGuiThreadHandler.Set(handler);
  // Never null, so a caller can pass the answer back to restore the earlier handler.
  return old ? old : ReportAndAbort;
}

void CheckGuiThread(const char* function) {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() == app->thread()) return;
  offGuiThreadHandler.Call(function);
}

}  // namespace vorlan
