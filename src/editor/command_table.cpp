/*
 * Keeps the commands in one vector that is ordered by id, so lookup and insertion share the same
 * binary search. Adding an id twice overwrites the first entry, and a pointer handed out by a find
 * function holds only until the next insertion or clear.
 */
#include "editor/command_table.h"

#include <algorithm>
#include <vector>

namespace vorlan {
namespace {

// Sorted by id; filled once at start-up on the GUI thread.
std::vector<CommandEntry>& Entries() {
  static std::vector<CommandEntry> entries;
  return entries;
}

// Gives the first entry whose id is not below the key. That may be end() or an entry with a larger
// id, so callers test both before they use it.
std::vector<CommandEntry>::iterator LowerBound(int32_t id) {
  auto& entries = Entries();
  return std::lower_bound(entries.begin(), entries.end(), id,
                          [](const CommandEntry& e, int32_t key) { return e.id < key; });
}

}  // namespace

void AddCommand(const CommandEntry& entry) {
  auto it = LowerBound(entry.id);
  if (it != Entries().end() && it->id == entry.id) {
    *it = entry;
  } else {
    Entries().insert(it, entry);
  }
}

const CommandEntry* FindCommand(int32_t id) {
  auto it = LowerBound(id);
  if (it == Entries().end() || it->id != id) return nullptr;
  return &*it;
}

CommandEntry* FindOrAddCommand(int32_t id) {
  auto it = LowerBound(id);
  if (it == Entries().end() || it->id != id) {
    CommandEntry entry;
    entry.id = id;
    // Inserting may move the storage, so the iterator is taken anew from insert.
    it = Entries().insert(it, entry);
  }
  return &*it;
}

void ClearCommands() { Entries().clear(); }

}  // namespace vorlan
