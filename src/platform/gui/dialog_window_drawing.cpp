// Drawing services of a window: QPainter on the window's backing image (or on
// its offscreen picture), with the window's origin, clip and colours.
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/draw_dib.h"
#include "platform/gui/client_update.h"
#include "platform/gui/color_table.h"
#include "platform/gui/dialog_widget.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/text_fit.h"
#include "platform/os/qt_text.h"

namespace vorlan {
namespace {

// Draws text, lines, rectangles and bitmaps for a window into a QImage, either the backing image
// or an offscreen picture while one is open. Text, line and rectangle drawing first asks for the
// target image, then lets Prepare put the window's clip, origin and font on a fresh painter, and
// ends with Shown. Drawing into the backing image requests a client update at once, while
// offscreen drawing stays unseen until BlitOffscreen copies it over. Clip, origin and colours live
// in the window between calls, so each setter affects the drawing after it.
QColor ColorOf(uint32_t rgb) { return QColor(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)); }

// Components outside 0 to 255 are clamped, so they cannot spill into a neighbouring byte: 300, -5,
// 16 gives 0xFF0010.
uint32_t RgbOf(int32_t red, int32_t green, int32_t blue) {
  auto byte = [](int32_t v) { return uint32_t(std::clamp(v, 0, 255)); };
  return byte(red) << 16 | byte(green) << 8 | byte(blue);
}

// Longest line, in steps, that Line plots point by point. It bounds the point vector at 65536
// entries.
constexpr int64_t kLongLine = 1 << 16;
// Coordinates beyond this lie outside every window.
constexpr int32_t kFarAway = 1 << 24;

// Far-away coordinates drawn nothing anyway; kept in range, sizes cannot overflow.
int32_t Near(int64_t v) { return int32_t(std::clamp<int64_t>(v, -kFarAway, kFarAway)); }

QFont DefaultFont() { return QApplication::font(); }

// Clip (device coordinates, limited to the client size) and then the origin.
void Prepare(DialogWindow* window, QPainter& painter) {
  int32_t x, y, w, h;
  window->GetClip(&x, &y, &w, &h);
  // Four zeros mean no clip at all. Otherwise a zero width or height reaches to the window's edge:
  // x 10 and width 0 in a window 200 wide clips to 10 up to 200.
  if (x || y || w || h) {
    const int64_t left = std::clamp(x, -kFarAway, kFarAway);
    const int64_t top = std::clamp(y, -kFarAway, kFarAway);
    const int64_t right = w ? std::min<int64_t>(int64_t(x) + w, window->Width()) : window->Width();
    const int64_t bottom =
        h ? std::min<int64_t>(int64_t(y) + h, window->Height()) : window->Height();
    // A clip that starts past its right or bottom limit becomes an empty rectangle rather than one
    // with a negative size.
    painter.setClipRect(QRect(int(left), int(top), int(std::max<int64_t>(right - left, 0)),
                              int(std::max<int64_t>(bottom - top, 0))));
  }
  int32_t ox, oy;
  window->GetOrigin(&ox, &oy);
  // Translating after the clip is set keeps the clip in device coordinates. The other way round,
  // the origin would shift the clip too.
  painter.translate(ox, oy);
  painter.setFont(DefaultFont());
}

// What was drawn directly into the backing image shows at the next paint.
void Shown(DialogWindow* window, QImage* target) {
  if (target == window->GetBackingImage()) UpdateClient(window);
}

}  // namespace

QImage* DialogWindow::GetDrawingImage() {
  if (!handle_) return nullptr;
  return offscreen_ ? offscreen_ : GetBackingImage();
}

void DialogWindow::BeginOffscreen() {
  if (!handle_ || offscreen_) return;
  // The size is taken once, here. A later resize of the window does not change this picture.
  auto* picture = new QImage(Width(), Height(), QImage::Format_RGB32);
  // Too large to allocate: drawing stays direct.
  if (picture->isNull()) {
    delete picture;
    return;
  }
  offscreen_ = picture;
  // This replaces the window's pen and brush colours, and they stay replaced after EndOffscreen.
  SetPenIndex(3);
  offscreen_->fill(ColorOf(penRgb_));
}

// Discards the picture without showing it, so BlitOffscreen has to come first. Without an open
// picture this does nothing.
void DialogWindow::EndOffscreen() {
  delete offscreen_;
  offscreen_ = nullptr;
}

