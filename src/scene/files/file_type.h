#pragma once
// Recognising a file's format from its first bytes.
#include <cstdint>

namespace vorlan {

struct FileTypeHook;

inline constexpr int32_t kFileHeadSize = 1024;

// Mask bits of the kinds FindFileType may answer; catalogs are always answered.
enum : int32_t {
  FILE_MASK_PREFERENCES = 0x1,
  FILE_MASK_PICTURE = 0x2,
  FILE_MASK_MOVIE = 0x4,
  FILE_MASK_SCENE = 0x8,
  FILE_MASK_SCRIPT = 0x10,
};

// The first min(size, 1024) bytes, the rest of head zero; 1 when they were all
// read and the file is not empty.
int32_t ReadFileHead(const char* path, uint8_t* head, int32_t* count);
// The first registered hook that recognises the file names it; it is answered
// only when the mask allows its kind. Nothing is loaded or run here.
FileTypeHook* FindFileType(const char* path, int32_t kindMask);

}  // namespace vorlan
