/*
 * Lets scripts read and write the values and texts of a plug-in key, either through a KeyData
 * instance or through the key's own script class. Native code holds a LentKeyData for the length
 * of a call and passes the script an instance from NewKeyData. Each method finds its record
 * through This, which looks the pointer up in a list shared by all engines and guarded by a mutex.
 * Once the lending scope ends, an instance the script kept yields nil from the getters and 0 from
 * the setters.
 */
#include "script_api/key_data_class.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "animation/plugin_track.h"
#include "script_api/api_call.h"

namespace vorlan {

namespace {

constexpr const char* kKeyDataClass = "KeyData";

// Records lent to running calls, by any engine on any thread.
std::mutex lentMutex;
// A list and not a set, because nested calls may lend one record more than once. Each lending adds
// its own entry, so the record stays lent until the last scope has ended.
std::vector<const PluginKeyData*> lentRecords;

bool IsLent(const PluginKeyData* data) {
  // Only the address is compared and the record is not read, since a kept instance may point to a
  // record that is gone.
  std::lock_guard<std::mutex> guard(lentMutex);
  return std::find(lentRecords.begin(), lentRecords.end(), data) != lentRecords.end();
}

// The record of the calling instance (argument 0): a KeyData's while it is
// lent, a PluginKey's while the key lives. The count includes the instance.
PluginKeyData* This(const ApiCall& c, int32_t count) {
  c.Count(count);
  int32_t notKeyData = 0;
  CheckArgInstance(c.engine, c.Arg(0), kKeyDataClass, &notKeyData);
  // The flag separates the two kinds of caller: anything but a KeyData is resolved as a PluginKey,
  // which needs no lending.
  if (notKeyData) {
    auto* key = c.Element<PluginKey>(0);
    return key ? &key->data : nullptr;
  }
  auto* data = static_cast<PluginKeyData*>(c.Native(0));
  return data && IsLent(data) ? data : nullptr;
}

// Index argument 1 within 0 .. count - 1, else -1.
int32_t IndexBelow(const ApiCall& c, int32_t count) {
  const int32_t index = c.Number(1);
  return index >= 0 && index < count ? index : -1;
}

// The static or interpolated values, and their count.
template <float (PluginKeyData::*Values)[MAX_S_PLUGDATA], int32_t Count>
void GetValue(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  // Both arrays have MAX_S_PLUGDATA elements by type, so Count and not the array type holds
  // interpolated values to MAX_A_PLUGDATA.
  ApiCall c(e, sp, argc);
  PluginKeyData* data = This(c, 2);
  const int32_t i = IndexBelow(c, Count);
  if (!data || i < 0) return c.ReturnNil();
  c.ReturnFloat((data->*Values)[i]);
}

template <float (PluginKeyData::*Values)[MAX_S_PLUGDATA], int32_t Count>
void SetValue(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  PluginKeyData* data = This(c, 3);
  const int32_t i = IndexBelow(c, Count);
  const float value = c.Real(2);
  // Nothing is written without a record or with an index outside the range.
  if (!data || i < 0) return c.ReturnLong(0);
  (data->*Values)[i] = value;
  c.ReturnLong(1);
}

void GetString(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  PluginKeyData* data = This(c, 2);
  const int32_t i = IndexBelow(c, kPluginStringCount);
  if (!data || i < 0) return c.ReturnNil();
  const char* text = data->strings[i];
  // The bound keeps the scan inside the text's buffer even if no terminator is found.
  const int32_t length = int32_t(strnlen(text, kPluginTextLength - 1));
  ScriptStringBlock* block = NewScriptString(e, length);
  if (!block) return c.ReturnNil();
  std::memcpy(block->text, text, size_t(length));
  ScriptValue result{};
  result.SetString(block);
  c.Return(result);
}

// Indices past the five texts up to the value count are accepted and ignored.
void SetString(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  PluginKeyData* data = This(c, 3);
  const int32_t i = IndexBelow(c, MAX_S_PLUGDATA);
  c.Type(2, SV_STRING);
  if (!data || i < 0) return c.ReturnLong(0);
  // Index 7, for example, passes the check above but has no text behind it, so the call returns 1
  // without storing.
  if (i < kPluginStringCount) CopyScriptText(data->strings[i], kPluginTextLength, c.Arg(2));
  c.ReturnLong(1);
}

}  // namespace

LentKeyData::LentKeyData(PluginKeyData* data) : data_(data) {
  if (!data_) return;
  std::lock_guard<std::mutex> guard(lentMutex);
  lentRecords.push_back(data_);
}

LentKeyData::~LentKeyData() {
  if (!data_) return;
  std::lock_guard<std::mutex> guard(lentMutex);
  // Removes a single entry, leaving those of enclosing scopes in place. The destructor tests data_
  // just as the constructor does, so a null lending touches neither lock nor list.
  auto at = std::find(lentRecords.begin(), lentRecords.end(), data_);
  if (at != lentRecords.end()) lentRecords.erase(at);
}

ScriptObjectBlock* NewKeyData(ScriptEngine* engine, PluginKeyData* data) {
  ScriptObjectBlock* block = NewScriptObject(engine, kKeyDataClass);
  if (!block) return nullptr;
  ScriptValue instance{};
  instance.SetObject(block);
  // Member 0 carries the record pointer and must exist before it is set.
  if (instance.GetMember(0) == nullptr) return nullptr;
  SetNativeMember(instance, data, 0);
  return block;
}

int32_t RegisterKeyDataClass(ScriptEngine* engine) {
  const struct {
    const char* name;
    int32_t value;
  } constants[] = {{"MAX_A_PLUGDATA", MAX_A_PLUGDATA}, {"MAX_S_PLUGDATA", MAX_S_PLUGDATA}};
  for (const auto& constant : constants) {
    ScriptValue value{};
    value.SetLong(constant.value);
    if (!RegisterScriptGlobal(engine, constant.name, &value, SE_CONSTANT)) return 0;
  }
  ScriptClass* cls = RegisterScriptClass(engine, kKeyDataClass, nullptr);
  // data comes first because NewKeyData puts the record pointer in member 0.
  return cls != nullptr && RegisterScriptMember(engine, "data", cls, SE_MEMBER_PRIVATE) &&
         RegisterScriptMember(engine, "kdata2", cls, SE_MEMBER_PUBLIC) &&
         RegisterScriptMember(engine, "delta", cls, SE_MEMBER_PUBLIC) && RegisterPluginDataMethods(engine, cls);
}

int32_t RegisterPluginDataMethods(ScriptEngine* engine, ScriptClass* cls) {
  const ScriptMethodRow methods[] = {
      {"GetStaticValue", GetValue<&PluginKeyData::static_values, MAX_S_PLUGDATA>},
      {"GetInterValue", GetValue<&PluginKeyData::inter_values, MAX_A_PLUGDATA>},
      {"GetString", GetString},
      {"SetStaticValue", SetValue<&PluginKeyData::static_values, MAX_S_PLUGDATA>},
      {"SetInterValue", SetValue<&PluginKeyData::inter_values, MAX_A_PLUGDATA>},
      {"SetString", SetString},
  };
  return RegisterScriptMethods(engine, cls, methods);
}

}  // namespace vorlan
