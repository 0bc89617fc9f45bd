#include "script_api/particle_classes.h"

#include "objects/particles/emitter_object.h"
#include "objects/particles/particle_modifiers.h"
#include "script_api/info_record.h"

namespace vorlan {

namespace {

constexpr const char* kEmitterInfoClass = "EmitterInfo";
constexpr const char* kDeflectorInfoClass = "DeflectorInfo";
constexpr const char* kModifyInfoClass = "ModifyInfo";

// The emitter type picks the pyramid's or the cone's birth code.
constexpr InfoField<EmitterInfo> kEmitterFields[] = {
    {"editor_count", &EmitterInfo::editor_count},
    {"render_count", &EmitterInfo::render_count},
    {"speed", &EmitterInfo::speed},
    {"speed_var", &EmitterInfo::speed_var},
    {"lifetime", &EmitterInfo::lifetime},
    {"lifetime_var", &EmitterInfo::lifetime_var},
    {"size", &EmitterInfo::size},
    {"size_var", &EmitterInfo::size_var},
    {"rotation", &EmitterInfo::rotation},
    {"rotation_var", &EmitterInfo::rotation_var},
    {"tangential", &EmitterInfo::tangential},
    {"size_x", &EmitterInfo::size_x},
    {"size_y", &EmitterInfo::size_y},
    {"type", &EmitterInfo::type, 0, 1},
    {"a1", &EmitterInfo::a1},
    {"a2", &EmitterInfo::a2},
};
constexpr int32_t kEmitterMemberCount = 16;

constexpr InfoField<DeflectorInfo> kDeflectorFields[] = {
    {"size_x", &DeflectorInfo::size_x},
    {"size_y", &DeflectorInfo::size_y},
    {"elasticity", &DeflectorInfo::elasticity},
    {"splitbeam", &DeflectorInfo::splitbeam},
};

// One layout for every box modifier: its box size and its one value.
struct ModifyInfo {
  Vector size{200.0f, 200.0f, 200.0f};
  float x = 0.0f;
};
constexpr InfoField<ModifyInfo> kModifyFields[] = {
    {"size", &ModifyInfo::size},
    {"x", &ModifyInfo::x},
};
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
  c.Instance(1, kEmitterInfoClass);
  if (obj == nullptr) return c.ReturnLong(0);
  EmitterInfo read = obj->info;
  const InfoRead members = ReadInfo(c.Arg(1), kEmitterFields, &read);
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
  c.Instance(1, kModifyInfoClass);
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
  c.ReturnLong(FillInfo(info, kModifyFields, c.Arg(1)) ? 1 : 0);
}

// Both members are read before anything is written; any other object keeps
// what it has.
void SetModifyInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  bool alive;
  BoxModifier* obj = ModifierOf(c, &alive);
  if (!alive) return c.ReturnLong(0);
  ModifyInfo info;
  if (ReadInfo(c.Arg(1), kModifyFields, &info).count < kModifyMemberCount) return c.ReturnLong(0);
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
  if (!RegisterRecordInfoClass<EmitterInfo, kEmitterInfoClass, kEmitterFields>(engine) ||
      !RegisterRecordObject(engine, "EmitterObject", "GetEmitterInfo",
                            InfoMethod<EmitterObject, EmitterInfo, &EmitterObject::info,
                                       kEmitterInfoClass, FillFrom<EmitterInfo, kEmitterFields>>,
                            "SetEmitterInfo", SetEmitterInfo) ||
      !RegisterRecordInfoClass<DeflectorInfo, kDeflectorInfoClass, kDeflectorFields>(engine) ||
      !RegisterRecordObject(
          engine, "DeflectorObject", "GetDeflectorInfo",
          InfoMethod<DeflectorObject, DeflectorInfo, &DeflectorObject::info, kDeflectorInfoClass,
                     FillFrom<DeflectorInfo, kDeflectorFields>>,
          "SetDeflectorInfo",
          InfoMethod<DeflectorObject, DeflectorInfo, &DeflectorObject::info, kDeflectorInfoClass,
                     StoreInto<DeflectorInfo, kDeflectorFields>>) ||
      !RegisterRecordInfoClass<ModifyInfo, kModifyInfoClass, kModifyFields>(engine) ||
      !RegisterRecordObject(engine, "ModifyObject", "GetModifyInfo", GetModifyInfo, "SetModifyInfo",
                            SetModifyInfo))
    return 0;
  for (const char* name : kModifierClasses)
    if (!RegisterScriptClass(engine, name, "ModifyObject")) return 0;
  return 1;
}

}  // namespace vorlan
