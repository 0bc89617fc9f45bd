#include "platform/os/type_registry.h"

#include <atomic>

#include "platform/os/debug_trace.h"

namespace vorlan {
namespace {
// Ids and kinds are stored in 16 bits; every lookup narrows its key the same way.
int16_t Low16(int32_t value) { return int16_t(value & 0xFFFF); }
}  // namespace

int32_t TypeTable::RowOf(int32_t kind) {
  return kind > 0 && kind < kRows ? kind : 0;
}

int32_t TypeTable::Register(int32_t id, int32_t kind, int32_t flags, void* pointer) {
  const int16_t shortId = Low16(id);
  const int16_t shortKind = Low16(kind);
  if (shortId == 0) return 0;
  TypeEntry* held = nullptr;
  if (Find(shortId, &held, 0)) {
    DebugTrace("%li -> already registered", long(shortId));
    return 0;
  }
  for (TypeEntry& entry : rows_[RowOf(shortKind)]) {
    if (entry.id != 0) continue;
    entry.id = shortId;
    entry.kind = shortKind;
    entry.flags = int16_t(flags & 0xFFFF);
    entry.pointer = pointer;
    return 1;
  }
  DebugTrace("Registry is full....");
  return 0;
}

int32_t TypeTable::Remove(int32_t id) {
  const int16_t shortId = Low16(id);
  if (shortId == 0) return 0;
  for (auto& row : rows_) {
    for (TypeEntry& entry : row) {
      if (entry.id != shortId) continue;
      entry = TypeEntry{};
      return 1;
    }
  }
  return 0;
}

int32_t TypeTable::Find(int32_t id, TypeEntry** found, int32_t kind) {
  const int16_t shortId = Low16(id);
  const int16_t shortKind = Low16(kind);
  if (shortId == 0) return 0;
  kind = shortKind;
  const int32_t firstRow = kind == 0 ? 0 : RowOf(kind);
  const int32_t lastRow = kind == 0 ? kRows - 1 : firstRow;
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    for (TypeEntry& entry : rows_[row]) {
      // Row 0 is shared, so a kind filter must also check the entry's own kind.
      if (entry.id != shortId || (kind != 0 && entry.kind != kind)) continue;
      if (found) *found = &entry;
      return 1;
    }
  }
  return 0;
}

int32_t TypeTable::First(int32_t kind, int32_t* iterator, TypeEntry** found) {
  if (kind == 0) return 0;
  TypeEntry* row = rows_[RowOf(kind)];
  for (int32_t index = 0; index < kRowEntries; ++index) {
    if (row[index].id == 0 || row[index].kind != kind) continue;
    if (iterator) *iterator = kind * 65536 + index;
    if (found) *found = &row[index];
    return 1;
  }
  return 0;
}

int32_t TypeTable::Next(int32_t* iterator, TypeEntry** found) {
  if (!iterator) return 0;
  const int32_t kind = *iterator >> 16;
  const int32_t index = *iterator & 0xFFFF;
  if (kind == 0 || index >= kRowEntries) return 0;
  TypeEntry* row = rows_[RowOf(kind)];
  for (int32_t next = index + 1; next < kRowEntries; ++next) {
    if (row[next].id == 0 || row[next].kind != kind) continue;
    *iterator = kind * 65536 + next;
    if (found) *found = &row[next];
    return 1;
  }
  return 0;
}

int32_t TypeTable::FreeId(int16_t* id) {
  for (int32_t candidate = 1; candidate <= kMaxFreeId; ++candidate) {
    if (Find(candidate, nullptr, 0)) continue;
    if (id) *id = int16_t(candidate);
    return 1;
  }
  return 0;
}

TypeTable& TypeRegistry::Table() {
  // Never destroyed: windows and hooks may remove their entries during exit.
  static TypeTable* table = new TypeTable;
  return *table;
}

int32_t TypeRegistry::Register(int32_t id, int32_t kind, int32_t flags, void* pointer) {
  return Table().Register(id, kind, flags, pointer);
}
int32_t TypeRegistry::Remove(int32_t id) { return Table().Remove(id); }
int32_t TypeRegistry::Find(int32_t id, TypeEntry** entry, int32_t kind) {
  return Table().Find(id, entry, kind);
}
int32_t TypeRegistry::First(int32_t kind, int32_t* iterator, TypeEntry** entry) {
  return Table().First(kind, iterator, entry);
}
int32_t TypeRegistry::Next(int32_t* iterator, TypeEntry** entry) {
  return Table().Next(iterator, entry);
}
int32_t TypeRegistry::FreeId(int16_t* id) { return Table().FreeId(id); }

namespace {
// Render threads create nodes too, so the counter is atomic. Each thread takes
// a run of stamps at a time: a locked add for every node held a copy of many
// nodes up until all its stores before had reached the cache.
std::atomic<uint64_t> stampCounter{0};
// Counts SetStampCounter calls, which end every thread's run.
std::atomic<uint64_t> stampEra{0};
constexpr uint64_t kStampRun = 256;
struct StampRun {
  uint64_t next = 0;
  uint64_t end = 0;
  uint64_t era = 0;
};
thread_local StampRun stampRun;
}  // namespace

Stamp NewStamp(Stamp* out) {
  StampRun& run = stampRun;
  const uint64_t era = stampEra.load(std::memory_order_acquire);
  if (run.next == run.end || run.era != era) {
    run.next = stampCounter.fetch_add(kStampRun) + 1;
    run.end = run.next + kStampRun;
    run.era = era;
  }
  const uint64_t value = run.next++;
  Stamp stamp;
  stamp.low = uint32_t(value);
  stamp.high = uint32_t(value >> 32);
  if (out) *out = stamp;
  return stamp;
}

int32_t StampEqual(const Stamp& a, const Stamp& b) {
  return a.Value() != 0 && b.Value() != 0 && a.low == b.low && a.high == b.high;
}

int32_t StampDiffer(const Stamp& a, const Stamp& b) { return !StampEqual(a, b); }

void SetStampCounter(uint64_t value) {
  stampCounter.store(value);
  stampEra.fetch_add(1, std::memory_order_release);
}

}  // namespace vorlan
