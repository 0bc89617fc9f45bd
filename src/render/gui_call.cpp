/*
 * Passes a function call across to the application's thread and waits for it.
 */
#include "render/gui_call.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "platform/os/thread.h"

namespace vorlan {

void CallOnGuiThread(void (*fn)(void* data), void* data) {
  QCoreApplication* app = QCoreApplication::instance();
  // A blocking queued call onto the caller's own thread would deadlock.
  if (!app || app->thread() == QThread::currentThread()) {
    fn(data);
    return;
  }
  QMetaObject::invokeMethod(app, [fn, data] { fn(data); }, Qt::BlockingQueuedConnection);
}

}  // namespace vorlan
