#pragma once
// Big-endian numbers read from and written to an open file directly, without a
// stream; the foreign-format filters use these too.
#include <cstdint>

#include "platform/os/file_table.h"

namespace vorlan {

// A failed read gives 0.
char ReadFileByte(FileHandle file);
int32_t ReadFileBool(FileHandle file);
int16_t ReadFileWord(FileHandle file);
int32_t ReadFileLong(FileHandle file);
// 1 when all count values arrived.
int32_t ReadFileReals(FileHandle file, float* out, int32_t count);
void ReadFileRealsNoCheck(FileHandle file, float* out, int32_t count);

// 1 when every byte was written.
int32_t WriteFileByte(FileHandle file, char value);
int32_t WriteFileBool(FileHandle file, int32_t value);
int32_t WriteFileWord(FileHandle file, int16_t value);
int32_t WriteFileLong(FileHandle file, int32_t value);
// 0 only when the scratch memory for a long array cannot be had.
int32_t WriteFileReals(FileHandle file, const float* values, int32_t count);
int32_t WriteFileLongs(FileHandle file, const int32_t* values, int32_t count);

}  // namespace vorlan
