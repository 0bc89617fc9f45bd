#pragma once
// Queries and changes of the file system by path. Answers are 1 or 0.
#include <cstdint>

namespace vorlan {

// 1 for an existing regular file (not a folder, FIFO or device); a name differing only in case
// counts (files made on Windows assume that). 0 for paths with '*' or '?'.
int32_t FileExists(const char* path);
// 1 when a file (not a folder) exists under exactly this name. A save asks
// before replacing only such a file: one whose name differs in case is
// another file, and stays.
int32_t FileExistsExactly(const char* path);
// 1 for an existing directory; 0 for paths with '*' or '?'.
int32_t DirectoryExists(const char* path);
// The path of the existing file as it is on disk: the path itself, or the one
// entry of its folder whose name matches ignoring case. 0 when there is none or
// it does not fit outSize.
int32_t FindExistingFile(const char* path, char* out, int32_t outSize);

// These act on the exact path; they never guess at the case.
int32_t FileDelete(const char* path);
int32_t FileCopy(const char* source, const char* destination, int32_t overwrite);
int32_t FileMove(const char* source, const char* destination);
int32_t MakeDirectory(const char* path);

int32_t CompareFileNames(const char* a, const char* b);

}  // namespace vorlan
