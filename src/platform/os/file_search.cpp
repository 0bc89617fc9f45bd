/*
 * Lists one folder step by step, and searches a folder tree for a file by name. A listing begins
 * with FindFirst, goes on with FindNext until it answers 0, and must be closed with FindEnd, which
 * releases both the system handle and the memory. The tree search is separate: it recurses through
 * SearchFolder and carries a set of visited folders that lasts for one call.
 */
#include "platform/os/file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <utility>

#include "platform/os/memory.h"
#include "platform/os/path.h"
#include "platform/os/text.h"

namespace vorlan {

struct FindSearch {
  DIR* dir;
  char directory[kMaxPath];
};

namespace {

constexpr int32_t kFindSearchTag = 1106;

void FillEntry(const FindSearch& search, const dirent& item, FindEntry* entry) {
  StrCopyBounded(entry->name, item.d_name, sizeof entry->name);
  char full[kMaxPath];
  JoinPath(full, search.directory, item.d_name);
  struct stat info;
  // Follows links, so a link to a folder is listed as a folder, while a dangling link gets size 0.
  if (stat(full, &info) == 0) {
    // A 5 GB file (0x140000000) gives 0x40000000; a 3 GB file comes out negative until cast back
    // to uint32_t.
    entry->size = static_cast<int32_t>(static_cast<uint32_t>(info.st_size));
    entry->isDirectory = S_ISDIR(info.st_mode) ? 1 : 0;
  } else {
    entry->size = 0;
    entry->isDirectory = 0;
  }
}

using FolderId = std::pair<dev_t, ino_t>;

// Writes out only on a match and stops at the first one, so a miss leaves out unchanged. Each
// level keeps its folder open while the levels below it are searched.
int32_t SearchFolder(const char* directory, const char* name, char* out, int32_t outSize,
                     std::set<FolderId>& visited) {
  struct stat self;
  if (stat(directory, &self) != 0) return 0;
  // A folder reached twice (bind mounts, hard-linked folders) is not searched again.
  if (!visited.insert({self.st_dev, self.st_ino}).second) return 0;
  DIR* dir = opendir(directory);
  if (!dir) return 0;
  int32_t found = 0;
  while (!found) {
    dirent* item = readdir(dir);
    if (!item) break;
    // Skips "." and "..", which would lead back here or upwards, and with them every hidden file
    // and folder.
    if (item->d_name[0] == '.') continue;
    char full[kMaxPath];
    // The 2 stands for the separator and the terminator; an entry whose path would not fit is
    // passed over.
    if (StrLen(directory) + StrLen(item->d_name) + 2 > kMaxPath) continue;
    JoinPath(full, directory, item->d_name);
    struct stat info;
    if (lstat(full, &info) != 0) continue;
    // Linked folders are not entered: a link back up would never end.
    if (S_ISLNK(info.st_mode)) {
      // From here info describes the target, so a link to a file can still match by its own name.
      if (stat(full, &info) != 0 || S_ISDIR(info.st_mode)) continue;
    }
    if (S_ISDIR(info.st_mode)) {
      found = SearchFolder(full, name, out, outSize, visited);
    } else if (StrCompareNoCase(item->d_name, name) == 0 && StrLen(full) < outSize) {
      StrCopy(out, full);
      found = 1;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

FindSearch* FindFirst(const char* directory, FindEntry* entry) {
  if (!directory || !entry) return nullptr;
  DIR* dir = opendir(directory[0] ? directory : ".");
  if (!dir) return nullptr;
  dirent* item = readdir(dir);
  if (!item) {
    closedir(dir);
    return nullptr;
  }
  // Raw memory without a constructor call, so both fields are filled in by hand below.
  auto* search = static_cast<FindSearch*>(MemAlloc(sizeof(FindSearch), kFindSearchTag));
  if (!search) {
    closedir(dir);
    return nullptr;
  }
  search->dir = dir;
  StrCopyBounded(search->directory, directory, kMaxPath);
  FillEntry(*search, *item, entry);
  return search;
}

int32_t FindNext(FindSearch* search, FindEntry* entry) {
  if (!search || !entry) return 0;
  dirent* item = readdir(search->dir);
  if (!item) return 0;
  FillEntry(*search, *item, entry);
  return 1;
}

void FindEnd(FindSearch* search) {
  if (!search) return;
  closedir(search->dir);
  MemFree(search);
}

int32_t FindFileRecursive(const char* directory, const char* name, char* out, int32_t outSize) {
  if (!directory || !name || !name[0] || !out || outSize < 1) return 0;
  std::set<FolderId> visited;
  return SearchFolder(directory[0] ? directory : ".", name, out, outSize, visited);
}

int32_t FindFileInTree(char* path, int32_t pathSize) {
  if (!path) return 0;
  char directory[kMaxPath];
  char name[kMaxPath];
  SplitPath(path, directory, name);
  // The folder and name are local copies, so path can serve as the output; without a hit it keeps
  // its old text.
  return FindFileRecursive(directory, name, path, pathSize);
}

}  // namespace vorlan
