/*
 * Creates, measures, copies and converts DIBs kept in one block: header, palette of four-byte
 * entries, then rows padded to four bytes. Sizes are worked out in 64 bits by two helpers whose -1
 * reaches callers as 0 or null. DibCreate settles the size before it allocates, and both
 * conversions fill a target made by it, pixel by pixel through one shared loop.
 */
#include "platform/pictures/dib_utilities.h"

#include <cstring>

#include "platform/bitmaps/dib.h"
#include "platform/os/memory.h"

namespace vorlan {

namespace {

constexpr int32_t kMaxPaletteColors = 256;

// Rounds the row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// units, 16 bytes. The limits on width and bit count keep the product far inside 64 bits.
int64_t RowSize64(int64_t width, int64_t bitCount) {
  if (width < 0 || bitCount < 1 || bitCount > 32) return -1;
  const int64_t row = (bitCount * width + 31) / 32 * 4;
  return row > kMaxDibBytes ? -1 : row;
}

// -1 for anything that cannot be a block of ours.
int64_t TotalSize64(int64_t width, int64_t height, int64_t bitCount, int64_t paletteCount) {
  const int64_t row = RowSize64(width, bitCount);
  if (row < 0 || height < 0 || paletteCount < 0 || height > kMaxDibBytes ||
      paletteCount > kMaxDibBytes) {
    return -1;
  }
  // The factors were capped above, before they are multiplied. 65536 x 65536 pixels of 32 bits
  // need 2^34 bytes, which would wrap to 0 in 32 bits.
  const int64_t total = kDibHeaderBytes + 4 * paletteCount + row * height;
  return total > kMaxDibBytes ? -1 : total;
}

// Both conversions read three bytes per pixel from 24-bit rows.
bool Is24Bit(const uint8_t* dib) {
  // The size test also turns away headers with impossible dimensions before a conversion uses
  // them.
  return dib && DibBitCount(dib) == 24 && DibTotalSize(dib) > 0;
}

// Every pixel of a 24-bit DIB into the target of the same size, row by row.
template <class Convert>
void ConvertPixels(const uint8_t* source, uint8_t* target, Convert convert) {
  const int32_t width = DibWidth(source);
  const int32_t height = DibHeight(source);
  // Source and target rows are padded separately, so each needs its own step: 5 pixels take 16
  // bytes at 24 bits but 8 bytes at 8 bits. Rows keep their order.
  const int32_t sourceRow = DibRowSize(source);
  const int32_t targetRow = DibRowSize(target);
  const int32_t targetBytes = DibBitCount(target) / 8;
  const uint8_t* in = DibBits(source);
  uint8_t* out = DibPixelData(target);
  if (width <= 0) return;  // rows of no pixels: nothing to walk, however many
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* from = in + int64_t(y) * sourceRow;
    uint8_t* to = out + int64_t(y) * targetRow;
    for (int32_t x = 0; x < width; ++x) convert(from + 3 * x, to + targetBytes * x);
  }
}

}  // namespace

void* PictureAlloc(int32_t size) { return MemAllocRaw(size, kTagPictureServices); }

void PictureFree(void** block) { MemFreePtr(block); }

void DibInitHeaderEx(uint8_t* header, int32_t width, int32_t height, int32_t bitCount,
                     int32_t colors) {
  DibInitHeader(width, height, bitCount, header);
  DibSetLong(header, kDibXResolutionField, kDibPixelsPerMetre);
  DibSetLong(header, kDibYResolutionField, kDibPixelsPerMetre);
  DibSetLong(header, kDibColorsUsedField, bitCount <= 8 ? colors : 0);
}

uint8_t* DibCreate(int32_t width, int32_t height, int32_t bitCount, int32_t colors) {
  if (bitCount < 1 || bitCount > 32 || colors < 0 || colors > kMaxPaletteColors) return nullptr;
  // The header is built on the stack first, because the block size depends on the palette count
  // read back from it. 10 x 10 pixels of 8 bits with colors 0 get 256 entries: 40 + 1024 + 120 =
  // 1184 bytes.
  uint8_t probe[kDibHeaderBytes] = {};
  if (TotalSize64(width, height, bitCount, 0) < 0) return nullptr;
  DibInitHeaderEx(probe, width, height, bitCount, colors);
  const int32_t total = DibTotalSize(probe);
  if (total <= 0) return nullptr;
  auto* dib = static_cast<uint8_t*>(PictureAlloc(total));
  if (dib) std::memcpy(dib, probe, kDibHeaderBytes);
  return dib;
}

int32_t DibPaletteCount(const uint8_t* header) { return DibColorCount(header); }

// The position follows from the header, so changing the bit count or the colours used later moves
// where the pixels are looked for.
uint8_t* DibPixelData(uint8_t* header) {
  return header + kDibHeaderBytes + 4 * int64_t(DibPaletteCount(header));
}

int32_t DibRowSize(const uint8_t* header) {
  const int64_t row = RowSize64(DibWidth(header), DibBitCount(header));
  return row < 0 ? 0 : int32_t(row);
}

int32_t DibTotalSize(const uint8_t* header) {
  const int64_t total =
      TotalSize64(DibWidth(header), DibHeight(header), DibBitCount(header), DibPaletteCount(header));
  return total < 0 ? 0 : int32_t(total);
}

uint8_t* DibCopy(const uint8_t* dib) {
  if (!dib) return nullptr;
  // The length comes from the header alone, so the block behind dib must really be that long.
  const int32_t total = DibTotalSize(dib);
  if (total <= 0) return nullptr;
  auto* copy = static_cast<uint8_t*>(PictureAlloc(total));
  if (copy) std::memcpy(copy, dib, size_t(total));
  return copy;
}

uint8_t* DibToGrey(const uint8_t* dib) {
  if (!Is24Bit(dib)) return nullptr;
  uint8_t* grey = DibCreate(DibWidth(dib), DibHeight(dib), 8, kMaxPaletteColors);
  if (!grey) return nullptr;
  for (int32_t i = 0; i < kMaxPaletteColors; ++i) {
    // The ramp makes index and grey level the same number; the fourth byte stays 0 from the
    // cleared block.
    uint8_t* entry = grey + kDibHeaderBytes + 4 * i;
    entry[0] = entry[1] = entry[2] = uint8_t(i);
  }
  ConvertPixels(dib, grey, [](const uint8_t* in, uint8_t* out) {
    // The weights add up to 256, so white stays 255. {10, 20, 30} gives 770 + 3020 + 840 = 4630,
    // and 4630 >> 8 = 18.
    out[0] = uint8_t((77 * in[2] + 151 * in[1] + 28 * in[0]) >> 8);
  });
  return grey;
}

uint8_t* DibTo15Bit(const uint8_t* dib) {
  if (!Is24Bit(dib)) return nullptr;
  uint8_t* packed = DibCreate(DibWidth(dib), DibHeight(dib), 16, 0);
  if (!packed) return nullptr;
  ConvertPixels(dib, packed, [](const uint8_t* in, uint8_t* out) {
    // Keeps the top five bits of each component and leaves bit 15 clear.
    const int32_t word = (in[2] >> 3) << 10 | (in[1] >> 3) << 5 | in[0] >> 3;
    out[0] = uint8_t(word);  // words are little-endian in a DIB
    out[1] = uint8_t(word >> 8);
  });
  return packed;
}

}  // namespace vorlan
