/*
 * Keeps the results of texture searches in one map for the whole process, guarded by a mutex. An
 * answer carries the folders and files it rests on, and a recall checks them again on disk before
 * giving it out. The map belongs to one search setting at a time: a recall or a store under
 * another setting empties it first.
 */
#include "materials/texture_search_memory.h"

#include <sys/stat.h>
#include <time.h>

#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>

namespace vorlan {
namespace {

// Timestamps step by up to 2 s (FAT); a folder changed within that of being
// read may change again without new times.
constexpr int64_t kSettleNanoseconds = 2'000'000'000;
// Names of every document since the search setting last changed; past this
// the memory starts again rather than grow without end.
constexpr size_t kMaxAnswers = 8192;

int64_t Nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

struct Answer {
  bool found = false;
  std::string path;
  std::vector<SearchWitness> witnesses;
};

struct Memory {
  std::mutex lock;
  std::string setting;
  std::unordered_map<std::string, std::shared_ptr<const Answer>> answers;
};

Memory& TheMemory() {
  static Memory memory;
  return memory;
}

}  // namespace

SearchWitness WitnessFolder(const std::string& folder) {
  SearchWitness witness;
  witness.path = folder;
  timespec now;
  // The clock is read before stat, so a change between the two gives a negative age and still
  // counts as unsettled.
  clock_gettime(CLOCK_REALTIME, &now);
  struct stat info;
  // An empty path means the current folder. A failed stat leaves exists false and unsettled false,
  // so an absent folder can support an answer.
  if (stat(folder.empty() ? "." : folder.c_str(), &info) != 0) return witness;
  witness.exists = true;
  witness.device = uint64_t(info.st_dev);
  witness.inode = uint64_t(info.st_ino);
  witness.modified = Nanoseconds(info.st_mtim);
  witness.changed = Nanoseconds(info.st_ctim);
  witness.unsettled = Nanoseconds(now) - witness.modified < kSettleNanoseconds;
  return witness;
}

SearchWitness WitnessFile(const std::string& path) {
  SearchWitness witness;
  witness.path = path;
  witness.isFile = true;
  return witness;
}

bool WitnessHolds(const SearchWitness& witness) {
  struct stat info;
  if (witness.isFile) return stat(witness.path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  const bool exists = stat(witness.path.empty() ? "." : witness.path.c_str(), &info) == 0;
  // An absent folder holds only while it stays absent.
  if (!exists || !witness.exists) return exists == witness.exists;
  // Device and inode tell apart another folder put under the same path, even with equal times.
  return uint64_t(info.st_dev) == witness.device && uint64_t(info.st_ino) == witness.inode &&
         Nanoseconds(info.st_mtim) == witness.modified && Nanoseconds(info.st_ctim) == witness.changed;
}

int32_t RecallTextureSearch(const std::string& setting, const std::string& key, std::string* found) {
  Memory& memory = TheMemory();
  // Sharing ownership keeps the answer alive if another thread clears the map during the checks
  // below.
  std::shared_ptr<const Answer> answer;
  {
    std::lock_guard<std::mutex> guard(memory.lock);
    if (memory.setting != setting) {
      memory.answers.clear();
      memory.setting = setting;
    }
    auto it = memory.answers.find(key);
    if (it == memory.answers.end()) return -1;
    answer = it->second;
  }
  // Checked without the lock: other threads bind meanwhile.
  for (const SearchWitness& witness : answer->witnesses) {
    // The stale entry stays in the map until a later store replaces or erases it.
    if (!WitnessHolds(witness)) return -1;
  }
  if (!answer->found) return 0;
  *found = answer->path;
  return 1;
}

void RememberTextureSearch(const std::string& setting, const std::string& key, bool found,
                           const std::string& path, std::vector<SearchWitness> witnesses) {
  auto answer = std::make_shared<Answer>();
  bool unsettled = false;
  std::set<std::pair<bool, std::string>> seen;
  for (SearchWitness& witness : witnesses) {
    // Read before duplicates are dropped, so an unsettled repeat of a path counts too.
    unsettled = unsettled || witness.unsettled;
    if (seen.insert({witness.isFile, witness.path}).second) answer->witnesses.push_back(std::move(witness));
  }
  answer->found = found;
  answer->path = path;
  Memory& memory = TheMemory();
  std::lock_guard<std::mutex> guard(memory.lock);
  if (memory.setting != setting) {
    memory.answers.clear();
    memory.setting = setting;
  }
  // An older answer under this key goes as well, so the next recall reports -1.
  if (unsettled) {
    memory.answers.erase(key);
    return;
  }
  if (memory.answers.size() >= kMaxAnswers) memory.answers.clear();
  memory.answers[key] = std::move(answer);
}

void ForgetTextureSearches() {
  Memory& memory = TheMemory();
  std::lock_guard<std::mutex> guard(memory.lock);
  memory.answers.clear();
}

}  // namespace vorlan
