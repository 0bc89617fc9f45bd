#pragma once
// Script record classes ("Info" classes) that carry a native record as plain
// members: each member maps one field of the record, in member order. The
// constructor fills the members from a record made by the native constructor,
// so script defaults cannot drift from the program's.
#include <cstddef>
#include <cstdint>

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

// Biggest record an Info class maps (FormulaInfo with its three texts).
inline constexpr size_t kMaxInfoRecord = 1024;

struct InfoClass {
  const char* name;
  const InfoMember* members;
  int32_t count;
  // Index of the first mapped member in the instance (members before it are private).
  int32_t first;
  size_t recordSize;
  // A record as its native constructor leaves it.
  const void* (*defaults)();
};

template <class Record>
const void* DefaultRecord() {
  static const Record record;
  return &record;
}

// Fills the instance's members from the record; 0 when a member is missing or
// a string cannot be made (members before it are set).
int32_t ReadInfo(ScriptEngine* engine, const ScriptValue& instance, const InfoClass& info, const void* record);
// Reads every member into a copy of the record and stores it only when all are
// there and every long lies in its range; 0 changes nothing.
int32_t WriteInfo(const ScriptValue& instance, const InfoClass& info, void* record);

// The class with its constructor method, the private member (when named) and
// the public members; 1, or 0 at the first failure.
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

template <class Element, auto Field, const InfoClass& Info>
void SetInfoMethod(ScriptEngine* engine, ScriptValue** sp, int32_t argc) {
  ApiCall c(engine, sp, argc);
  c.Count(2);
  Element* element = c.Element<Element>(0);
  c.Instance(1, Info.name);
  c.ReturnLong(element ? WriteInfo(c.Arg(1), Info, &(element->*Field)) : 0);
}

// The environment record of environment keys and the environment object.
extern const InfoClass kEnviromentInfoClass;

}  // namespace vorlan