void DialogWindow::BlitOffscreen() {
  QImage* backing = GetBackingImage();
  if (!offscreen_ || !backing) return;
  {
    DrawDibGuard guard;
    QPainter painter(backing);
    // Copied without Prepare: clip and origin were already applied when the picture was drawn, and
    // applying them again would shift or cut it.
    painter.drawImage(0, 0, *offscreen_);
  }
  Shown(this, backing);
}

void DialogWindow::SetOrigin(int32_t x, int32_t y) {
  originX_ = x;
  originY_ = y;
}

void DialogWindow::GetOrigin(int32_t* x, int32_t* y) {
  if (x) *x = originX_;
  if (y) *y = originY_;
}

void DialogWindow::SetClip(int32_t x, int32_t y, int32_t width, int32_t height) {
  clipX_ = x;
  clipY_ = y;
  clipWidth_ = width;
  clipHeight_ = height;
}

void DialogWindow::GetClip(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  if (x) *x = clipX_;
  if (y) *y = clipY_;
  if (width) *width = clipWidth_;
  if (height) *height = clipHeight_;
}

// Pen and brush change together, so a Rectangle after this call has its fill and its edges in one
// colour.
void DialogWindow::SetPenIndex(int32_t index) { penRgb_ = brushRgb_ = ColorTableRgb(index); }

void DialogWindow::SetPenRgb(int32_t red, int32_t green, int32_t blue) {
  penRgb_ = brushRgb_ = RgbOf(red, green, blue);
}

void DialogWindow::SetTextColorIndex(int32_t index) { textRgb_ = ColorTableRgb(index); }

void DialogWindow::SetTextColorRgb(int32_t red, int32_t green, int32_t blue) {
  textRgb_ = RgbOf(red, green, blue);
}

void DialogWindow::SetBackColorIndex(int32_t index) { backRgb_ = ColorTableRgb(index); }

void DialogWindow::SetBackColorRgb(int32_t red, int32_t green, int32_t blue) {
  backRgb_ = RgbOf(red, green, blue);
}

// Measures with the same font Prepare sets, so the boxes match the drawn text. Null text measures
// as empty, and the height is the font's, whatever the text.
void DialogWindow::TextExtent(const char* text, int32_t* width, int32_t* height) {
  const QFontMetrics metrics(DefaultFont());
  if (width) *width = metrics.horizontalAdvance(QStringFromText(text ? text : ""));
  if (height) *height = metrics.height();
}

void DialogWindow::DrawText(int32_t x, int32_t y, const char* text) {
  QImage* target = GetDrawingImage();
  if (!target || !text) return;
  x = Near(x);
  y = Near(y);
  int32_t w, h;
  TextExtent(text, &w, &h);
  {
    QPainter painter(target);
    Prepare(this, painter);
    // Text is drawn opaque: its box takes the back colour.
    painter.fillRect(QRect(x, y, w, h), ColorOf(backRgb_));
    painter.setPen(ColorOf(textRgb_));
    painter.drawText(QRect(x, y, w + 1, h), Qt::AlignLeft | Qt::AlignTop,
                     QStringFromText(text));
  }
  Shown(this, target);
}

void DialogWindow::DrawTextOpaque(const char* text, int32_t x, int32_t y, int32_t right) {
  QImage* target = GetDrawingImage();
  if (!target || !text) return;
  x = Near(x);
  y = Near(y);
  right = Near(right);
  int32_t w, h;
  TextExtent(text, &w, &h);
  {
    QPainter painter(target);
    Prepare(this, painter);
    // The back colour runs to right, not just to the end of the text: x 10 and right 110 fill 100
    // pixels even under a 40 pixel text. With right at or before x, nothing is filled.
    painter.fillRect(QRect(x, y, std::max(right - x, 0), h), ColorOf(backRgb_));
    painter.setPen(ColorOf(textRgb_));
    painter.drawText(QRect(x, y, w + 1, h), Qt::AlignLeft | Qt::AlignTop, QStringFromText(text));
  }
  Shown(this, target);
}

