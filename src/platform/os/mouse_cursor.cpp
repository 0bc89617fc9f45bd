/*
 * Shows the wanted mouse cursor through at most one override cursor of its own in Qt.
 * SetMouseCursor updates the show count or the shape, then Apply works out the cursor from both.
 * On a worker thread or without a GUI application only the state changes, and the next valid
 * SetMouseCursor call on the GUI thread makes it visible.
 */
#include "platform/os/mouse_cursor.h"

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>
#include <atomic>

#include "platform/os/resource_data.h"

namespace vorlan {
namespace {
// Like the system's cursor count: shown while the count is 0 or more. Workers may
// set the state; only the GUI thread shows it.
std::atomic<int32_t> showCount{0};
std::atomic<int32_t> shapeKind{MOUSE_ARROW};
// Needs no atomic: Apply touches it only after its thread check.
bool overridePushed = false;

QCursor OwnCursor(int32_t resourceId) {
  for (int32_t i = 0; i < kCursorPictureCount; ++i) {
    const CursorPicture& p = kCursorPictures[i];
    if (p.id != resourceId) continue;
    QSize size(p.width, p.height);
    QBitmap bits = QBitmap::fromData(size, p.bits, QImage::Format_Mono);
    QBitmap mask = QBitmap::fromData(size, p.mask, QImage::Format_Mono);
    return QCursor(bits, mask, p.hotX, p.hotY);
  }
  // An id without a picture falls back to the arrow.
  return QCursor(Qt::ArrowCursor);
}

QCursor CursorOfKind(int32_t kind) {
  switch (kind) {
    case MOUSE_BUSY: return QCursor(Qt::WaitCursor);
    case MOUSE_CROSS: return QCursor(Qt::CrossCursor);
    case MOUSE_OWN1: return OwnCursor(376);
    case MOUSE_OWN2: return OwnCursor(377);
    case MOUSE_OWN3: return OwnCursor(378);
    default: return QCursor(Qt::ArrowCursor);
  }
}

// One override cursor of ours stands for the shape; the plain arrow needs none.
void Apply() {
  // The cast gives null both for no application and for one without a GUI.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) return;
  bool plainArrow = showCount >= 0 && shapeKind == MOUSE_ARROW;
  if (plainArrow) {
    // Restoring pops the top of Qt's stack, so without the flag another owner's cursor could be
    // removed.
    if (overridePushed) QGuiApplication::restoreOverrideCursor();
    overridePushed = false;
    return;
  }
  QCursor cursor = showCount < 0 ? QCursor(Qt::BlankCursor) : CursorOfKind(shapeKind);
  if (overridePushed) {
    // Replaces the top entry. Pushing for each new shape would need as many restores later.
    QGuiApplication::changeOverrideCursor(cursor);
  } else {
    QGuiApplication::setOverrideCursor(cursor);
    overridePushed = true;
  }
}
}  // namespace

void SetMouseCursor(int32_t kind) {
  if (kind == MOUSE_HIDE) {
    // Hides add up: after two hides the count is -2, and one show leaves it at -1, still hidden.
    --showCount;
  } else if (kind == MOUSE_SHOW) {
    ++showCount;
  } else if (kind >= MOUSE_ARROW && kind <= MOUSE_OWN3) {
    shapeKind = kind;
  } else {
    return;
  }
  Apply();
}

int32_t GetMouseCursorKind() { return shapeKind; }
int32_t GetMouseShowCount() { return showCount; }

}  // namespace vorlan
