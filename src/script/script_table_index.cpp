/*
 * Finds entries of a script dictionary by name or name number, walking short tables and hashing
 * long ones. Indexed either settles a look-up by walking or hands back a table's two maps, which
 * FindByName and FindById then query. The maps hold script memory offsets, so a changed moves
 * count discards them all. Added must be told of each entry that joins a hashed table, since a
 * miss in the maps is taken as final.
 */
#include "script/script_table_index.h"

#include <cstring>
#include <functional>
#include <new>
#include <string_view>

#include "script/script_blocks.h"
#include "script/script_space.h"

namespace vorlan {

namespace {

ScriptEntry* EntryAt(const ScriptValue& link) {
  return link.type == SV_ENTRY && link.w1 ? static_cast<ScriptEntry*>(ScriptAddress(link.w1)) : nullptr;
}

ScriptEntry* FirstEntry(const ScriptValue& table) {
  if (table.type != SV_DICTIONARY || table.w1 == 0) return nullptr;
  return EntryAt(static_cast<ScriptDictionary*>(ScriptAddress(table.w1))->first);
}

std::string_view NameOf(const ScriptEntry* e) {
  const char* text = e->name.GetString();
  return text ? std::string_view(text, size_t(e->name.GetLength())) : std::string_view();
}

uint64_t TextKey(std::string_view text) { return std::hash<std::string_view>{}(text); }

// Name number 0xFFFF: not known (the name table was full), found by walking.
constexpr uint16_t kUnknownNumber = 0xFFFF;

}  // namespace

void ScriptTableIndex::Clear(uint64_t moves) {
  tables.clear();
  validMoves = moves;
}

template <class Match>
ScriptEntry* ScriptTableIndex::Walk(const ScriptValue& table, Match&& match) {
  for (ScriptEntry* e = FirstEntry(table); e != nullptr; e = EntryAt(e->next)) {
    ++entriesRead;
    if (match(e)) return e;
  }
  return nullptr;
}

// A returned Table is for the caller to query; nullptr means the look-up is over and *found holds
// the answer, itself nullptr for a miss.
template <class Match>
ScriptTableIndex::Table* ScriptTableIndex::Indexed(const ScriptValue& table, uint64_t moves, Match&& match,
                                                   ScriptEntry** found) {
  *found = nullptr;
  if (moves != validMoves) Clear(moves);
  if (table.type != SV_DICTIONARY || table.w1 == 0) return nullptr;
  const auto known = tables.find(table.w1);
  if (known != tables.end()) return &known->second;
  // A short walk first: most tables (a class's members and methods) end within it.
  uint64_t length = 0;
  for (ScriptEntry* e = FirstEntry(table); e != nullptr; e = EntryAt(e->next)) {
    ++entriesRead;
    if (match(e)) {
      *found = e;
      return nullptr;
    }
    // Stops at entry kShortWalk + 1, so a table of exactly kShortWalk entries is walked to its end
    // and gets no maps.
    if (++length > kShortWalk) break;
  }
  if (length <= kShortWalk) return nullptr;
  try {
    Table& t = tables[table.w1];
    // From the front, so the newest entry of a name keeps its place.
    Walk(table, [&](ScriptEntry* e) {
      t.byText.emplace(TextKey(NameOf(e)), ScriptOffset(e));
      if (e->nameNumber != kUnknownNumber) t.byNumber.emplace(e->nameNumber, ScriptOffset(e));
      return false;
    });
    return &t;
  } catch (const std::bad_alloc&) {
    // Half-filled maps would report false misses, so they go and a full walk answers instead.
    tables.erase(table.w1);
    *found = Walk(table, match);
    return nullptr;
  }
}

ScriptEntry* ScriptTableIndex::FindByName(const ScriptValue& table, const char* name, uint64_t moves) {
  if (name == nullptr) return nullptr;
  const std::string_view text(name, std::strlen(name));
  // An entry without text hashes like the empty name; the null test keeps it from matching a
  // search for "".
  auto matches = [&](const ScriptEntry* e) { return e->name.GetString() != nullptr && NameOf(e) == text; };
  ScriptEntry* walked = nullptr;
  Table* t = Indexed(table, moves, matches, &walked);
  if (t == nullptr) return walked;
  const auto hit = t->byText.find(TextKey(text));
  if (hit == t->byText.end()) return nullptr;
  ++entriesRead;
  auto* e = static_cast<ScriptEntry*>(ScriptAddress(hit->second));
  // Another name with the same hash may hold the slot; then the walk decides.
  return matches(e) ? e : Walk(table, matches);
}

ScriptEntry* ScriptTableIndex::FindById(const ScriptValue& table, int32_t nameNumber, uint64_t moves) {
  if (nameNumber < 0 || nameNumber > 0xFFFF) return nullptr;
  auto matches = [&](const ScriptEntry* e) { return e->nameNumber == nameNumber; };
  // Entries with this number are left out of byNumber, so only a walk can find them.
  if (nameNumber == kUnknownNumber) return Walk(table, matches);
  ScriptEntry* walked = nullptr;
  Table* t = Indexed(table, moves, matches, &walked);
  if (t == nullptr) return walked;
  const auto hit = t->byNumber.find(uint32_t(nameNumber));
  if (hit == t->byNumber.end()) return nullptr;
  ++entriesRead;
  // Needs no second comparison, unlike the text look-up: the key is the number itself, not a hash.
  return static_cast<ScriptEntry*>(ScriptAddress(hit->second));
}

void ScriptTableIndex::Added(const ScriptValue& table, const ScriptEntry* entry) {
  auto found = tables.find(table.w1);
  if (found == tables.end()) return;
  try {
    // Assignment lets the new entry take over the slot of an older one with the same name, where
    // emplace would keep the old.
    found->second.byText[TextKey(NameOf(entry))] = ScriptOffset(entry);
    if (entry->nameNumber != kUnknownNumber) found->second.byNumber[entry->nameNumber] = ScriptOffset(entry);
  } catch (const std::bad_alloc&) {
    tables.erase(found);  // walked again, and hashed anew on the next long walk
  }
}

}  // namespace vorlan
