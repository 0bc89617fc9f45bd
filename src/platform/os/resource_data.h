#pragma once
// Tables generated at build time from the files in resources/ (string table,
// cursor pictures). Only the platform services read them.
#include <cstdint>

namespace vorlan {

struct StringTableEntry {
  int32_t id;
  const char* text;  // Windows-1252, '|' for line breaks
};
// Sorted by id, ids unique.
extern const StringTableEntry kStringTable[];
extern const int32_t kStringTableCount;

// A two-colour cursor: rows of ((width + 7) / 8) bytes, most significant bit first.
// A set bit in mask is opaque; there a set bit in bits is black, else white.
struct CursorPicture {
  int32_t id;
  int32_t width;
  int32_t height;
  int32_t hotX;
  int32_t hotY;
  const uint8_t* bits;
  const uint8_t* mask;
};
extern const CursorPicture kCursorPictures[];
extern const int32_t kCursorPictureCount;

}  // namespace vorlan
