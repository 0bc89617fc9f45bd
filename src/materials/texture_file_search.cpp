#include "materials/texture_file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include "materials/resource_cache.h"
#include "platform/os/path.h"
#include "platform/os/startup.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"
#include "scene/settings/texture_search_paths.h"

namespace vorlan {
namespace {

std::string Join(const std::string& folder, const std::string& name) {
  char joined[kMaxPath];
  JoinPath(joined, folder.c_str(), name.c_str());
  return joined;
}

bool SameName(const std::string& a, const std::string& b) {
  return StrCompareNoCase(a.c_str(), b.c_str()) == 0;
}

bool CopyOut(const std::string& path, char* out, int32_t outSize) {
  if (path.size() >= size_t(outSize)) return false;
  StrCopy(out, path.c_str());
  return true;
}

// The ten search paths, copied under the global lock so the disk is searched
// without it.
void CopySearchPaths(std::string* paths) {
  GlobalLockGuard lock;
  for (int32_t i = 0; i < kTextureSearchPathCount; ++i) {
    char path[kTextureSearchPathBytes];
    GetTextureSearchPath(i, path, kTextureSearchPathBytes);
    char local[kMaxPath];
    PathFromStored(path, local);
    paths[i] = local;
  }
}

}  // namespace

const std::vector<TextureSearchPass::Entry>& TextureSearchPass::Listing(
    const std::string& folder) {
  auto cached = listings_.find(folder);
  if (cached != listings_.end()) return cached->second;
  std::vector<Entry>& entries = listings_[folder];
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return entries;
  while (dirent* item = readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    const std::string full = Join(folder, name);
    struct stat info;
    if (full.size() >= size_t(kMaxPath) - 1 || lstat(full.c_str(), &info) != 0) continue;
    // A linked file counts by what it names; a linked folder is never entered.
    if (S_ISLNK(info.st_mode) && (stat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode))) {
      continue;
    }
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
      entries.push_back(Entry{name, S_ISDIR(info.st_mode)});
    }
  }
  closedir(dir);
  return entries;
}

bool TextureSearchPass::FindInFolder(const std::string& folder, const std::string& name,
                                     std::string* out) {
  return FindEntry(folder, name, false, out);
}

bool TextureSearchPass::FindSubfolder(const std::string& folder, const std::string& name,
                                      std::string* out) {
  return FindEntry(folder, name, true, out);
}

bool TextureSearchPass::FindEntry(const std::string& folder, const std::string& name,
                                  bool isFolder, std::string* out) {
  // A file of the exact spelling in a folder not listed yet needs no listing:
  // every bind looks its texture up, mostly where the name says.
  if (!isFolder && listings_.find(folder) == listings_.end()) {
    const std::string exact = Join(folder, name);
    struct stat info;
    if (exact.size() < size_t(kMaxPath) - 1 && stat(exact.c_str(), &info) == 0 &&
        S_ISREG(info.st_mode)) {
      *out = exact;
      return true;
    }
  }
  const std::vector<Entry>& entries = Listing(folder);
  const Entry* match = nullptr;
  for (const Entry& entry : entries) {
    if (entry.isFolder != isFolder || !SameName(entry.name, name)) continue;
    if (entry.name == name) {
      match = &entry;
      break;
    }
    if (!match) match = &entry;
  }
  if (!match) return false;
  *out = Join(folder, match->name);
  return true;
}

bool TextureSearchPass::SearchTree(const std::string& folder, const std::string& name,
                                   std::string* out,
                                   std::set<std::pair<uint64_t, uint64_t>>& visited) {
  struct stat self;
  if (stat(folder.empty() ? "." : folder.c_str(), &self) != 0) return false;
  // A folder reached twice (bind mounts) is searched once.
  if (!visited.insert({uint64_t(self.st_dev), uint64_t(self.st_ino)}).second) return false;
  if (FindInFolder(folder, name, out)) return true;
  // Copies: the listing map grows while the tree below is read.
  std::vector<std::string> folders;
  for (const Entry& entry : Listing(folder)) {
    if (entry.isFolder && entry.name[0] != '.') folders.push_back(entry.name);
  }
  for (const std::string& child : folders) {
    if (SearchTree(Join(folder, child), name, out, visited)) return true;
  }
  return false;
}

bool TextureSearchPass::FindInTree(const std::string& folder, const std::string& name,
                                   std::string* out) {
  std::set<std::pair<uint64_t, uint64_t>> visited;
  return SearchTree(folder, name, out, visited);
}

int32_t TextureNameForPath(const char* documentPath, const char* path, char* out, int32_t outSize) {
  if (!path || !path[0] || !out) return 0;
  char documentFolder[kMaxPath] = "";
  char documentName[kMaxPath];
  if (documentPath) SplitPath(documentPath, documentFolder, documentName);
  const int32_t inside = documentFolder[0] == '/' ? PathInsideFolder(path, documentFolder) : 0;
  const char* name = path + inside;
  if (StrLen(name) >= outSize) return 0;
  StrCopy(out, name);
  return 1;
}

int32_t FindTextureInFolder(const char* folder, const char* name, char* out, int32_t outSize,
                            TextureSearchPass* pass) {
  if (!folder || !folder[0] || !name || !name[0]) return 0;
  TextureSearchPass own;
  if (!pass) pass = &own;
  std::string found;
  if (pass->FindInFolder(folder, name, &found)) return CopyOut(found, out, outSize) ? 1 : 0;
  // The "tex" folder, spelled in any case.
  std::string tex;
  if (pass->FindSubfolder(folder, "tex", &tex) && pass->FindInTree(tex, name, &found)) {
    return CopyOut(found, out, outSize) ? 1 : 0;
  }
  return 0;
}

int32_t FindTextureFile(const char* documentPath, const char* name, char* out, int32_t outSize,
                        TextureSearchPass* pass) {
  if (!name || !name[0] || !out || outSize < 1) return 0;
  char local[kMaxPath];
  char folder[kMaxPath];
  char fileName[kMaxPath];
  PathFromStored(name, local);
  SplitPath(local, folder, fileName);
  // A name longer than any cache key can name no file we could keep.
  if (!fileName[0] || StrLen(fileName) >= kResourceNameBytes) return 0;

  char documentFolder[kMaxPath] = "";
  char documentName[kMaxPath];
  if (documentPath) SplitPath(documentPath, documentFolder, documentName);
  TextureSearchPass own;
  if (!pass) pass = &own;
  const std::string missingKey = std::string(documentFolder) + '\n' + local;
  if (pass->KnownMissing(missingKey)) return 0;

  std::string found;
  if (folder[0]) {
    // A folder kept relative to the document is looked up from there.
    const std::string own = folder[0] == '/' || !documentFolder[0] ? std::string(folder)
                                                                    : Join(documentFolder, folder);
    if (pass->FindInFolder(own, fileName, &found)) return CopyOut(found, out, outSize) ? 1 : 0;
  }
  if (FindTextureInFolder(documentFolder, fileName, out, outSize, pass)) return 1;
  if (FindTextureInFolder(GetProgramDir(), fileName, out, outSize, pass)) return 1;
  std::string paths[kTextureSearchPathCount];
  CopySearchPaths(paths);
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    if (pass->FindInTree(path, fileName, &found)) return CopyOut(found, out, outSize) ? 1 : 0;
  }
  pass->RememberMissing(missingKey);
  return 0;
}

}  // namespace vorlan
