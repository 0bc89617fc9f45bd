/*
 * Reads and writes a file header of four big-endian longs: kFileMagic, length, type and a zero.
 */
#include "scene/file_header.h"

namespace vorlan {

int32_t ReadFileHeader(FileHandle file, int32_t* length, int32_t* type) {
  int32_t magic = 0;
  int32_t reserved = 0;
  if (FileReadLongBE(file, &magic) != 4) return 0;
  if (FileReadLongBE(file, length) != 4) return 0;
  if (FileReadLongBE(file, type) != 4) return 0;
  if (FileReadLongBE(file, &reserved) != 4) return 0;
  // The magic is compared last, so length and type may be overwritten even when the answer is 0.
  return magic == kFileMagic ? 1 : 0;
}

int32_t WriteFileHeader(FileHandle file, int32_t length, int32_t type) {
  // Stops at the first write that fails; the longs before it are already written.
  return FileWriteLongBE(file, kFileMagic) == 4 && FileWriteLongBE(file, length) == 4 &&
                 FileWriteLongBE(file, type) == 4 && FileWriteLongBE(file, 0) == 4
             ? 1
             : 0;
}

}  // namespace vorlan
