#pragma once
// What texture searches answered, kept across binding passes: a name's answer
// is given again while every folder the search read stats as it did then (and
// the file it found is still a regular file), so a frame after the first reads
// no folder listing.
#include <cstdint>
#include <string>
#include <vector>

namespace vorlan {

// A folder as a search read it, or a file the answer names.
struct SearchWitness {
  std::string path;
  bool isFile = false;
  // Folders: what stat said; a folder that is not there is a witness too.
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modified = 0;  // nanoseconds
  int64_t changed = 0;
  // Vouches for nothing: changed so lately that another change within the
  // file system's timestamp step would leave the times alone, or holding a
  // link to nothing, which may come to name a picture while the folder stays.
  bool unsettled = false;
};

// The folder's state now.
SearchWitness WitnessFolder(const std::string& folder);
SearchWitness WitnessFile(const std::string& path);
// 1 when the path still stats as the witness saw it.
bool WitnessHolds(const SearchWitness& witness);

// The answer remembered for the name asked from the document folder within
// the search setting (program folder and search paths): 1 found (its path in
// *found), 0 known missing, -1 nothing remembered that still holds.
int32_t RecallTextureSearch(const std::string& setting, const std::string& key, std::string* found);
// Remembers an answer unless a witness is unsettled.
void RememberTextureSearch(const std::string& setting, const std::string& key, bool found,
                           const std::string& path, std::vector<SearchWitness> witnesses);
// For tests: forgets every answer.
void ForgetTextureSearches();

}  // namespace vorlan
