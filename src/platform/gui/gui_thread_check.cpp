#include "platform/gui/gui_thread_check.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace vorlan {

namespace {

void ReportAndAbort(const char* function) {
  std::fprintf(stderr, "widget call off the GUI thread: %s\n", function);
  std::abort();
}

std::atomic<OffGuiThreadHandler> offGuiThreadHandler{ReportAndAbort};

}  // namespace

OffGuiThreadHandler SetOffGuiThreadHandler(OffGuiThreadHandler handler) {
  return offGuiThreadHandler.exchange(handler ? handler : ReportAndAbort);
}

void CheckGuiThread(const char* function) {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() == app->thread()) return;
  offGuiThreadHandler.load()(function);
}

}  // namespace vorlan
