/*
 * Looks up, deletes, copies and moves files by path through POSIX calls and std::filesystem.
 * FindExistingFile, and FileExists on top of it, try the exact path and then scan its folder for a
 * name equal but for case, while the calls that change something take the path as given. No state
 * is kept between calls, so an answer can be out of date by the time it is used.
 */
#include "platform/os/file_system.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/os/path.h"
#include "platform/os/text.h"

namespace vorlan {
namespace {

bool HasWildcard(const char* path) {
  return StrFindChar(path, '*') >= 0 || StrFindChar(path, '?') >= 0;
}

// True for whatever stat finds that is not a folder, so a FIFO or device passes here but not in
// IsPlainFile.
bool IsRegularFile(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && !S_ISDIR(info.st_mode);
}

// Only regular files are found: opening a FIFO or a device to read it would block
// or never end.
bool IsPlainFile(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

int32_t FindExistingFile(const char* path, char* out, int32_t outSize) {
  if (!path || !path[0] || HasWildcard(path) || outSize < 1) return 0;
  if (IsPlainFile(path)) {
    // The terminator needs room too: an outSize of 10 takes at most 9 characters.
    if (StrLen(path) >= outSize) return 0;
    StrCopy(out, path);
    return 1;
  }
  // One entry of the folder whose name differs only in case.
  char directory[kMaxPath];
  char name[kMaxPath];
  SplitPath(path, directory, name);
  if (!name[0]) return 0;
  DIR* dir = opendir(directory[0] ? directory : ".");
  if (!dir) return 0;
  int32_t found = 0;
  while (dirent* entry = readdir(dir)) {
    if (StrCompareNoCase(entry->d_name, name) != 0) continue;
    char candidate[kMaxPath];
    JoinPath(candidate, directory, entry->d_name);
    // A folder or an over-long match is passed over and the scan goes on; among several matches
    // the first in readdir order wins, and that order is not sorted.
    if (IsPlainFile(candidate) && StrLen(candidate) < outSize) {
      StrCopy(out, candidate);
      found = 1;
      break;
    }
  }
  closedir(dir);
  return found;
}

int32_t FileExists(const char* path) {
  char real[kMaxPath];
  return FindExistingFile(path, real, kMaxPath);
}

int32_t FileExistsExactly(const char* path) {
  if (!path || !path[0] || HasWildcard(path)) return 0;
  return IsRegularFile(path) ? 1 : 0;
}

int32_t DirectoryExists(const char* path) {
  if (!path || !path[0] || HasWildcard(path)) return 0;
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0;
}

int32_t FileDelete(const char* path) {
  if (!path || !IsRegularFile(path)) return 0;
  // The check followed a symbolic link, but unlink removes the link itself and leaves its target.
  return unlink(path) == 0 ? 1 : 0;
}

int32_t FileCopy(const char* source, const char* destination, int32_t overwrite) {
  if (!source || !destination) return 0;
  namespace fs = std::filesystem;
  std::error_code error;
  auto options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
  return fs::copy_file(source, destination, options, error) && !error ? 1 : 0;
}

int32_t FileMove(const char* source, const char* destination) {
  if (!source || !destination) return 0;
  if (rename(source, destination) == 0) return 1;
  // EXDEV means the two paths lie on different file systems, which rename cannot cross; a folder
  // is not copied and gives 0.
  if (errno != EXDEV || !IsRegularFile(source)) return 0;
  // Another file system: copy, then remove the source.
  if (!FileCopy(source, destination, 1)) return 0;
  return unlink(source) == 0 ? 1 : 0;
}

int32_t MakeDirectory(const char* path) {
  if (!path || !path[0]) return 0;
  // Makes one level only: a missing parent or an existing path gives 0.
  return mkdir(path, 0777) == 0 ? 1 : 0;
}

int32_t CompareFileNames(const char* a, const char* b) { return StrCompareNoCase(a, b); }

}  // namespace vorlan
