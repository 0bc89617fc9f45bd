#include "materials/texture_file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include "materials/resource_cache.h"
#include "platform/os/hook.h"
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

Hook<TextureListingHook> listingHook;
thread_local TextureSearchPass* scopePass = nullptr;

// One spelling of a folder, so that "doc/" and "doc" share one listing.
std::string Unslashed(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool SameName(const std::string& a, const std::string& b) {
  return StrCompareNoCase(a.c_str(), b.c_str()) == 0;
}

bool CopyOut(const std::string& path, char* out, int32_t outSize) {
  if (path.size() >= size_t(outSize)) return false;
  StrCopy(out, path.c_str());
  return true;
}

// The program folder and the ten search paths as stored, copied under the
// global lock so the disk is searched without it: what a remembered answer
// was found with.
std::string ReadSearchSetting(std::string* stored) {
  std::string setting = GetProgramDir();
  GlobalLockGuard lock;
  for (int32_t i = 0; i < kTextureSearchPathCount; ++i) {
    char path[kTextureSearchPathBytes];
    GetTextureSearchPath(i, path, kTextureSearchPathBytes);
    stored[i] = path;
    setting += '\n';
    setting += path;
  }
  return setting;
}

// The per-folder step: folder/name, else the "tex" tree, spelled in any case.
bool SearchFolder(TextureSearchPass* pass, const std::string& folder, const std::string& name,
                  std::string* found) {
  if (folder.empty()) return false;
  if (pass->FindInFolder(folder, name, found)) return true;
  std::string tex;
  return pass->FindSubfolder(folder, "tex", &tex) && pass->FindInTree(tex, name, found);
}

// The search order of FindTextureFile; folder is the name's own, maybe empty.
bool Search(TextureSearchPass* pass, const std::string& documentFolder, const std::string& folder,
            const std::string& fileName, const std::string* stored, std::string* found) {
  if (!folder.empty()) {
    // A folder kept relative to the document is looked up from there.
    const std::string own =
        folder[0] == '/' || documentFolder.empty() ? folder : Join(documentFolder, folder);
    if (pass->FindInFolder(own, fileName, found)) return true;
  }
  if (SearchFolder(pass, documentFolder, fileName, found)) return true;
  if (SearchFolder(pass, GetProgramDir(), fileName, found)) return true;
  for (int32_t i = 0; i < kTextureSearchPathCount; ++i) {
    if (stored[i].empty()) continue;
    char local[kMaxPath];
    PathFromStored(stored[i].c_str(), local);
    if (local[0] && pass->FindInTree(local, fileName, found)) return true;
  }
  return false;
}

}  // namespace

const std::vector<TextureSearchPass::Entry>& TextureSearchPass::Listing(
    const std::string& folder) {
  auto cached = listings_.find(folder);
  if (cached != listings_.end()) {
    Note(cached->second.folder);
    return cached->second.entries;
  }
  Listed& listed = listings_[folder];
  // Taken before the listing: a change while it is read shows as changed times.
  listed.folder = WitnessFolder(folder);
  ReadEntries(folder, &listed);
  Note(listed.folder);
  return listed.entries;
}

void TextureSearchPass::ReadEntries(const std::string& folder, Listed* listed) {
  DIR* dir = listed->folder.exists ? opendir(folder.empty() ? "." : folder.c_str()) : nullptr;
  if (!dir) return;
  listingHook.Call(folder);
  while (dirent* item = readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    const std::string full = Join(folder, name);
    if (full.size() >= size_t(kMaxPath) - 1) continue;
    bool isFile = item->d_type == DT_REG;
    bool isFolder = item->d_type == DT_DIR;
    // Links, and file systems that give no type, are asked: a stat for every
    // entry would cost a large folder's listing most of its time.
    struct stat info;
    if (!isFile && !isFolder && lstat(full.c_str(), &info) == 0) {
      // A linked file counts by what it names; a linked folder is never entered.
      if (S_ISLNK(info.st_mode)) {
        if (stat(full.c_str(), &info) != 0) {
          // What it names may come without the folder changing.
          listed->folder.unsettled = true;
          continue;
        }
        if (!S_ISREG(info.st_mode)) continue;
      }
      isFile = S_ISREG(info.st_mode);
      isFolder = S_ISDIR(info.st_mode);
    }
    if (isFile || isFolder) listed->entries.push_back(Entry{name, isFolder});
  }
  closedir(dir);
}

void TextureSearchPass::Note(SearchWitness witness) {
  if (witnesses_) witnesses_->push_back(std::move(witness));
}

bool TextureSearchPass::FindInFolder(const std::string& folder, const std::string& name,
                                     std::string* out) {
  return FindEntry(Unslashed(folder), name, false, out);
}

bool TextureSearchPass::FindSubfolder(const std::string& folder, const std::string& name,
                                      std::string* out) {
  return FindEntry(Unslashed(folder), name, true, out);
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
      // Nothing added to the folder can come before the exact spelling.
      Note(WitnessFile(exact));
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
  const SearchWitness self = WitnessFolder(folder);
  if (!self.exists) {
    // A search path made later is searched then.
    Note(self);
    return false;
  }
  // A folder reached twice (bind mounts) is searched once.
  if (!visited.insert({self.device, self.inode}).second) return false;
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
  return SearchTree(Unslashed(folder), name, out, visited);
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
  return SearchFolder(pass, folder, name, &found) && CopyOut(found, out, outSize) ? 1 : 0;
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
  if (!pass) pass = scopePass ? scopePass : &own;
  const std::string key = std::string(documentFolder) + '\n' + local;
  if (pass->KnownMissing(key)) return 0;

  std::string stored[kTextureSearchPathCount];
  const std::string setting = ReadSearchSetting(stored);
  std::string found;
  int32_t answer = RecallTextureSearch(setting, key, &found);
  if (answer < 0) {
    std::vector<SearchWitness> witnesses;
    pass->Witness(&witnesses);
    answer = Search(pass, documentFolder, folder, fileName, stored, &found) ? 1 : 0;
    pass->Witness(nullptr);
    // A linked file may lose what it names without its folder changing.
    if (answer) witnesses.push_back(WitnessFile(found));
    RememberTextureSearch(setting, key, answer == 1, found, std::move(witnesses));
  }
  if (!answer) {
    pass->RememberMissing(key);
    return 0;
  }
  return CopyOut(found, out, outSize) ? 1 : 0;
}

TextureSearchScope::TextureSearchScope() : outer_(scopePass) { scopePass = &pass_; }

TextureSearchScope::~TextureSearchScope() { scopePass = outer_; }

TextureListingHook SetTextureListingHook(TextureListingHook hook) { return listingHook.Set(hook); }

}  // namespace vorlan