void DialogWindow::DrawTextFitted(int32_t x, int32_t y, const char* text, int32_t left,
                                  int32_t top, int32_t right, int32_t bottom, bool opaque) {
  QImage* target = GetDrawingImage();
  if (!target || !text) return;
  x = Near(x);
  y = Near(y);
  char fitted[kFitTextMax + 1];
  // The room is the width of the box, wherever x lies in it. The 64-bit difference cannot
  // overflow, and a reversed box leaves 0.
  const int32_t room = int32_t(std::clamp<int64_t>(int64_t(right) - left, 0, INT32_MAX));
  FitText(text, room, [this](const char* t) {
    int32_t w;
    TextExtent(t, &w, nullptr);
    return w;
  }, fitted);
  int32_t w, h;
  TextExtent(fitted, &w, &h);
  {
    QPainter painter(target);
    Prepare(this, painter);
    const QRect box(QPoint(std::clamp(left, -kFarAway, kFarAway), std::clamp(top, -kFarAway, kFarAway)),
                    QPoint(std::clamp(right, -kFarAway, kFarAway) - 1,
                           std::clamp(bottom, -kFarAway, kFarAway) - 1));
    // The box is given after the translation, so it moves with the origin, and it only narrows the
    // window's own clip. An empty or reversed box becomes an empty clip.
    painter.setClipRect(box.isValid() ? box : QRect(), Qt::IntersectClip);
    if (opaque) painter.fillRect(QRect(x, y, w, h), ColorOf(backRgb_));
    painter.setPen(ColorOf(textRgb_));
    painter.drawText(QRect(x, y, w + 1, h), Qt::AlignLeft | Qt::AlignTop,
                     QStringFromText(fitted));
  }
  Shown(this, target);
}

void DialogWindow::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  QImage* target = GetDrawingImage();
  if (!target) return;
  // Widened first, because the difference of two 32-bit coordinates may not fit in 32 bits.
  const int64_t dx = std::llabs(int64_t(x2) - x1), dy = std::llabs(int64_t(y2) - y1);
  const int64_t steps = std::max(dx, dy);
  if (steps == 0) return;
  QPainter painter(target);
  Prepare(this, painter);
  painter.setPen(QPen(ColorOf(penRgb_), 0));
  // Far longer than any window: its end lies outside anyway.
  if (steps > kLongLine) {
    painter.drawLine(x1, y1, x2, y2);
  } else {
    // Bresenham from the start up to, not including, the end point.
    std::vector<QPoint> points;
    points.reserve(size_t(steps));
    const int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // From (0,0) to (3,1), err starts at 2 and the three steps plot (0,0), (1,0) and (2,1). The
    // end point is left for the next line of a chain to draw.
    int64_t err = dx - dy, x = x1, y = y1;
    for (int64_t n = 0; n < steps; ++n) {
      points.emplace_back(int(x), int(y));
      const int64_t e2 = 2 * err;
      if (e2 > -dy) {
        err -= dy;
        x += sx;
      }
      if (e2 < dx) {
        err += dx;
        y += sy;
      }
    }
    painter.drawPoints(points.data(), int(points.size()));
  }
  // Unlike the scoped painters elsewhere, this one lives to the end of the function, so it is
  // ended by hand before the update is requested.
  painter.end();
  Shown(this, target);
}

void DialogWindow::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  QImage* target = GetDrawingImage();
  if (!target || right <= left || bottom <= top) return;
  // Far beyond any window the edges change nothing, and sizes stay in range.
  left = std::clamp(left, -kFarAway, kFarAway);
  top = std::clamp(top, -kFarAway, kFarAway);
  right = std::clamp(right, -kFarAway, kFarAway);
  bottom = std::clamp(bottom, -kFarAway, kFarAway);
  // Checked again because clamping can collapse a rectangle: left 20000000 and right 30000000 both
  // become 16777216.
  if (right <= left || bottom <= top) return;
  // Right and bottom are exclusive, while QRect's corner points are inclusive: left 10 and right
  // 30 cover columns 10 to 29.
  const QRect r(QPoint(left, top), QPoint(right - 1, bottom - 1));
  {
    QPainter painter(target);
    Prepare(this, painter);
    // The fill goes first, so that the four one-pixel edges, which lie inside the rectangle, end
    // up on top.
    painter.fillRect(r, ColorOf(brushRgb_));
    const QColor pen = ColorOf(penRgb_);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), pen);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), pen);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), pen);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), pen);
  }
  Shown(this, target);
}

void DialogWindow::DrawBitmap(Bitmap* bitmap, int32_t x, int32_t y, int32_t sourceX,
                              int32_t sourceY, int32_t width, int32_t height) {
  if (!bitmap || !handle_) return;
  // No painter is prepared here, so the origin is added by hand: x 5 with origin 10 lands at 15. A
  // zero width or height stands for the bitmap's full one.
  bitmap->BlitPart(this, Near(int64_t(x) + originX_), Near(int64_t(y) + originY_), sourceX, sourceY,
                   width ? width : bitmap->width, height ? height : bitmap->height);
  Shown(this, GetDrawingImage());
}

}  // namespace vorlan
