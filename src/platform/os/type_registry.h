#pragma once
// The one binding point between numeric ids and what they stand for: open
// windows, file-type hooks, allocators of scene element types, shaders and the
// script engine's start hooks. Also the stamp counter that gives every node,
// document and thread object a unique number.
#include <cstdint>

namespace vorlan {

// Kinds of registered things.
enum : int32_t {
  TYPE_WINDOW = 1,
  TYPE_FILEHOOK = 2,
  TYPE_OBJECT = 3,
  TYPE_TRACK = 4,
  TYPE_SEQUENCE = 5,
  TYPE_KEY = 6,
  TYPE_TAG = 7,
  TYPE_MATERIAL = 8,
  TYPE_CHANNELSHADER = 9,
  TYPE_VOLUMESHADER = 10,
  TYPE_SCRIPTSTART = 11,
};

struct TypeEntry {
  int16_t id = 0;  // 0: free
  int16_t kind = 0;
  int16_t flags = 0;  // meaning given by the kind
  void* pointer = nullptr;
};

// One table of rows: kind k (1-14) lives in row k; kind 0 and kinds from 15 up
// share row 0 and keep their real kind in the entry. Ids are unique across all
// rows. Tests make their own tables; the program uses TypeRegistry's.
class TypeTable {
 public:
  static constexpr int32_t kRows = 15;
  static constexpr int32_t kRowEntries = 200;
  static constexpr int32_t kMaxFreeId = 999;

  int32_t Register(int32_t id, int32_t kind, int32_t flags, void* pointer);
  int32_t Remove(int32_t id);
  int32_t Find(int32_t id, TypeEntry** entry, int32_t kind);
  int32_t First(int32_t kind, int32_t* iterator, TypeEntry** entry);
  int32_t Next(int32_t* iterator, TypeEntry** entry);
  int32_t FreeId(int16_t* id);

 private:
  static int32_t RowOf(int32_t kind);
  TypeEntry rows_[kRows][kRowEntries];
};

// The process-wide table. Used by the GUI thread; workers only read entries
// registered before they started.
class TypeRegistry {
 public:
  // Keeps only the low 16 bits of id, kind and flags. 0 for id 0, an id already
  // held by any kind, or a full row.
  static int32_t Register(int32_t id, int32_t kind, int32_t flags, void* pointer);
  // Clears the first entry with this id; 1 when found.
  static int32_t Remove(int32_t id);
  // kind 0 searches all rows; otherwise only that kind's entries.
  static int32_t Find(int32_t id, TypeEntry** entry, int32_t kind);
  // Iteration in table order; safe while entries are added or removed.
  static int32_t First(int32_t kind, int32_t* iterator, TypeEntry** entry);
  static int32_t Next(int32_t* iterator, TypeEntry** entry);
  // Smallest id from 1 to 999 that no kind holds.
  static int32_t FreeId(int16_t* id);

  static TypeTable& Table();
};

// 64-bit running number kept as two 32-bit halves; 0 means no stamp.
struct Stamp {
  uint32_t low = 0;
  uint32_t high = 0;
  uint64_t Value() const { return (uint64_t(high) << 32) | low; }
};

// A value of the process-wide counter no other call gets (the first is 1);
// safe from any thread. A thread's stamps rise; between threads they follow
// no order.
Stamp NewStamp(Stamp* stamp = nullptr);
// 1 when both stamps are set and equal.
int32_t StampEqual(const Stamp& a, const Stamp& b);
// Exactly !StampEqual: two zero stamps differ.
int32_t StampDiffer(const Stamp& a, const Stamp& b);
// Test hook: the counter value that the calling thread's next NewStamp
// increments.
void SetStampCounter(uint64_t value);

}  // namespace vorlan
