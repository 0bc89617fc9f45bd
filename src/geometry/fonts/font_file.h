#pragma once
// Font files are read through the file table, opened only while loading.
#include <cstdint>

#include "platform/os/file_table.h"

namespace vorlan {

// Opens for reading (user value 1): the handle, or 0.
FileHandle FontFileOpen(const char* path);
void FontFileClose(FileHandle handle);
// Bytes read (0 at the end or on an error).
int32_t FontFileRead(FileHandle handle, void* buffer, int32_t count);
int32_t FontFileSize(FileHandle handle);

}  // namespace vorlan
