/*
 * Answers desktop size and colour depth from Qt's primary screen, starting from fixed values that
 * stay in place when there is no screen.
 */
#include "platform/os/display.h"

#include <QGuiApplication>
#include <QScreen>

namespace vorlan {
namespace {
QScreen* PrimaryScreen() {
  // The cast fails for a null instance and for a plain QCoreApplication, so a program without a
  // GUI gets the fixed values.
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
             ? QGuiApplication::primaryScreen()
             : nullptr;
}
}  // namespace

void GetDesktopSize(int32_t* width, int32_t* height) {
  int32_t w = 640, h = 480;
  if (QScreen* screen = PrimaryScreen()) {
    QSize size = screen->availableGeometry().size();
    // Width and height are taken together or not at all, so a half-empty geometry never mixes with
    // the fallback.
    if (size.width() > 0 && size.height() > 0) {
      w = size.width();
      h = size.height();
    }
  }
  if (width) *width = w;
  if (height) *height = h;
}

int32_t IsScreenWide() {
  int32_t width, height;
  GetDesktopSize(&width, &height);
  return width > 640 ? 1 : 0;
}

int32_t GetDisplayDepth() {
  int32_t depth = 24;
  if (QScreen* screen = PrimaryScreen()) depth = screen->depth();
  if (depth < 8) depth = 8;
  // A 32-bit screen is therefore reported as 24.
  if (depth > 24) depth = 24;
  return depth;
}

void GetDefaultGrey(int32_t* r, int32_t* g, int32_t* b) {
  if (r) *r = 192;
  if (g) *g = 192;
  if (b) *b = 192;
}

void NotifyBusy(int32_t) {}

}  // namespace vorlan
