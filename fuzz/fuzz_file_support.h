#pragma once
// The fuzz targets hand their input to readers that take a path: one private
// file, in a memory-backed folder when there is one, removed at the end. Our own chunk files wrap
// the input in their head first; and no reader's blocks may outlive a run.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/os/memory.h"
#include "platform/pictures/picture_registry.h"

namespace vorlan {

// The run's private folder, removed with what it holds when the run ends. The
// path is kept apart from the string, which is gone by the time exit handlers
// registered during its making run.
inline const std::string& FuzzFolder() {
  static char made[64];
  static const std::string folder = [] {
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/vorlan-fuzz-XXXXXX" : "/tmp/vorlan-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    std::snprintf(made, sizeof made, "%s", pattern.c_str());
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    return pattern;
  }();
  return folder;
}

// The input file, named at the first call, in the private folder; the picture
// formats are set up then too.
inline const std::string& FuzzInputPath(const char* name) {
  static const std::string path = [name] {
    const std::string file = FuzzFolder() + "/" + name;
    InitPictureFormats();
    return file;
  }();
  return path;
}

inline bool WriteFuzzInput(const std::string& path, const uint8_t* data, size_t size) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool ok = std::fwrite(data, 1, size, out) == size;
  return std::fclose(out) == 0 && ok;
}

// The body as one of our chunk files of the four-letter form: "RX50", the
// body's length, the form and its reserved long, then the body.
inline bool WriteOwnFileInput(const std::string& path, const char* form, const uint8_t* body, size_t size) {
  std::vector<uint8_t> bytes = {'R', 'X', '5', '0'};
  const uint32_t length = uint32_t(size);
  bytes.insert(bytes.end(), {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)});
  bytes.insert(bytes.end(), form, form + 4);
  bytes.insert(bytes.end(), {0, 0, 0, 0});
  bytes.insert(bytes.end(), body, body + size);
  return WriteFuzzInput(path, bytes.data(), bytes.size());
}

// Aborts when a block of one of the memory tags is still allocated.
inline void AbortIfBlocksLeft(std::initializer_list<int32_t> tags) {
  for (int32_t tag : tags) {
    if (MemGetTagUsage(tag).blocks != 0) abort();
  }
}

}  // namespace vorlan
