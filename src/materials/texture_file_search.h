#pragma once
// How a texture name from a document becomes an existing file: the name itself
// when it carries a folder (a relative one below the document's folder), then the document's folder and its "tex" tree, the
// program folder and its "tex" tree, then each search path with its tree. Only
// regular files count (a FIFO would block the reader); linked folders are not
// entered; names match ignoring case. An answer is remembered across passes
// while the folders it read are unchanged (texture_search_memory.h).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "materials/texture_search_memory.h"

namespace vorlan {

// One binding pass (all materials of one render or preview): folder listings are
// read once, and names found missing are not searched again.
class TextureSearchPass {
 public:
  TextureSearchPass() = default;
  TextureSearchPass(const TextureSearchPass&) = delete;
  TextureSearchPass& operator=(const TextureSearchPass&) = delete;

  // The file of that name in the folder, exact spelling first.
  bool FindInFolder(const std::string& folder, const std::string& name, std::string* out);
  // A folder of that name (not a linked one) in the folder.
  bool FindSubfolder(const std::string& folder, const std::string& name, std::string* out);
  // The same in the folder and every folder below it, depth first.
  bool FindInTree(const std::string& folder, const std::string& name, std::string* out);

  bool KnownMissing(const std::string& key) const { return missing_.count(key) != 0; }
  void RememberMissing(const std::string& key) { missing_.insert(key); }

  // While given, every folder and file the searches read is added to witnesses.
  void Witness(std::vector<SearchWitness>* witnesses) { witnesses_ = witnesses; }

 private:
  struct Entry {
    std::string name;
    bool isFolder;
  };
  struct Listed {
    SearchWitness folder;
    std::vector<Entry> entries;
  };
  const std::vector<Entry>& Listing(const std::string& folder);
  void ReadEntries(const std::string& folder, Listed* listed);
  void Note(SearchWitness witness);
  bool FindEntry(const std::string& folder, const std::string& name, bool isFolder,
                 std::string* out);
  bool SearchTree(const std::string& folder, const std::string& name, std::string* out,
                  std::set<std::pair<uint64_t, uint64_t>>& visited);

  std::map<std::string, Listed> listings_;
  std::set<std::string> missing_;
  std::vector<SearchWitness>* witnesses_ = nullptr;
};

// While one lives, searches of its thread that are given no pass share its pass:
// a render's preparation or a preview lists each folder at most once.
class TextureSearchScope {
 public:
  TextureSearchScope();
  ~TextureSearchScope();
  TextureSearchScope(const TextureSearchScope&) = delete;
  TextureSearchScope& operator=(const TextureSearchScope&) = delete;

 private:
  TextureSearchPass pass_;
  TextureSearchPass* outer_;
};

// Told every folder listing a search reads (tests count them); returns the
// previous one.
using TextureListingHook = void (*)(const std::string& folder);
TextureListingHook SetTextureListingHook(TextureListingHook hook);

// 1 when the texture was found: its full path (at most outSize - 1 characters)
// in out; 0 when not (out unchanged). The name may be a stored Windows path. A
// pass, when given, caches listings across calls; without one, the scope's of
// this thread, else a pass of its own.
int32_t FindTextureFile(const char* documentPath, const char* name, char* out, int32_t outSize,
                        TextureSearchPass* pass = nullptr);
// The texture name that finds the file at path from the document without a
// copy: relative to the document's folder when the file lies below it, else
// the whole path. 0 when that does not fit outSize (out unchanged).
int32_t TextureNameForPath(const char* documentPath, const char* path, char* out, int32_t outSize);
// The per-folder step: folder/name, else the file in folder/tex or below it.
int32_t FindTextureInFolder(const char* folder, const char* name, char* out, int32_t outSize,
                            TextureSearchPass* pass = nullptr);

}  // namespace vorlan
