/*
 * Reads and writes the file header as four big-endian longs in a fixed order, and checks the form
 * in bytes already in memory.
 */
#include "scene/files/file_header.h"

namespace vorlan {

int32_t ReadFileHeader(FileHandle file, int32_t* length, int32_t* type) {
  int32_t magic = 0;
  int32_t reserved = 0;
  if (FileReadLongBE(file, &magic) != 4) return 0;
  if (FileReadLongBE(file, length) != 4) return 0;
  if (FileReadLongBE(file, type) != 4) return 0;
  if (FileReadLongBE(file, &reserved) != 4) return 0;
  // The magic is compared last, so length and type are already overwritten when a wrong magic
  // answers 0.
  return magic == kFileMagic ? 1 : 0;
}

int32_t WriteFileHeader(FileHandle file, int32_t length, int32_t type) {
  return FileWriteLongBE(file, kFileMagic) == 4 && FileWriteLongBE(file, length) == 4 &&
                 FileWriteLongBE(file, type) == 4 && FileWriteLongBE(file, 0) == 4
             ? 1
             : 0;
}

namespace {

int32_t LongAt(const uint8_t* bytes) {
  return static_cast<int32_t>((uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) |
                              (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]));
}

}  // namespace

int32_t HeadNamesForm(const uint8_t* head, int32_t headLength, int32_t form) {
  // Twelve bytes reach the end of the form at offset 8; the reserved long is not needed.
  if (!head || headLength < 12) return 0;
  return LongAt(head) == kFileMagic && LongAt(head + 8) == form ? 1 : 0;
}

}  // namespace vorlan
