// Bitmap operations that draw into windows and onto the clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QThread>
#include <QWidget>
#include <algorithm>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/draw_dib.h"
#include "platform/gui/client_update.h"
#include "platform/gui/dialog_window.h"

namespace vorlan {

namespace {

bool SourceInside(const Bitmap& bitmap, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                  int32_t sourceHeight) {
  return bitmap.pixels && sourceX >= 0 && sourceX < bitmap.width && sourceY >= 0 &&
         sourceY < bitmap.height && sourceWidth >= 1 && sourceWidth <= bitmap.width &&
         sourceHeight >= 1 && sourceHeight <= bitmap.height;
}

// Where the window draws now: its offscreen picture while one is active, else
// what painting copies to the screen.
QImage* TargetOf(DialogWindow* window) { return window ? window->GetDrawingImage() : nullptr; }

// A picture blitted straight into what the window shows appears at once, not
// only when something else repaints the window; a worker's blit asks the GUI
// thread.
void ShowBlit(DialogWindow* window, const QImage* target, const QRect& part) {
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app || !target || target != window->GetBackingImage()) return;
  if (QThread::currentThread() == app->thread()) {
    UpdateClient(window, part);
    return;
  }
  DialogWidget* widget = DialogWidget::Of(window->GetHwnd());
  if (!widget) return;
  ClientArea* client = widget->Client();
  QMetaObject::invokeMethod(client, [client, part] { client->update(part); }, Qt::QueuedConnection);
}

}  // namespace

void Bitmap::Blit(DialogWindow* window, int32_t item) {
  if (!pixels || !window) return;
  const QWidget* control = window->GetControl(item);
  QImage* target = TargetOf(window);
  if (!control || !target) return;
  // Controls lie in the client area, so their geometry is in client coordinates.
  const QRect rect = control->geometry();
  DrawDibBlit(target, rect.x(), rect.y(), rect.width(), rect.height(), 0, 0, width, height,
              pixels, dib, palette);
  ShowBlit(window, target, rect);
}

void Bitmap::BlitPart(DialogWindow* window, int32_t x, int32_t y, int32_t sourceX,
                      int32_t sourceY, int32_t partWidth, int32_t partHeight) {
  if (!SourceInside(*this, sourceX, sourceY, partWidth, partHeight)) return;
  // Unscaled: a part reaching past the picture's edge is cut there.
  partWidth = std::min(partWidth, width - sourceX);
  partHeight = std::min(partHeight, height - sourceY);
  QImage* target = TargetOf(window);
  DrawDibBlit(target, x, y, partWidth, partHeight, sourceX, sourceY, partWidth,
              partHeight, pixels, dib, palette);
  if (window) ShowBlit(window, target, QRect(x, y, partWidth, partHeight));
}

void Bitmap::BlitScaled(DialogWindow* window, int32_t x, int32_t y, int32_t targetWidth,
                        int32_t targetHeight, int32_t sourceX, int32_t sourceY,
                        int32_t sourceWidth, int32_t sourceHeight) {
  if (!SourceInside(*this, sourceX, sourceY, sourceWidth, sourceHeight)) return;
  DrawDibBlit(TargetOf(window), x, y, targetWidth, targetHeight, sourceX, sourceY, sourceWidth,
              sourceHeight, pixels, dib, palette);
}

int32_t Bitmap::RealizePalette(DialogWindow* window) {
  if (!DrawDibIsOpen()) return 0;
  return DrawDibRealizePalette(TargetOf(window));
}

void Bitmap::CopyToClipboard(DialogWindow*) {
  if (!pixels) return;
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return;
  const QImage image = DibToImage(pixels, dib, palette);
  if (image.isNull()) return;
  // The clipboard belongs to the GUI thread.
  auto put = [image] { QGuiApplication::clipboard()->setImage(image); };
  if (QThread::currentThread() == app->thread()) {
    put();
  } else {
    QMetaObject::invokeMethod(app, put, Qt::QueuedConnection);
  }
}

}  // namespace vorlan
