#include "script_api/particle_classes.h"

#include "objects/particles/emitter_object.h"
#include "objects/particles/particle_modifiers.h"
#include "script_api/element_methods.h"
#include "script_api/info_records.h"

namespace vorlan {

namespace {

// The emitter type picks the pyramid's or the cone's birth code.
constexpr InfoMember kEmitterMembers[] = {
    {"editor_count", InfoField::kLong, offsetof(EmitterInfo, editor_count)},
    {"render_count", InfoField::kLong, offsetof(EmitterInfo, render_count)},
    {"speed", InfoField::kReal, offsetof(EmitterInfo, speed)},
    {"speed_var", InfoField::kReal, offsetof(EmitterInfo, speed_var)},
    {"lifetime", InfoField::kTime, offsetof(EmitterInfo, lifetime)},
    {"lifetime_var", InfoField::kReal, offsetof(EmitterInfo, lifetime_var)},
    {"size", InfoField::kReal, offsetof(EmitterInfo, size)},
    {"size_var", InfoField::kReal, offsetof(EmitterInfo, size_var)},
    {"rotation", InfoField::kReal, offsetof(EmitterInfo, rotation)},
    {"rotation_var", InfoField::kReal, offsetof(EmitterInfo, rotation_var)},
    {"tangential", InfoField::kLong, offsetof(EmitterInfo, tangential)},
    {"size_x", InfoField::kReal, offsetof(EmitterInfo, size_x)},
    {"size_y", InfoField::kReal, offsetof(EmitterInfo, size_y)},
    {"type", InfoField::kLong, offsetof(EmitterInfo, type), 0, 0, 1},
    {"a1", InfoField::kReal, offsetof(EmitterInfo, a1)},
    {"a2", InfoField::kReal, offsetof(EmitterInfo, a2)},
};
constexpr InfoClass kEmitterInfo = MakeInfoClass<EmitterInfo>("EmitterInfo", kEmitterMembers);
constexpr int32_t kEmitterMemberCount = 16;

constexpr InfoMember kDeflectorMembers[] = {
    {"size_x", InfoField::kReal, offsetof(DeflectorInfo, size_x)},
    {"size_y", InfoField::kReal, offsetof(DeflectorInfo, size_y)},
    {"elasticity", InfoField::kReal, offsetof(DeflectorInfo, elasticity)},
    {"splitbeam", InfoField::kLong, offsetof(DeflectorInfo, splitbeam)},
};
constexpr InfoClass kDeflectorInfo =
    MakeInfoClass<DeflectorInfo>("DeflectorInfo", kDeflectorMembers);

// One layout for every box modifier: its box size and its one value.
struct ModifyInfo {
  Vector size{200.0f, 200.0f, 200.0f};
  float x = 0.0f;
};
constexpr InfoMember kModifyMembers[] = {
    {"size", InfoField::kVector, offsetof(ModifyInfo, size)},
    {"x", InfoField::kReal, offsetof(ModifyInfo, x)},
};
constexpr InfoClass kModifyInfo = MakeInfoClass<ModifyInfo>("ModifyInfo", kModifyMembers);
constexpr int32_t kModifyMemberCount = 2;

constexpr const char* kModifierClasses[] = {
    "GravityObject",    "RotationObject",  "WindObject",      "FrictionObject",
    "TurbulenceObject", "AttractorObject", "DestructorObject"};

// A record that differs in anything restarts the particles at time 0; one
// cut short by a missing member keeps them. Counts and lifetimes are clamped
// either way, so that the next restart sizes a sane store.
void SetEmitterInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  auto* obj = ApiObjectOf<EmitterObject>(c, 2);
  c.Instance(1, kEmitterInfo.name);
  if (obj == nullptr) return c.ReturnLong(0);
  EmitterInfo read = obj->info;
  const InfoRead members = ReadMembers(c.Arg(1), kEmitterInfo, &read);
  if (!members.inRange) return c.ReturnLong(0);
  if (members.count < kEmitterMemberCount) {
    obj->info = read;
    obj->info.Clamp();
    return c.ReturnLong(0);
  }
  if (!read.Equals(obj->info)) {
    StopViewDrawing();
    obj->SetEmitterInfo(read);
  }
  c.ReturnLong(1);
}

// The box modifier of the instance, or null; alive tells whether the instance
// names a living object at all.
BoxModifier* ModifierOf(const ApiCall& c, bool* alive) {
  SceneObject* obj = ApiObject(c, 2);
  c.Instance(1, kModifyInfo.name);
  *alive = obj != nullptr;
  return dynamic_cast<BoxModifier*>(obj);
}

// Any other object answers the new record's values.
void GetModifyInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  bool alive;
  BoxModifier* obj = ModifierOf(c, &alive);
  if (!alive) return c.ReturnLong(0);
  ModifyInfo info;
  if (obj) info = {obj->GetSize(), obj->GetValue()};
  c.ReturnLong(ReadInfo(e, c.Arg(1), kModifyInfo, &info) ? 1 : 0);
}

// Both members are read before anything is written; any other object keeps
// what it has.
void SetModifyInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  bool alive;
  BoxModifier* obj = ModifierOf(c, &alive);
  if (!alive) return c.ReturnLong(0);
  ModifyInfo info;
  if (ReadMembers(c.Arg(1), kModifyInfo, &info).count < kModifyMemberCount) return c.ReturnLong(0);
  if (obj) {
    obj->SetSize(info.size);
    obj->SetValue(info.x);
  }
  c.ReturnLong(1);
}

// An object class below BaseObject with its Get and Set pair.
bool RegisterRecordObject(ScriptEngine* engine, const char* name, const char* getName,
                          ScriptHandler get, const char* setName, ScriptHandler set) {
  ScriptClass* cls = RegisterScriptClass(engine, name, "BaseObject");
  const ScriptMethodRow methods[] = {{getName, get}, {setName, set}};
  return cls && RegisterScriptMethods(engine, cls, methods);
}

}  // namespace

int32_t RegisterParticleClasses(ScriptEngine* engine) {
  if (!RegisterInfoClass(engine, kEmitterInfo, InfoConstructor<kEmitterInfo>) ||
      !RegisterRecordObject(engine, "EmitterObject", "GetEmitterInfo",
                            GetInfoMethod<EmitterObject, &EmitterObject::info, kEmitterInfo>,
                            "SetEmitterInfo", SetEmitterInfo) ||
      !RegisterInfoClass(engine, kDeflectorInfo, InfoConstructor<kDeflectorInfo>) ||
      !RegisterRecordObject(
          engine, "DeflectorObject", "GetDeflectorInfo",
          GetInfoMethod<DeflectorObject, &DeflectorObject::info, kDeflectorInfo>,
          "SetDeflectorInfo",
          SetInfoMethod<DeflectorObject, &DeflectorObject::info, kDeflectorInfo, StoreInfo>) ||
      !RegisterInfoClass(engine, kModifyInfo, InfoConstructor<kModifyInfo>) ||
      !RegisterRecordObject(engine, "ModifyObject", "GetModifyInfo", GetModifyInfo, "SetModifyInfo",
                            SetModifyInfo))
    return 0;
  for (const char* name : kModifierClasses)
    if (!RegisterScriptClass(engine, name, "ModifyObject")) return 0;
  return 1;
}

}  // namespace vorlan
