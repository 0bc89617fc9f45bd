#pragma once
// Finding entries of an engine's tables without walking their lists. A table
// is a list, newest entry first, so a lookup in a table of n entries reads up
// to n of them, and a source of n functions, classes or members compiled
// against the global, class or member table would read n^2. Tables longer than
// a short walk get a hash of their entries by name text and by name number,
// answering the entry a walk from the front would find. The hashes hold block
// offsets, so they are dropped whenever blocks move and made again on the next
// lookup that walks far; entries added to an indexed table are added to them.
#include <cstdint>
#include <unordered_map>

namespace vorlan {

struct ScriptEntry;
struct ScriptValue;

class ScriptTableIndex {
 public:
  // A walk reads at most this many entries before the table gets its hash.
  static constexpr uint64_t kShortWalk = 16;

  // Forgets every table; moves is the heap's move count the offsets are valid for.
  void Clear(uint64_t moves);
  // The first entry of the table with the name (same length and bytes), or null.
  ScriptEntry* FindByName(const ScriptValue& table, const char* name, uint64_t moves);
  // The first entry of the table with the name number, or null.
  ScriptEntry* FindById(const ScriptValue& table, int32_t nameNumber, uint64_t moves);
  // Keeps an indexed table's hash up after entry was put in its front.
  void Added(const ScriptValue& table, const ScriptEntry* entry);
  // Entries the lookups read or hashed: the work that grows with the tables.
  uint64_t EntriesRead() const { return entriesRead; }

 private:
  struct Table {
    std::unordered_map<uint64_t, uint32_t> byText;    // hash of the name -> newest entry with it
    std::unordered_map<uint32_t, uint32_t> byNumber;  // name number -> newest entry with it
  };
  // The table's hash, made when a walk for match passes kShortWalk entries;
  // null where the walk ended first (*found: what it found) or no memory
  // could be had (*found: the whole walk's answer).
  template <class Match>
  Table* Indexed(const ScriptValue& table, uint64_t moves, Match&& match, ScriptEntry** found);
  template <class Match>
  ScriptEntry* Walk(const ScriptValue& table, Match&& match);

  std::unordered_map<uint32_t, Table> tables;  // by the table's block offset
  uint64_t validMoves = 0;
  uint64_t entriesRead = 0;
};

}  // namespace vorlan
