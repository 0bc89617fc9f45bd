/*
 * Reads and writes bitmap header fields byte by byte and works out where the pixels start and how
 * large a block is. The sizes build on each other: DibRowBytes feeds DibSize and DibInitHeader,
 * and DibColorCount feeds DibBits.
 */
#include "platform/bitmaps/dib.h"

namespace vorlan {

int32_t DibGetLong(const uint8_t* h, int32_t field) {
  const uint8_t* p = h + field;
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                 uint32_t(p[3]) << 24);
}

void DibSetLong(uint8_t* h, int32_t field, int32_t value) {
  const uint32_t v = uint32_t(value);
  uint8_t* p = h + field;
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

int32_t DibGetWord(const uint8_t* h, int32_t field) {
  return int32_t(h[field]) | int32_t(h[field + 1]) << 8;
}

void DibSetWord(uint8_t* h, int32_t field, int32_t value) {
  h[field] = uint8_t(value);
  h[field + 1] = uint8_t(value >> 8);
}

int32_t DibColorCount(const uint8_t* header) {
  const int32_t used = DibGetLong(header, kDibColorsUsedField);
  // A stored count wins at any depth, so a 24-bit header that names 16 colours still moves its
  // pixels 64 bytes on.
  if (used != 0) return used;
  const int32_t bits = DibBitCount(header);
  return bits <= 15 ? 1 << bits : 0;
}

uint8_t* DibBits(uint8_t* header) {
  return header + kDibHeaderBytes + 4 * int64_t(DibColorCount(header));
}

const uint8_t* DibBits(const uint8_t* header) {
  return header + kDibHeaderBytes + 4 * int64_t(DibColorCount(header));
}

int64_t DibRowBytes(int64_t width, int64_t depth) {
  if (width < 0 || depth < 0 || depth > 32 || width > kMaxDibBytes) return -1;
  // Width 9 at 4 bits is 36 bits; (36 + 31) / 32 gives 2 words, so 8 bytes.
  return (width * depth + 31) / 32 * 4;
}

int32_t DibPaletteEntries(int32_t depth) { return depth >= 0 && depth < 16 ? 1 << depth : 0; }

int64_t DibSize(int64_t width, int64_t height, int64_t depth, bool withPalette) {
  const int64_t row = DibRowBytes(width, depth);
  // With both factors at most 2^30 the product below stays within 2^60 and cannot overflow 64
  // bits. 640 x 400 at 4 bits with a palette gives 320 x 400 + 40 + 64 = 128104.
  if (row < 0 || height < 0 || row > kMaxDibBytes || height > kMaxDibBytes) return -1;
  int64_t size = row * height + kDibHeaderBytes;
  if (withPalette) size += 4 * int64_t(DibPaletteEntries(int32_t(depth)));
  return size > kMaxDibBytes ? -1 : size;
}

void DibInitHeader(int32_t width, int32_t height, int32_t depth, uint8_t* header) {
  DibSetLong(header, kDibSizeField, kDibHeaderBytes);
  DibSetLong(header, kDibWidthField, width);
  DibSetLong(header, kDibHeightField, height);
  DibSetWord(header, kDibPlanesField, 1);
  DibSetWord(header, kDibBitCountField, depth);
  DibSetLong(header, kDibCompressionField, 0);
  // The product is narrowed to 32 bits, so width, height and depth should already have passed
  // DibSize.
  DibSetLong(header, kDibImageSizeField, int32_t(height * DibRowBytes(width, depth)));
  DibSetLong(header, kDibXResolutionField, 999);
  DibSetLong(header, kDibYResolutionField, 999);
  DibSetLong(header, kDibColorsUsedField, 0);
  DibSetLong(header, kDibColorsImportantField, 0);
}

}  // namespace vorlan
