/*
 * Converts bottom-up DIB pixels to a QImage and paints a scaled part of it on a Qt paint device.
 * Blits draw only between OpenDrawDib and CloseDrawDib; before or after, they return silently. One
 * mutex serialises painting and closing, and DrawDibGuard lets other code hold the same lock.
 */
#include "platform/bitmaps/draw_dib.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/bitmaps/dib.h"
#include "platform/os/debug_trace.h"

namespace vorlan {

namespace {

std::mutex drawDibLock;
std::atomic<bool> drawDibOpen{false};

QList<QRgb> ColorTable(const uint8_t* palette, int32_t entries) {
  QList<QRgb> table(entries);
  for (int32_t i = 0; i < entries; ++i) {
    if (palette) {
      table[i] = qRgb(palette[i * 4 + 2], palette[i * 4 + 1], palette[i * 4]);
    } else {
      // Without a palette the entries form an even grey ramp from 0 to 255: at 4 bits entry i is i
      // x 17.
      const int grey = entries > 1 ? i * 255 / (entries - 1) : 0;
      table[i] = qRgb(grey, grey, grey);
    }
  }
  return table;
}

QImage::Format FormatOf(int32_t depth) {
  switch (depth) {
    case 1: return QImage::Format_Mono;
    // Qt has no 4-bit format, so DibToImage spreads those pixels to one byte each.
    case 4:
    case 8: return QImage::Format_Indexed8;
    case 16: return QImage::Format_RGB555;
    case 24: return QImage::Format_BGR888;
    case 32: return QImage::Format_RGB32;
    default: return QImage::Format_Invalid;
  }
}

}  // namespace

void OpenDrawDib() {
  // Without a GUI application the flag stays false and every blit does nothing.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    DebugTrace("Could not open VFW!");
    return;
  }
  drawDibOpen = true;
}

void CloseDrawDib() {
  // Taking the lock makes closing wait until a blit in progress has finished painting.
  std::lock_guard<std::mutex> hold(drawDibLock);
  drawDibOpen = false;
}

bool DrawDibIsOpen() { return drawDibOpen; }

// The mutex is not recursive, so a thread that holds a guard must not call DrawDibBlit or
// CloseDrawDib.
DrawDibGuard::DrawDibGuard() { drawDibLock.lock(); }

DrawDibGuard::~DrawDibGuard() { drawDibLock.unlock(); }

QImage DibToImage(const uint8_t* pixels, const uint8_t* header, const uint8_t* palette) {
  const int32_t width = DibWidth(header);
  const int32_t height = DibHeight(header);
  const int32_t depth = DibBitCount(header);
  const QImage::Format format = FormatOf(depth);
  if (format == QImage::Format_Invalid || width <= 0 || height <= 0) return QImage();
  QImage image(width, height, format);
  if (image.isNull()) return image;
  const int64_t rowBytes = DibRowBytes(width, depth);
  if (depth <= 8) image.setColorTable(ColorTable(palette, 1 << depth));
  for (int32_t y = 0; y < height; ++y) {
    // The last stored row is the top of the picture, so image row 0 reads row height - 1.
    const uint8_t* row = pixels + (height - 1 - y) * rowBytes;
    uchar* out = image.scanLine(y);
    if (depth == 4) {
      // The left pixel of each pair sits in the high four bits: byte 0x3A yields 3, then 10.
      for (int32_t x = 0; x < width; ++x) out[x] = (x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4;
    } else if (depth == 16) {
      // Stored as little-endian words; the image wants host words.
      auto* words = reinterpret_cast<quint16*>(out);
      for (int32_t x = 0; x < width; ++x) words[x] = quint16(row[2 * x] | row[2 * x + 1] << 8);
    } else if (depth == 32) {
      auto* rgb = reinterpret_cast<QRgb*>(out);
      for (int32_t x = 0; x < width; ++x) rgb[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    } else {
      // Depths 1, 8 and 24 already match the image's byte layout. Only bytes that hold pixels are
      // copied: width 9 at 1 bit takes 2.
      std::memcpy(out, row, size_t((int64_t(width) * depth + 7) / 8));
    }
  }
  return image;
}

void DrawDibBlit(QPaintDevice* target, int32_t x, int32_t y, int32_t width, int32_t height,
                 int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                 const uint8_t* pixels, const uint8_t* header, const uint8_t* palette) {
  if (!target || !pixels || !header || !drawDibOpen) return;
  const int32_t pictureWidth = DibWidth(header);
  const int32_t pictureHeight = DibHeight(header);
  // The source rectangle must lie wholly inside the picture; nothing is clipped. The sums are made
  // in 64 bits so that large offsets cannot wrap past the test. sourceY counts from the top row,
  // since DibToImage has turned the rows over.
  if (sourceX < 0 || sourceY < 0 || sourceWidth < 1 || sourceHeight < 1 ||
      int64_t(sourceX) + sourceWidth > pictureWidth ||
      int64_t(sourceY) + sourceHeight > pictureHeight || width < 1 || height < 1) {
    return;
  }
  const QImage image = DibToImage(pixels, header, palette);
  if (image.isNull()) return;
  std::lock_guard<std::mutex> hold(drawDibLock);
  // The conversion above ran without the lock, so CloseDrawDib may have come in between; the flag
  // is tested again.
  if (!drawDibOpen) return;
  QPainter painter(target);
  if (!painter.isActive()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(x, y, width, height), image,
                    QRect(sourceX, sourceY, sourceWidth, sourceHeight));
}

int32_t DrawDibRealizePalette(QPaintDevice*) { return 0; }

}  // namespace vorlan
