/*
 * Moves numbers between host byte order and the big-endian bytes of an open file. Single values
 * count as transferred only when their full size went through. Arrays are read straight into the
 * caller's buffer and swapped there, while both array writers share WriteSwapped, which swaps a
 * copy because the caller's values are const.
 */
#include "scene/files/raw_file_io.h"

#include <cstring>

#include "platform/os/byte_order.h"
#include "platform/os/memory.h"

namespace vorlan {
namespace {

// Arrays up to this many values are converted on the stack.
constexpr int32_t kStackValues = 50;
constexpr int32_t kRealScratchTag = 4000;
constexpr int32_t kLongScratchTag = 4002;

// Writes count 32-bit values big-endian through a scratch copy.
int32_t WriteSwapped(FileHandle file, const void* values, int32_t count, int32_t tag) {
  // An empty array succeeds without touching the file.
  if (count <= 0) return 1;
  // Keeps count * 4 within int32_t; the largest count let through is 536870911.
  if (count > INT32_MAX / 4) return 0;
  int32_t stack[kStackValues];
  int32_t* scratch = stack;
  // 50 values still fit the stack array; 51 need 204 allocated bytes.
  if (count > kStackValues) {
    scratch = static_cast<int32_t*>(MemAlloc(count * 4, tag));
    if (!scratch) return 0;
  }
  CopySwapLongs(values, scratch, count);
  int32_t ok = FileWrite(file, scratch, count * 4) == count * 4 ? 1 : 0;
  // Only allocated scratch may be freed, and that happens after a failed write too.
  if (scratch != stack) MemFree(scratch);
  return ok;
}

}  // namespace

char ReadFileByte(FileHandle file) {
  char value = 0;
  return FileRead(file, &value, 1) == 1 ? value : 0;
}

int32_t ReadFileBool(FileHandle file) { return ReadFileByte(file) != 0 ? 1 : 0; }

int16_t ReadFileWord(FileHandle file) {
  int16_t value = 0;
  return FileReadWordBE(file, &value) == 2 ? value : 0;
}

// A stored 0 and a failed read look the same to the caller.
int32_t ReadFileLong(FileHandle file) {
  int32_t value = 0;
  return FileReadLongBE(file, &value) == 4 ? value : 0;
}

int32_t ReadFileReals(FileHandle file, float* out, int32_t count) {
  if (count <= 0) return 1;
  if (count > INT32_MAX / 4) return 0;
  int32_t got = FileRead(file, out, count * 4);
  SwapLongs(out, count);
  return got == count * 4 ? 1 : 0;
}

void ReadFileRealsNoCheck(FileHandle file, float* out, int32_t count) {
  ReadFileReals(file, out, count);
}

int32_t WriteFileByte(FileHandle file, char value) { return FileWrite(file, &value, 1) == 1 ? 1 : 0; }

// Any nonzero value is stored as 0xFF, which ReadFileBool turns back into 1.
int32_t WriteFileBool(FileHandle file, int32_t value) {
  return WriteFileByte(file, static_cast<char>(value ? 0xFF : 0));
}

int32_t WriteFileWord(FileHandle file, int16_t value) {
  return FileWriteWordBE(file, value) == 2 ? 1 : 0;
}

int32_t WriteFileLong(FileHandle file, int32_t value) {
  return FileWriteLongBE(file, value) == 4 ? 1 : 0;
}

int32_t WriteFileReals(FileHandle file, const float* values, int32_t count) {
  return WriteSwapped(file, values, count, kRealScratchTag);
}

int32_t WriteFileLongs(FileHandle file, const int32_t* values, int32_t count) {
  return WriteSwapped(file, values, count, kLongScratchTag);
}

}  // namespace vorlan
