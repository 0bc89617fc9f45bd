// The status line: text, progress bar and busy spinner. The fields live under
// the global lock, so worker threads may change them; they post the redraw to
// the GUI thread and return at once (repeats coalesce).
#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/bitmaps/draw_dib.h"
#include "platform/gui/client_update.h"
#include "platform/gui/color_table.h"
#include "platform/gui/dialog_widget.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/status_line.h"
#include "platform/os/qt_text.h"
#include "platform/os/thread.h"

namespace vorlan {
namespace {

// Update codes of the status line.
enum : int32_t { STATUS_ALL = 0, STATUS_BAR = 1, STATUS_BAR_FRAMED = 2, STATUS_TEXT = 3 };

constexpr int32_t kSpinnerStepMs = 40;

int32_t TickMs() {
  using namespace std::chrono;
  return int32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

QColor Indexed(int32_t index) {
  const uint32_t rgb = ColorTableRgb(index);
  return QColor(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// The three frame lines of an area from left to right at status top y.
void DrawAreaFrame(QPainter& p, int32_t left, int32_t right, int32_t y) {
  p.fillRect(QRect(left, y, right - left, 1), Indexed(13));
  p.fillRect(QRect(left, y + 1, right - left, 1), Indexed(2));
  p.fillRect(QRect(left, y + 2, right - left, kStatusLineHeight - 2), Indexed(3));
}

void DrawProgressArea(QPainter& p, int32_t progress, bool frame, int32_t y) {
  if (frame) DrawAreaFrame(p, 0, kProgressAreaWidth, y);
  if (progress == -1) return;
  if (frame) {
    // A sunken box around the bar.
    p.fillRect(QRect(2, y + 5, 103, 1), Indexed(0));
    p.fillRect(QRect(2, y + 5, 1, 10), Indexed(0));
    p.fillRect(QRect(2, y + 14, 104, 1), Indexed(2));
    p.fillRect(QRect(105, y + 5, 1, 10), Indexed(2));
  }
  const QRect bar(kBarLeft, y + kBarTop, kBarRight - kBarLeft, kBarBottom - kBarTop);
  p.fillRect(bar, Indexed(3));
  for (const BarStripe& s : BarStripes(progress)) {
    p.fillRect(QRect(s.left, bar.top(), s.right - s.left, bar.height()), Indexed(s.colorIndex));
  }
}

void DrawTextArea(QPainter& p, const char* text, int32_t left, int32_t width, bool frame,
                  int32_t y) {
  if (frame) DrawAreaFrame(p, left, std::max(width, left), y);
  const QString qtext = QStringFromText(text);
  const int32_t textLeft = left + 4;
  const QFontMetrics metrics(p.font());
  const int32_t textWidth = metrics.horizontalAdvance(qtext);
  const QRect box(textLeft, y + 3, textWidth, metrics.height());
  p.fillRect(box, Indexed(3));
  p.setPen(Indexed(1));
  p.drawText(box.adjusted(0, 0, 1, 0), Qt::AlignLeft | Qt::AlignTop, qtext);
  // Left of a new text and right of it the old one is wiped.
  if (!frame) {
    p.fillRect(QRect(left, y + 2, 4, kStatusLineHeight - 2), Indexed(3));
    p.fillRect(QRect(textLeft + textWidth, y + 2, std::max(width - textLeft - textWidth, 0),
                     kStatusLineHeight - 2),
               Indexed(3));
  }
}

}  // namespace

void DialogWindow::SetStatusText(const char* text, int32_t redraw) {
  {
    GlobalLockGuard lock;
    const char* wanted = text ? text : "";
    if (strncmp(statusText_, wanted, kStatusTextMax) == 0) return;
    const size_t n = strnlen(wanted, kStatusTextMax);
    std::memcpy(statusText_, wanted, n);
    statusText_[n] = 0;
  }
  if (redraw) PostWindowUpdate(this, STATUS_TEXT, 0);
}

void DialogWindow::SetProgress(int32_t percent, int32_t redraw) {
  int32_t before;
  const int32_t limited = LimitProgress(percent);
  {
    GlobalLockGuard lock;
    before = progress_;
    if (before == limited) return;
    progress_ = limited;
  }
  // A bar that was not shown needs its frame.
  if (redraw) PostWindowUpdate(this, before < 0 ? STATUS_BAR_FRAMED : STATUS_BAR, 0);
}

void DialogWindow::StepBusy() {
  bool first;
  {
    GlobalLockGuard lock;
    const int32_t now = TickMs();
    const bool running = progress_ < -99;
    if (running && uint32_t(now - spinnerTime_) < uint32_t(kSpinnerStepMs)) return;
    first = !running;
    progress_ = NextSpinnerPhase(running ? progress_ : kSpinnerFirst);
    spinnerTime_ = now;
  }
  PostWindowUpdate(this, first ? STATUS_BAR_FRAMED : STATUS_BAR, 0);
}

void DialogWindow::ClearStatus() {
  {
    GlobalLockGuard lock;
    progress_ = -1;
    statusText_[0] = 0;
  }
  // Workers reach the drawing through the GUI thread.
  if (IsGuiThread()) {
    DrawStatus(STATUS_ALL);
  } else {
    PostWindowUpdate(this, STATUS_ALL, 0);
  }
}

int32_t DialogWindow::GetProgress() {
  GlobalLockGuard lock;
  return progress_;
}

void DialogWindow::GetStatusText(char* text, int32_t size) {
  if (!text || size < 1) return;
  GlobalLockGuard lock;
  const size_t n = strnlen(statusText_, size_t(size - 1));
  std::memcpy(text, statusText_, n);
  text[n] = 0;
}

void DialogWindow::DrawStatus(int32_t code) {
  QImage* backing = GetBackingImage();
  if (!backing || dialogFlag_ || !HasStatus()) return;
  int32_t progress;
  char text[kStatusTextMax + 1];
  {
    GlobalLockGuard lock;
    progress = progress_;
    std::memcpy(text, statusText_, sizeof text);
  }
  const int32_t y = Height();
  const int32_t width = Width();
  {
    DrawDibGuard guard;
    // Straight into the backing image at origin 0,0: the status line lies
    // below the area an offscreen picture covers.
    QPainter painter(backing);
    painter.setFont(QApplication::font());
    const int32_t textLeft = progress == -1 ? 0 : kProgressAreaWidth;
    switch (code) {
      case STATUS_BAR:
        DrawProgressArea(painter, progress, false, y);
        break;
      case STATUS_BAR_FRAMED:
        DrawProgressArea(painter, progress, true, y);
        break;
      case STATUS_TEXT:
        DrawTextArea(painter, text, textLeft, width, false, y);
        break;
      default:
        DrawProgressArea(painter, progress, true, y);
        DrawTextArea(painter, text, textLeft, width, true, y);
        break;
    }
  }
  UpdateClient(this, QRect(0, y, width, kStatusLineHeight));
}

}  // namespace vorlan
