#pragma once
// The 16-byte header of the own files and the 8-byte chunk header, as stored
// (big-endian, field by field).
#include <cstddef>
#include <cstdint>

#include "platform/os/file_table.h"

namespace vorlan {

// Four ASCII bytes compared as one big-endian long.
constexpr int32_t FourCC(const char (&text)[5]) {
  return static_cast<int32_t>((uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
                              (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3])));
}

inline constexpr int32_t kFileMagic = FourCC("RX50");
inline constexpr int32_t kFormDocument = FourCC("DOK5");
inline constexpr int32_t kFormPreferences = FourCC("PRF5");
inline constexpr int32_t kFormCatalog = FourCC("CAT5");
inline constexpr int32_t kFormCurve = FourCC("FCV5");

struct FileHeader {
  int32_t magic;     // kFileMagic
  int32_t length;    // bytes after the header
  int32_t type;      // the form
  int32_t reserved;  // written 0, read and ignored
};
static_assert(sizeof(FileHeader) == 16 && offsetof(FileHeader, length) == 4 &&
              offsetof(FileHeader, type) == 8 && offsetof(FileHeader, reserved) == 12);

struct ChunkHeader {
  int32_t head;  // bits 0-23 the id, bits 24-31 the level as a signed byte
  int32_t size;  // content bytes that follow
};
static_assert(sizeof(ChunkHeader) == 8 && offsetof(ChunkHeader, size) == 4);

// 1 when all four longs were read and the magic is right; the reserved long is dropped.
int32_t ReadFileHeader(FileHandle file, int32_t* length, int32_t* type);
int32_t WriteFileHeader(FileHandle file, int32_t length, int32_t type);
// 1 when a file's first bytes start with the magic and name the form.
int32_t HeadNamesForm(const uint8_t* head, int32_t headLength, int32_t form);

}  // namespace vorlan
