#pragma once
// Directory listings and the depth-first search for a file by name.
#include <cstdint>

namespace vorlan {

struct FindEntry {
  char name[512];
  int32_t size;         // low 32 bits of the file size
  int32_t isDirectory;  // 1 or 0
};

struct FindSearch;  // an open listing

// Every entry, "." and ".." included, in the order the system gives; null when
// the directory is missing or empty.
FindSearch* FindFirst(const char* directory, FindEntry* entry);
int32_t FindNext(FindSearch* search, FindEntry* entry);
void FindEnd(FindSearch* search);

// Searches directory and every folder below it, depth first in listing order, for a
// file whose name equals name ignoring case; out (outSize bytes) receives the path
// as spelled on disk. Names starting with '.' and linked folders are not entered.
int32_t FindFileRecursive(const char* directory, const char* name, char* out, int32_t outSize);
// The same for the file name of path in the folder of path; path becomes the hit.
int32_t FindFileInTree(char* path, int32_t pathSize);

}  // namespace vorlan
