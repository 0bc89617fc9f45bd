#pragma once
// Layouts of the blocks in an engine's collected heap. Every block starts with
// an 8-byte header; references between blocks are ScriptValue cells. Sizes are
// fixed by the stored layout (block walks step by them), hence the asserts.
#include <cstddef>
#include <cstdint>

#include "script/script_space.h"
#include "script/script_value.h"

namespace vorlan {

struct ScriptHeapBlock {
  uint8_t type;     // the value type that refers to the block: 1, 2, 3, 7, 8, 14, 15
  uint8_t flags;    // bit 0: mark, only during a collection
  // Strings only: nonzero while the block holds a literal's text untouched,
  // the same number for every such block of equal text in the engine, so
  // equality of two of them is read from the numbers. Whatever may change a
  // string's bytes sets it to 0 first.
  uint16_t textTag;
  uint32_t link;    // head of the reference chain, only during a collection
};
static_assert(sizeof(ScriptHeapBlock) == 8);

constexpr uint8_t kBlockMarked = 1;

// Strings hold at least one byte beyond their length, so the text can always
// be terminated in place.
struct ScriptStringBlock {
  ScriptHeapBlock header;
  int32_t length;
  char text[4];  // length + 1 bytes in the block
};

struct ScriptBytesBlock {
  ScriptHeapBlock header;
  int32_t length;
  uint8_t data[4];  // length bytes in the block
};

// Arrays and byte-code functions.
struct ScriptArrayBlock {
  ScriptHeapBlock header;
  int32_t count;
  ScriptValue items[1];  // count cells in the block
};

// The class cell's word 2 holds the object's own member count, so walks can
// size an object without following its class and later member registrations
// never change the size of objects that already exist.
struct ScriptObjectBlock {
  ScriptHeapBlock header;
  ScriptValue classValue;
  ScriptValue members[1];  // classValue.w2 cells in the block
};

struct ScriptClass {
  ScriptHeapBlock header;
  int32_t memberCount;  // members of this class and all its ancestors
  ScriptValue name;
  ScriptValue parent;   // a class value, or nil at the root
  ScriptValue memberTable;
  ScriptValue methodTable;

  static int32_t DerivesFrom(const ScriptClass* cls, const ScriptClass* other);
};

struct ScriptDictionary {
  ScriptHeapBlock header;
  ScriptValue owner;  // class value of a member or method table; nil for the global and class tables
  ScriptValue first;  // first entry or nil

  static ScriptEntry* FindByName(const ScriptValue& table, const char* name);
  static ScriptEntry* FindById(const ScriptValue& table, int32_t nameNumber);
};

// Entry kinds.
enum : int32_t {
  SE_CLASS = 1,
  SE_VARIABLE = 2,
  SE_CONSTANT = 3,
  SE_FUNCTION = 5,
  SE_MEMBER_PUBLIC = 2,
  SE_MEMBER_PROTECTED = 3,
  SE_MEMBER_PRIVATE = 4,
  SE_METHOD_PUBLIC = 6,
  SE_METHOD_PROTECTED = 7,
  SE_METHOD_PRIVATE = 8,
};

struct ScriptEntry {
  ScriptHeapBlock header;
  int32_t kind;
  ScriptValue owner;  // the table the entry lives in
  ScriptValue value;
  ScriptValue name;   // string
  uint16_t nameNumber;   // 0xFFFF until known
  uint16_t paramCount;   // set by the compiler; methods count `this`
  ScriptValue next;
};

// Block sizes in bytes before rounding up to 32-bit words.
constexpr uint64_t kStringBlockBytes = 16;   // + n
constexpr uint64_t kBytesBlockBytes = 15;    // + n
constexpr uint64_t kArrayBlockBytes = 12;    // + 16 n
constexpr uint64_t kObjectBlockBytes = 24;   // + 16 n
constexpr uint64_t kClassBlockBytes = 76;
constexpr uint64_t kDictionaryBlockBytes = 40;
constexpr uint64_t kEntryBlockBytes = 80;

static_assert(offsetof(ScriptStringBlock, text) == 12);
static_assert(offsetof(ScriptBytesBlock, data) == 12);
static_assert(offsetof(ScriptArrayBlock, items) == 12);
static_assert(offsetof(ScriptObjectBlock, members) == 24);
static_assert(sizeof(ScriptClass) == kClassBlockBytes);
static_assert(sizeof(ScriptDictionary) == kDictionaryBlockBytes);
static_assert(sizeof(ScriptEntry) == kEntryBlockBytes);
static_assert(offsetof(ScriptEntry, nameNumber) == 60 && offsetof(ScriptEntry, next) == 64);

// The code words of a byte-code function (element 0 of its block, a string),
// or null with *words 0 for anything else. The block may move at the next
// collection, so callers take it again after anything that can allocate.
inline const int16_t* ScriptFunctionCode(const ScriptValue& function, int32_t* words) {
  *words = 0;
  if (function.type != SV_BYTECODE || function.w1 == 0) return nullptr;
  auto* block = static_cast<ScriptArrayBlock*>(ScriptAddress(function.w1));
  if (block->count < 1 || block->items[0].type != SV_STRING || block->items[0].w1 == 0) return nullptr;
  auto* text = static_cast<ScriptStringBlock*>(ScriptAddress(block->items[0].w1));
  *words = text->length / 2;
  return reinterpret_cast<const int16_t*>(text->text);
}

}  // namespace vorlan
