#include "platform/gui/drag_loop.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <cstdlib>

#include "platform/gui/dialog_widget.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/key_state.h"
#include "platform/gui/window_messages.h"
#include "platform/os/main_loop.h"
#include "platform/os/message_ring.h"
#include "platform/os/resource_data.h"
#include "platform/os/thread.h"

namespace vorlan {
namespace {

// The loop wakes this often to let a pointer resting in a scroll zone scroll.
constexpr int kWakeMs = 50;

// The mouse grab: takes every move, release and Escape while the drag runs,
// whichever widget they were meant for. The key state still hears what it
// takes: a drop reads Shift and Ctrl, and the button is up again afterwards.
class DragTracker : public QObject {
 public:
  explicit DragTracker(QPoint start) : start(start), pos(start) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~DragTracker() override { QCoreApplication::instance()->removeEventFilter(this); }

  QPoint start, pos;
  bool moved = false;  // beyond the threshold while the button was down
  bool released = false;
  bool escaped = false;
  bool dragging = false;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    TrackKeyState(e);
    switch (e->type()) {
      case QEvent::MouseMove: {
        pos = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        if (!released && (std::abs(pos.x() - start.x()) > kDragThreshold ||
                          std::abs(pos.y() - start.y()) > kDragThreshold)) {
          moved = true;
        }
        return true;
      }
      case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) return true;
        pos = m->globalPosition().toPoint();
        released = true;
        return true;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        return true;
      case QEvent::KeyPress:
        if (dragging && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) escaped = true;
        return true;
      default:
        return false;
    }
  }
};

QWidget* ClientOf(DialogWindow* window) {
  DialogWidget* widget = window ? DialogWidget::Of(window->GetHwnd()) : nullptr;
  return widget ? widget->Client() : nullptr;
}

QCursor CursorOfResource(int32_t id) {
  for (int32_t i = 0; i < kCursorPictureCount; ++i) {
    const CursorPicture& p = kCursorPictures[i];
    if (p.id != id) continue;
    const QSize size(p.width, p.height);
    return QCursor(QBitmap::fromData(size, p.bits, QImage::Format_Mono),
                   QBitmap::fromData(size, p.mask, QImage::Format_Mono), p.hotX, p.hotY);
  }
  return QCursor(Qt::DragMoveCursor);
}

void WaitForInput() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

// Follows a drag until the button comes up or Escape cancels it. False when the
// press turned out to be a click. The grab, the cursor and the swallowing of
// input end with it, so that a drop can ask the user something.
bool FollowDrag(DialogWindow* source, QWidget* sourceClient, QPoint start, int32_t type, void* data,
                DialogWindow** target, QPoint* targetPoint) {
  DragTracker tracker(sourceClient->mapToGlobal(start));
  QTimer wake;
  wake.start(kWakeMs);

  // A press that comes up before the pointer moved far enough is a click.
  while (!tracker.moved && !tracker.released && !QuitFlag && source->IsOpen()) WaitForInput();
  if (!tracker.moved || !source->IsOpen()) return false;

  tracker.dragging = true;
  source->Capture();
  QGuiApplication::setOverrideCursor(QCursor(Qt::ForbiddenCursor));
  QElapsedTimer zoneWait;
  zoneWait.start();

  for (;;) {
    *target = nullptr;
    if (tracker.escaped || QuitFlag || !source->IsOpen()) break;
    QCursor cursor(Qt::ForbiddenCursor);
    QWidget* under = QApplication::widgetAt(tracker.pos);
    DialogWindow* over = under ? DialogWindow::GetWindowObject(under) : nullptr;
    if (QWidget* client = ClientOf(over)) {
      const QPoint local = client->mapFromGlobal(tracker.pos);
      if (zoneWait.elapsed() > kScrollZoneWaitMs) {
        switch (over->AutoScrollZone(local.x(), local.y())) {
          case 1: over->VScroll(SCROLL_LINEUP, 0); break;
          case 2: over->VScroll(SCROLL_LINEDOWN, 0); break;
          case 3: over->HScroll(SCROLL_LINEUP, 0); break;
          case 4: over->HScroll(SCROLL_LINEDOWN, 0); break;
          default: zoneWait.restart(); break;
        }
      }
      const int32_t answer = over->DropQuery(local.x(), local.y(), type, data);
      if (answer) {
        *target = over;
        *targetPoint = local;
        cursor = answer > 1 ? CursorOfResource(answer) : CursorOfResource(kDragCursor);
      }
    }
    QGuiApplication::changeOverrideCursor(cursor);
    if (tracker.released) break;
    WaitForInput();
  }
  QGuiApplication::restoreOverrideCursor();
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  return true;
}

}  // namespace

bool DragLoop(DialogWindow* source, int32_t x, int32_t y) {
  int32_t type = 0;
  void* data = nullptr;
  QWidget* sourceClient = ClientOf(source);
  if (!sourceClient || !source->DragStart(x, y, &type, &data)) return false;

  DialogWindow* target = nullptr;
  QPoint targetPoint;
  if (!FollowDrag(source, sourceClient, QPoint(x, y), type, data, &target, &targetPoint)) return false;
  if (target && target->IsOpen()) target->Drop(targetPoint.x(), targetPoint.y(), type, data);
  source->DragDone(target);
  ResetMessageRing();
  DrainMessages();
  return true;
}

}  // namespace vorlan
