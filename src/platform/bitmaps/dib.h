#pragma once
// A device-independent bitmap is one byte block: a 40-byte info header, the
// palette (blue, green, red, 0 per entry) and the pixel rows, bottom row first.
// The header keeps the little-endian layout of a BMP file so the block can be
// written out unchanged; it is read and written through these accessors only.
#include <cstdint>

namespace vorlan {

inline constexpr int32_t kDibHeaderBytes = 40;
// Largest block a picture may take; sizes come from files, so everything is
// computed in 64 bits and checked against this.
inline constexpr int64_t kMaxDibBytes = int64_t(1) << 30;

// Field offsets inside the info header.
enum DibField : int32_t {
  kDibSizeField = 0,
  kDibWidthField = 4,
  kDibHeightField = 8,
  kDibPlanesField = 12,      // word
  kDibBitCountField = 14,    // word
  kDibCompressionField = 16,
  kDibImageSizeField = 20,
  kDibXResolutionField = 24,
  kDibYResolutionField = 28,
  kDibColorsUsedField = 32,
  kDibColorsImportantField = 36,
};

int32_t DibGetLong(const uint8_t* header, int32_t field);
void DibSetLong(uint8_t* header, int32_t field, int32_t value);
int32_t DibGetWord(const uint8_t* header, int32_t field);
void DibSetWord(uint8_t* header, int32_t field, int32_t value);

inline int32_t DibWidth(const uint8_t* h) { return DibGetLong(h, kDibWidthField); }
inline int32_t DibHeight(const uint8_t* h) { return DibGetLong(h, kDibHeightField); }
inline int32_t DibBitCount(const uint8_t* h) { return DibGetWord(h, kDibBitCountField); }
inline int32_t DibCompression(const uint8_t* h) { return DibGetLong(h, kDibCompressionField); }
inline int32_t DibImageSize(const uint8_t* h) { return DibGetLong(h, kDibImageSizeField); }

// Colours used, or 2^bit count when that field is 0 and the bit count is at most
// 15; else 0.
int32_t DibColorCount(const uint8_t* header);
// First pixel byte: header + 40 + 4 x DibColorCount.
uint8_t* DibBits(uint8_t* header);
const uint8_t* DibBits(const uint8_t* header);
// Bytes per row, rounded up to whole 32-bit words; -1 for a negative width or
// depth or a row beyond kMaxDibBytes.
int64_t DibRowBytes(int64_t width, int64_t depth);
// Header, palette (when asked and the depth is below 16) and rows; -1 for a
// negative size or depth and for any block beyond kMaxDibBytes.
int64_t DibSize(int64_t width, int64_t height, int64_t depth, bool withPalette);
// Palette entries a block of this depth carries: 2^depth below 16 bits, else 0.
int32_t DibPaletteEntries(int32_t depth);
void DibInitHeader(int32_t width, int32_t height, int32_t depth, uint8_t* header);

}  // namespace vorlan
