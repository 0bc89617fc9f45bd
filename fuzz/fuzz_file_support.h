#pragma once
// The fuzz targets hand their input to readers that take a path: one private
// file, in a memory-backed folder when there is one, removed at the end (or by
// a later target when the run was cut off). Our own chunk files wrap
// the input in their head first; and no reader's blocks may outlive a run.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// Folders of targets that ended without removing theirs (by a finding, a
// timeout or an interrupt) carry the process id of their target; those whose
// process is gone are removed.
inline void RemoveLeftFuzzFolders(const char* parent) {
  namespace fs = std::filesystem;
  const std::string prefix = "vorlan-fuzz-";
  std::vector<fs::path> left;
  std::error_code error;
  for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = pid_t(std::stol(digits));
    if (pid == getpid() || (kill(pid, 0) != 0 && errno == ESRCH)) left.push_back(it->path());
  }
  for (const fs::path& path : left) fs::remove_all(path, error);
}

// The run's private folder, named by the process id, removed with what it
// holds when the run ends. The path is kept apart from the string, which is
// gone by the time exit handlers registered during its making run.
inline const std::string& FuzzFolder() {
  static char made[64];
  static const std::string folder = [] {
    const char* parent = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    RemoveLeftFuzzFolders(parent);
    std::snprintf(made, sizeof made, "%s/vorlan-fuzz-%d", parent, int(getpid()));
    if (mkdir(made, 0700) != 0) abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    return std::string(made);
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
