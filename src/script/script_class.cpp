#include "script/script_class.h"

#include <cstring>

#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_space.h"
#include "script/script_state.h"

namespace vorlan {

int32_t ScriptClass::DerivesFrom(const ScriptClass* cls, const ScriptClass* other) {
  if (cls == nullptr || other == nullptr) return 0;
  while (cls->parent.type == SV_CLASS) {
    cls = cls->parent.GetClass();
    if (cls == other) return 1;
  }
  return 0;
}

namespace {
ScriptEntry* FirstEntry(const ScriptValue& table) {
  if (table.type != SV_DICTIONARY || table.w1 == 0) return nullptr;
  auto* d = static_cast<ScriptDictionary*>(ScriptAddress(table.w1));
  return d->first.type == SV_ENTRY && d->first.w1 ? static_cast<ScriptEntry*>(ScriptAddress(d->first.w1)) : nullptr;
}
ScriptEntry* NextEntry(const ScriptEntry* e) {
  return e->next.type == SV_ENTRY && e->next.w1 ? static_cast<ScriptEntry*>(ScriptAddress(e->next.w1)) : nullptr;
}
}  // namespace

ScriptEntry* ScriptDictionary::FindByName(const ScriptValue& table, const char* name) {
  if (name == nullptr) return nullptr;
  size_t n = std::strlen(name);
  for (ScriptEntry* e = FirstEntry(table); e != nullptr; e = NextEntry(e)) {
    const char* text = e->name.GetString();
    if (text && size_t(e->name.GetLength()) == n && std::memcmp(text, name, n) == 0) return e;
  }
  return nullptr;
}

ScriptEntry* ScriptDictionary::FindById(const ScriptValue& table, int32_t nameNumber) {
  if (nameNumber < 0 || nameNumber > 0xFFFF) return nullptr;
  for (ScriptEntry* e = FirstEntry(table); e != nullptr; e = NextEntry(e))
    if (e->nameNumber == nameNumber) return e;
  return nullptr;
}

void CheckScriptAccess(ScriptEngine* engine, const ScriptEntry* entry, const ScriptClass* definer,
                       const ScriptClass* caller) {
  int32_t kind = entry->kind;
  if (kind == SE_MEMBER_PUBLIC || kind == SE_METHOD_PUBLIC) return;
  if (caller == nullptr) RaiseScriptError(engine, SCRIPT_ERR_NOT_PUBLIC);
  if (caller == definer || ScriptClass::DerivesFrom(definer, caller)) return;
  if (kind == SE_MEMBER_PRIVATE || kind == SE_METHOD_PRIVATE) RaiseScriptError(engine, SCRIPT_ERR_PRIVATE);
  if (ScriptClass::DerivesFrom(caller, definer)) return;
  RaiseScriptError(engine, SCRIPT_ERR_PROTECTED);
}

ScriptEntry* FindScriptMember(ScriptEngine* engine, const ScriptValue& object, int32_t nameNumber,
                              bool methods, const ScriptClass* caller) {
  ScriptValue* classValue = object.GetObjectClass();
  if (classValue == nullptr) RaiseScriptTypeError(engine, object.type, SV_OBJECT);
  for (ScriptClass* cls = classValue->GetClass(); cls != nullptr;) {
    ScriptEntry* e = engine->state->heap.FindEntry(methods ? cls->methodTable : cls->memberTable, nameNumber);
    if (e != nullptr) {
      CheckScriptAccess(engine, e, cls, caller);
      return e;
    }
    cls = cls->parent.type == SV_CLASS ? cls->parent.GetClass() : nullptr;
  }
  RaiseScriptError(engine, SCRIPT_ERR_NO_MEMBER);
}

}  // namespace vorlan
