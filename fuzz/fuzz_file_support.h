#pragma once
// The picture and movie fuzz targets hand their input to readers that take a
// path: one private file, in a memory-backed folder when there is one.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/pictures/picture_registry.h"

namespace vorlan {

inline const std::string& FuzzInputPath(const char* name) {
  static std::string path;
  if (path.empty()) {
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/vorlan-fuzz-XXXXXX" : "/tmp/vorlan-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    path = pattern + "/" + name;
    InitPictureFormats();
  }
  return path;
}

inline bool WriteFuzzInput(const std::string& path, const uint8_t* data, size_t size) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool ok = std::fwrite(data, 1, size, out) == size;
  return std::fclose(out) == 0 && ok;
}

}  // namespace vorlan
