#include "platform/gui/dib_section_bitmap.h"

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "platform/bitmaps/dib.h"
#include "platform/bitmaps/display_palette.h"
#include "platform/bitmaps/draw_dib.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/memory.h"

namespace vorlan {
namespace {

constexpr int32_t kTableEntries = 256;
// Room behind the header for 256 colour-table entries of four bytes, so that
// the pixels start where DibBits expects them.
constexpr int32_t kTableRoom = kTableEntries * 4;
constexpr int32_t kPaletteBytes = kTableEntries * 4;

bool SectionDepth(int32_t depth) { return depth == 8 || depth == 16 || depth == 24 || depth == 32; }

}  // namespace

int32_t DibSectionBitmap::Init(int32_t newWidth, int32_t newHeight, int32_t newDepth) {
  if (newDepth < 8) newDepth = 8;
  if (newWidth <= 0 || newHeight <= 0 || !SectionDepth(newDepth)) return -4;
  const bool indexed = newDepth < 16;
  const int64_t rows = DibSize(newWidth, newHeight, newDepth, false) - kDibHeaderBytes;
  const int64_t size = kDibHeaderBytes + rows + (indexed ? kTableRoom + kPaletteBytes : 0);
  if (rows < 0 || size > kMaxDibBytes) return -4;
  auto* block = static_cast<uint8_t*>(MemAllocRaw(int32_t(size), kTagDibSection));
  if (!block) return -4;
  const bool hadDepthBuffer = zBuffer != nullptr;
  Free();

  DibInitHeader(newWidth, newHeight, newDepth, block);
  DibSetLong(block, kDibImageSizeField, 0);
  dib = block;
  width = newWidth;
  height = newHeight;
  depth = newDepth;
  rowBytes = int32_t(DibRowBytes(newWidth, newDepth));
  pixels = DibBits(block);
  if (indexed) {
    // Little-endian words, as the header around them.
    for (int32_t i = 0; i < kTableEntries; ++i) {
      block[kDibHeaderBytes + 2 * i] = uint8_t(i);
      block[kDibHeaderBytes + 2 * i + 1] = 0;
    }
    // The colours behind the indices: the bitmap's own copy of the display
    // palette, so that writing a palette never touches the process one.
    palette = pixels + rows;
    std::memcpy(palette, DisplayPaletteQuads(), kPaletteBytes);
  }
  if (hadDepthBuffer) AddZBuffer();
  if (!SelectPixelSpan()) {
    Free();
    return 0;
  }
  return 1;
}

void DibSectionBitmap::Blit(DialogWindow* window, int32_t item) {
  if (!pixels || !window) return;
  const QWidget* control = window->GetControl(item);
  QImage* target = window->GetDrawingImage();
  if (!control || !target) return;
  const QRect part = control->geometry().intersected(QRect(0, 0, width, height));
  if (part.isEmpty()) return;
  DrawDibBlit(target, part.x(), part.y(), part.width(), part.height(), part.x(), part.y(),
              part.width(), part.height(), pixels, dib, palette);
}

}  // namespace vorlan
