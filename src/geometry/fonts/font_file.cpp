/*
 * Wraps the file table so that font loading sees a failed read or size query as 0, not as a
 * negative number.
 */
#include "geometry/fonts/font_file.h"

namespace vorlan {

FileHandle FontFileOpen(const char* path) {
  return path ? FileOpen(path, FILE_READ, 1) : 0;
}

void FontFileClose(FileHandle handle) {
  // Handle 0 is skipped, so a failed open may be closed too.
  if (handle) FileClose(handle);
}

int32_t FontFileRead(FileHandle handle, void* buffer, int32_t count) {
  const int32_t read = FileRead(handle, buffer, count);
  return read > 0 ? read : 0;
}

int32_t FontFileSize(FileHandle handle) {
  const int32_t size = FileSize(handle);
  return size > 0 ? size : 0;
}

}  // namespace vorlan
