#pragma once
// Script record classes ("Info" classes) that carry a native record as plain
// members: one table per class maps each member to a field of the record (a
// nested one too), in member order, and the Get and Set methods, the
// constructor and the registration all walk that table. The constructor fills
// the members from a record made by the native constructor, so script
// defaults cannot drift from the program's.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "script/script_value.h"
#include "script_api/api_call.h"

namespace vorlan {

class ScriptEngine;

enum class InfoField : uint8_t {
  kReal,
  kLong,
  kVector,
  kText,        // a fixed char field of size bytes, cut to size - 1 characters
  kLongAsReal,  // a long field that scripts see as a real (truncated on the way in)
  kTime,        // a Time field that scripts see as a real number of seconds
};

struct InfoMember {
  const char* name;
  InfoField kind;
  size_t offset;
  int32_t size = 0;  // kText: bytes of the field
  // kLong: the values other code can use (table indices); low > high: any.
  int32_t low = 1;
  int32_t high = 0;
};

// Biggest record an Info class maps (LightData with its lens glows), copied on
// the stack while a Set reads into it.
inline constexpr size_t kMaxInfoRecord = 2048;

struct InfoClass {
  const char* name;
  const InfoMember* members;
  int32_t count;
  // Index of the first mapped member in the instance (members before it are private).
  int32_t first;
  size_t recordSize;
  // A record as its native constructor leaves it.
  const void* (*defaults)();
  // The class it derives from, whose members are the ones before first; none when null.
  const char* parent = nullptr;
};

template <class Record>
const void* DefaultRecord() {
  static const Record record;
  return &record;
}

// The class over Record: its members from instance member first on, under the
// parent class (when named), with defaults from Record's own constructor
// unless given. Copies of the record are made byte by byte.
template <class Record, size_t N>
constexpr InfoClass MakeInfoClass(const char* name, const InfoMember (&members)[N],
                                  int32_t first = 0, const char* parent = nullptr,
                                  const void* (*defaults)() = DefaultRecord<Record>) {
  static_assert(std::is_trivially_copyable_v<Record> && std::is_standard_layout_v<Record> &&
                sizeof(Record) <= kMaxInfoRecord);
  return {name, members, int32_t(N), first, sizeof(Record), defaults, parent};
}

// Fills the instance's members from the record; 0 when a member is missing or
// a string cannot be made (members before it are set). The engine makes the
// strings: a class without text members may pass null.
int32_t ReadInfo(ScriptEngine* engine, const ScriptValue& instance, const InfoClass& info, const void* record);

struct InfoRead {
  int32_t count = 0;    // members read before the first missing one
  bool inRange = true;  // every long with a range lies in it
};
// The instance's members into the record's fields, each as it is read, up to
// the first missing member. A member of another kind reads as 0, 0.0, the
// zero vector or "".
InfoRead ReadMembers(const ScriptValue& instance, const InfoClass& info, void* record);

// Reads every member into a copy of the record and stores it only when all are
// there and every long lies in its range; 0 changes nothing.
int32_t WriteInfo(const ScriptValue& instance, const InfoClass& info, void* record);
// As WriteInfo, but a missing member leaves the members before it stored (a
// long out of its range still stores nothing); 1 when every member was stored.
int32_t StoreInfo(const ScriptValue& instance, const InfoClass& info, void* record);

// The class (under its parent) with its constructor method, the private
// member (when named) and its own public members; 1, or 0 at the first failure.
int32_t RegisterInfoClass(ScriptEngine* engine, const InfoClass& info, ScriptHandler constructor,
                          const char* privateMember = nullptr);

// The constructor of a plain Info class: checks the instance's class and
// fills the defaults; nil when a member is missing.
void ConstructInfo(ScriptEngine* engine, ScriptValue** sp, int32_t argc, const InfoClass& info);

template <const InfoClass& Info>
void InfoConstructor(ScriptEngine* engine, ScriptValue** sp, int32_t argc) {
  ConstructInfo(engine, sp, argc, Info);
}

// Get...Info and Set...Info of an element class (a key or object type) whose
// record is element->*Field: 1/0, 0 when the element is gone.
template <class Element, auto Field, const InfoClass& Info>
void GetInfoMethod(ScriptEngine* engine, ScriptValue** sp, int32_t argc) {
  ApiCall c(engine, sp, argc);
  c.Count(2);
  Element* element = c.Element<Element>(0);
  c.Instance(1, Info.name);
  c.ReturnLong(element ? ReadInfo(engine, c.Arg(1), Info, &(element->*Field)) : 0);
}

// Store: WriteInfo (all or nothing), StoreInfo, or a check of the record's own.
template <class Element, auto Field, const InfoClass& Info,
          int32_t (*Store)(const ScriptValue&, const InfoClass&, void*) = WriteInfo>
void SetInfoMethod(ScriptEngine* engine, ScriptValue** sp, int32_t argc) {
  ApiCall c(engine, sp, argc);
  c.Count(2);
  Element* element = c.Element<Element>(0);
  c.Instance(1, Info.name);
  c.ReturnLong(element ? Store(c.Arg(1), Info, &(element->*Field)) : 0);
}

// The environment record of environment keys and the environment object.
extern const InfoClass kEnviromentInfoClass;

}  // namespace vorlan
