/*
 * Copies between plain records and script instances by walking a table that gives each member's
 * name, kind and byte offset. ReadInfo goes from record to instance, and ReadMembers goes the
 * other way. WriteInfo and StoreInfo wrap ReadMembers in a copy, so that a refused value never
 * reaches the real record. RegisterInfoClass and ConstructInfo use the same table, so member
 * order, registration order and table order must agree.
 */
#include "script_api/info_records.h"

#include <cstring>

#include "scene/enviroment_info.h"
#include "scene/time.h"
#include "script/script_interface.h"
#include "script_api/api_call.h"
#include "script_api/text_member.h"

namespace vorlan {

namespace {

// The offset counts bytes from the start of the record. T has to be the field's real type, since
// nothing here checks it against the member's kind.
template <class T>
T& FieldAt(void* record, const InfoMember& m) {
  return *reinterpret_cast<T*>(static_cast<char*>(record) + m.offset);
}

template <class T>
const T& FieldAt(const void* record, const InfoMember& m) {
  return *reinterpret_cast<const T*>(static_cast<const char*>(record) + m.offset);
}

// One field into member index of instance; false when the member is missing
// or a string cannot be made.
bool ReadField(ScriptEngine* engine, const ScriptValue& instance, int32_t index, const InfoMember& m,
               const void* record) {
  // Text is handled first because SetTextMember takes the member's index rather than its cell and
  // can fail on its own. The limit passed leaves out the last byte of the array.
  if (m.kind == InfoField::kText) return SetTextMember(engine, instance, index, &FieldAt<char>(record, m), m.size - 1);
  ScriptValue* found = instance.GetMember(index);
  if (found == nullptr) return false;
  ScriptValue& cell = *found;
  switch (m.kind) {
    case InfoField::kReal: cell.SetFloat(FieldAt<float>(record, m)); break;
    case InfoField::kLong: cell.SetLong(FieldAt<int32_t>(record, m)); break;
    // The record keeps a whole number while scripts see a real one: an hour of 12 reads as 12.0.
    case InfoField::kLongAsReal: cell.SetFloat(float(FieldAt<int32_t>(record, m))); break;
    case InfoField::kVector: cell.SetVector(FieldAt<Vector>(record, m)); break;
    case InfoField::kTime:
      cell.SetFloat(FieldAt<Time>(record, m).Get());
      break;
    case InfoField::kText: break;
  }
  return true;
}

// A member of another kind reads as 0, 0.0, the zero vector or "".
void WriteField(const ScriptValue& cell, const InfoMember& m, void* record) {
  // Receives the conversion error, which is deliberately not passed on; the caller only learns
  // about missing members and ranges.
  int32_t error = 0;
  switch (m.kind) {
    case InfoField::kReal: FieldAt<float>(record, m) = float(cell.GetFloat(&error)); break;
    case InfoField::kLong:
    case InfoField::kLongAsReal: FieldAt<int32_t>(record, m) = cell.GetLong(&error); break;
    case InfoField::kVector: cell.GetVector(&FieldAt<Vector>(record, m), &error); break;
    case InfoField::kTime:
      FieldAt<Time>(record, m).SetSeconds(cell.GetFloat(&error));
      break;
    case InfoField::kText: CopyScriptText(&FieldAt<char>(record, m), m.size, cell); break;
  }
}

bool InRange(const InfoMember& m, const void* record) {
  // Only kLong is checked, and low > high means no limit. With low 0 and high 3, both 0 and 3 pass
  // and 4 does not.
  if (m.kind != InfoField::kLong || m.low > m.high) return true;
  const int32_t v = FieldAt<int32_t>(record, m);
  return v >= m.low && v <= m.high;
}

// The sun data is a record inside the record, so its fields need this offset added to their own.
constexpr size_t kSun = offsetof(EnviromentInfo, sun);

// A row's position is its member index, so moving a row moves the script member with it.
constexpr InfoMember kEnviromentMembers[] = {
    {"diffuse_color", InfoField::kVector, offsetof(EnviromentInfo, diffuse_color)},
    {"fog_color", InfoField::kVector, offsetof(EnviromentInfo, fog_color)},
    {"diffuse_strength", InfoField::kReal, offsetof(EnviromentInfo, diffuse_strength)},
    {"fog_strength", InfoField::kReal, offsetof(EnviromentInfo, fog_strength)},
    {"distance", InfoField::kReal, offsetof(EnviromentInfo, distance)},
    {"latitude", InfoField::kReal, kSun + offsetof(SunData, latitude)},
    {"hour", InfoField::kLongAsReal, kSun + offsetof(SunData, hour)},
    {"day", InfoField::kLongAsReal, kSun + offsetof(SunData, day)},
    {"month", InfoField::kLongAsReal, kSun + offsetof(SunData, month)},
    {"minutes", InfoField::kLongAsReal, kSun + offsetof(SunData, minutes)},
    {"shadow", InfoField::kLong, kSun + offsetof(SunData, shadow)},
    {"fog_active", InfoField::kLong, offsetof(EnviromentInfo, fog_active)},
    {"sun_active", InfoField::kLong, offsetof(EnviromentInfo, sun_active)},
};

}  // namespace

const InfoClass kEnviromentInfoClass =
    MakeInfoClass<EnviromentInfo>("EnviromentInfo", kEnviromentMembers);

int32_t ReadInfo(ScriptEngine* engine, const ScriptValue& instance, const InfoClass& info, const void* record) {
  for (int32_t i = 0; i < info.count; ++i) {
    // The table may start after other members: with first at 1, row 0 fills member 1. On a failure
    // the members already filled keep their new values.
    if (!ReadField(engine, instance, info.first + i, info.members[i], record)) return 0;
  }
  return 1;
}

InfoRead ReadMembers(const ScriptValue& instance, const InfoClass& info, void* record) {
  InfoRead read;
  for (; read.count < info.count; ++read.count) {
    const ScriptValue* cell = instance.GetMember(info.first + read.count);
    if (cell == nullptr) break;
    const InfoMember& m = info.members[read.count];
    WriteField(*cell, m, record);
    // The value is already in the record at this point and the loop goes on, so a caller that must
    // refuse bad values has to pass a copy.
    if (!InRange(m, record)) read.inRange = false;
  }
  return read;
}

namespace {

// Reads into a copy and stores it when every long lies in its range and, for
// whole, every member is there; 1 when every member was stored.
int32_t StoreCopy(const ScriptValue& instance, const InfoClass& info, void* record, bool whole) {
  // The record's type is unknown here, so raw bytes stand in for it, aligned for the typed access
  // in FieldAt. Copying by memcpy suits only records of plain data.
  alignas(16) unsigned char copy[kMaxInfoRecord];
  if (info.recordSize > sizeof copy) return 0;
  // Starting from the current record keeps the fields that the table does not name or that no
  // member supplied.
  std::memcpy(copy, record, info.recordSize);
  const InfoRead read = ReadMembers(instance, info, copy);
  const bool all = read.count == info.count;
  // If the sixth of 13 members is missing, WriteInfo leaves the record as it was, while StoreInfo
  // keeps the first five and still returns 0. An out-of-range long stops both.
  if (!read.inRange || (whole && !all)) return 0;
  std::memcpy(record, copy, info.recordSize);
  return all ? 1 : 0;
}

}  // namespace

int32_t WriteInfo(const ScriptValue& instance, const InfoClass& info, void* record) {
  return StoreCopy(instance, info, record, true);
}

int32_t StoreInfo(const ScriptValue& instance, const InfoClass& info, void* record) {
  return StoreCopy(instance, info, record, false);
}

int32_t RegisterInfoClass(ScriptEngine* engine, const InfoClass& info, ScriptHandler constructor,
                          const char* privateMember) {
  ScriptClass* cls = RegisterScriptClass(engine, info.name, info.parent);
  if (cls == nullptr || !RegisterScriptMethod(engine, "constructor", cls, SE_METHOD_PUBLIC, constructor)) return 0;
  // Registered ahead of the table's members, so it takes the index before theirs, and info.first
  // has to allow for it.
  if (privateMember && !RegisterScriptMember(engine, privateMember, cls, SE_MEMBER_PRIVATE)) return 0;
  for (int32_t i = 0; i < info.count; ++i)
    if (!RegisterScriptMember(engine, info.members[i].name, cls, SE_MEMBER_PUBLIC)) return 0;
  return 1;
}

void ConstructInfo(ScriptEngine* engine, ScriptValue** sp, int32_t argc, const InfoClass& info) {
  ApiCall c(engine, sp, argc);
  // The one argument is the new instance itself, so scripts construct the class without
  // parameters.
  c.Count(1);
  c.Instance(0, info.name);
  if (!ReadInfo(engine, c.Arg(0), info, info.defaults())) return c.ReturnNil();
  c.Return(c.Arg(0));
}

}  // namespace vorlan
