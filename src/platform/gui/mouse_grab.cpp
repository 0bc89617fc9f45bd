/*
 * Passes Qt's first warning about missing mouse grabs on, then counts and drops the later ones;
 * other messages go to the previous handler unchanged.
 */
#include "platform/gui/mouse_grab.h"

#include <QString>
#include <QWidget>
#include <atomic>
#include <mutex>

namespace vorlan {
namespace {

constexpr char kGrabWarning[] = "does not support grabbing the mouse";
std::atomic<int32_t> grabWarnings{0};
QtMessageHandler previousHandler = nullptr;

void SayGrabWarningOnce(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // The counter moves only for matching texts. fetch_add gives the old value: 0 lets the first
  // through, 1 drops the second.
  if (text.contains(QLatin1String(kGrabWarning)) && grabWarnings.fetch_add(1) > 0) return;
  if (previousHandler) previousHandler(type, context, text);
  else qt_message_output(type, context, text);
}

}  // namespace

void GrabMouse(QWidget* widget) {
  static std::once_flag installed;
  // A second installation would make previousHandler this very handler, which would then call
  // itself without end.
  std::call_once(installed, [] { previousHandler = qInstallMessageHandler(SayGrabWarningOnce); });
  widget->grabMouse();
}

int32_t MouseGrabWarnings() { return grabWarnings.load(); }

}  // namespace vorlan
