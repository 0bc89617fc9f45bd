#pragma once
// The value classes that mirror an object's parameter record (CameraInfo,
// LightInfo, BoneInfo and the others): a table names each member and the
// record field behind it, in member order, and the copies between record and
// instance walk that table.
#include <cstddef>
#include <cstdint>
#include <variant>

#include "platform/math/vector.h"
#include "scene/time.h"
#include "script_api/api_call.h"
#include "script_api/element_methods.h"

namespace vorlan {

template <class Record>
struct InfoField {
  const char* name;
  // A Time field is seen by scripts as a real number of seconds.
  std::variant<int32_t Record::*, float Record::*, Vector Record::*, Time Record::*> field;
  // For a long that indexes a table: the range it must lie in (low > high: any).
  int32_t low = 0;
  int32_t high = -1;
};

template <class Record, size_t N>
using InfoTable = InfoField<Record>[N];

// The instance's members := the record's fields in table order; false at the
// first missing member, the members before it set.
template <class Record, size_t N>
bool FillInfo(const Record& record, const InfoTable<Record, N>& fields, const ScriptValue& instance) {
  for (size_t i = 0; i < N; ++i) {
    ScriptValue* cell = instance.GetMember(int32_t(i));
    if (cell == nullptr) return false;
    const auto& f = fields[i].field;
    if (auto p = std::get_if<int32_t Record::*>(&f))
      cell->SetLong(record.**p);
    else if (auto q = std::get_if<float Record::*>(&f))
      cell->SetFloat(record.**q);
    else if (auto v = std::get_if<Vector Record::*>(&f))
      cell->SetVector(record.**v);
    else
      cell->SetFloat((record.*std::get<Time Record::*>(f)).Get());
  }
  return true;
}

struct InfoRead {
  int32_t count = 0;     // members read before the first missing one
  bool inRange = true;  // every long that indexes a table lies in its range
};

// The instance's members into the record's fields in table order, up to the
// first missing member. Numbers of the wrong kind read as 0.
template <class Record, size_t N>
InfoRead ReadInfo(const ScriptValue& instance, const InfoTable<Record, N>& fields, Record* record) {
  InfoRead read;
  for (; read.count < int32_t(N); ++read.count) {
    const ScriptValue* cell = instance.GetMember(read.count);
    if (cell == nullptr) break;
    const InfoField<Record>& field = fields[read.count];
    const auto& f = field.field;
    if (auto p = std::get_if<int32_t Record::*>(&f)) {
      const int32_t value = cell->GetLong();
      if (field.low <= field.high && (value < field.low || value > field.high)) read.inRange = false;
      record->**p = value;
    } else if (auto q = std::get_if<float Record::*>(&f)) {
      record->**q = float(cell->GetFloat());
    } else if (auto v = std::get_if<Vector Record::*>(&f)) {
      cell->GetVector(&(record->**v));
    } else {
      (record->*std::get<Time Record::*>(f)).SetSeconds(cell->GetFloat());
    }
  }
  return read;
}

// A setter's store: nothing when a read long lies outside its range, else the
// members up to the first missing one. True when every member was stored.
template <class Record, size_t N>
bool StoreInfo(const ScriptValue& instance, const InfoTable<Record, N>& fields, Record* record) {
  Record copy = *record;
  const InfoRead read = ReadInfo(instance, fields, &copy);
  if (!read.inRange) return false;
  *record = copy;
  return read.count == int32_t(N);
}

// Constructor of an info class: the members from the defaults record.
template <class Record, size_t N>
void ConstructInfo(const ApiCall& c, const char* className, const Record& defaults,
                   const InfoTable<Record, N>& fields) {
  c.Count(1);
  c.Instance(0, className);
  if (!FillInfo(defaults, fields, c.Arg(0))) return c.ReturnNil();
  c.Return(c.Arg(0));
}

// The class (under parent, or none) with its constructor and, from member
// first on, the table's members as public members (the ones before come with
// the parent); null at the first failure.
template <class Record, size_t N>
ScriptClass* RegisterInfoClass(ScriptEngine* engine, const char* className, const char* parent,
                               ScriptHandler constructor, const InfoTable<Record, N>& fields, size_t first = 0) {
  ScriptClass* cls = RegisterScriptClass(engine, className, parent);
  if (cls == nullptr || !RegisterScriptMethod(engine, "constructor", cls, SE_METHOD_PUBLIC, constructor))
    return nullptr;
  for (size_t i = first; i < N; ++i)
    if (!RegisterScriptMember(engine, fields[i].name, cls, SE_MEMBER_PUBLIC)) return nullptr;
  return cls;
}

// The calling object (argument 0) as Object after the count check; null when
// the instance names none, the object is gone or it is of another kind.
template <class Object>
Object* ApiObjectOf(const ApiCall& c, int32_t count) {
  c.Count(count);
  return c.Element<Object>(0);
}

// The record Object::*Field of the calling object (argument 0) after the count
// check (2) and the test of argument 1 against the info class; null without
// the object.
template <class Object, class Record, Record Object::*Field>
Record* InfoRecordOf(const ApiCall& c, const char* infoClass) {
  Object* obj = ApiObjectOf<Object>(c, 2);
  c.Instance(1, infoClass);
  return obj ? &(obj->*Field) : nullptr;
}

}  // namespace vorlan
