#include "script_api/bone_ffd_classes.h"

#include "objects/bones/bone_object.h"
#include "objects/deformers/ffd_object.h"
#include "script_api/element_methods.h"
#include "script_api/info_records.h"

namespace vorlan {

namespace {

// The fall-off function indexes the weighting's table.
constexpr InfoMember kBoneMembers[] = {
    {"function", InfoField::kLong, offsetof(BoneInfo, function), 0, BONE_FUNCTION_R1,
     BONE_FUNCTION_R10},
    {"limit_range", InfoField::kLong, offsetof(BoneInfo, limit_range)},
    {"scale_strength", InfoField::kLong, offsetof(BoneInfo, scale_strength)},
    {"min", InfoField::kReal, offsetof(BoneInfo, min)},
    {"max", InfoField::kReal, offsetof(BoneInfo, max)},
    {"strength", InfoField::kReal, offsetof(BoneInfo, strength)},
    {"bonelen", InfoField::kReal, offsetof(BoneInfo, bonelen)},
    {"pos_fix", InfoField::kVector, offsetof(BoneInfo, pos_fix)},
    {"scal_fix", InfoField::kVector, offsetof(BoneInfo, scal_fix)},
    {"rot_fix", InfoField::kVector, offsetof(BoneInfo, rot_fix)},
    {"len_fix", InfoField::kReal, offsetof(BoneInfo, len_fix)},
};
constexpr InfoClass kBoneInfo = MakeInfoClass<BoneInfo>("BoneInfo", kBoneMembers);

// The FFD dialog's range of the lattice counts: fewer than two points on an
// axis leave it without extent, and more make a lattice nobody can edit.
constexpr int32_t kMinLatticeCount = 2;
constexpr int32_t kMaxLatticeCount = 20;

constexpr InfoMember kFfdMembers[] = {
    {"x", InfoField::kLong, offsetof(FFDInfo, x), 0, kMinLatticeCount, kMaxLatticeCount},
    {"y", InfoField::kLong, offsetof(FFDInfo, y), 0, kMinLatticeCount, kMaxLatticeCount},
    {"z", InfoField::kLong, offsetof(FFDInfo, z), 0, kMinLatticeCount, kMaxLatticeCount},
    {"size", InfoField::kVector, offsetof(FFDInfo, size)},
};
constexpr InfoClass kFfdInfo = MakeInfoClass<FFDInfo>("FFDInfo", kFfdMembers);
enum { kCountMembers = 3, kFfdMemberCount = 4 };

// The lattice is rebuilt whenever the counts are stored, so that it always
// holds x * y * z points; the counts go in only all three and in range, and
// a failed rebuild keeps the old record with the old lattice.
void SetFfdInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  auto* obj = ApiObjectOf<FFDObject>(c, 2);
  c.Instance(1, kFfdInfo.name);
  if (obj == nullptr) return c.ReturnLong(0);
  FFDInfo read = obj->info;
  const InfoRead members = ReadMembers(c.Arg(1), kFfdInfo, &read);
  if (!members.inRange || members.count < kCountMembers) return c.ReturnLong(0);
  const FFDInfo old = obj->info;
  obj->info = read;
  StopViewDrawing();
  if (!obj->BuildGrid()) {
    obj->info = old;
    return c.ReturnLong(0);
  }
  c.ReturnLong(members.count == kFfdMemberCount ? 1 : 0);
}

// The index of lattice point (x, y, z), or -1 outside the lattice or the points.
int32_t LatticeIndex(FFDObject* obj, int32_t x, int32_t y, int32_t z) {
  const FFDInfo& info = obj->info;
  if (!IsIndexIn(x, info.x) || !IsIndexIn(y, info.y) || !IsIndexIn(z, info.z) ||
      obj->GetPoints() == nullptr)
    return -1;
  const int64_t index = x + int64_t(info.x) * (y + int64_t(info.y) * z);
  return index < obj->GetPointCount() ? int32_t(index) : -1;
}

// The FFD of the instance and the lattice index its first three numbers name
// (-1 when there is none); count includes the instance.
FFDObject* LatticePoint(const ApiCall& c, int32_t count, int32_t* index) {
  auto* obj = ApiObjectOf<FFDObject>(c, count);
  const int32_t x = c.Number(1), y = c.Number(2), z = c.Number(3);
  *index = obj ? LatticeIndex(obj, x, y, z) : -1;
  return obj;
}

void GetPointXYZ(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  int32_t index;
  FFDObject* obj = LatticePoint(c, 4, &index);
  if (index < 0) return c.ReturnNil();
  c.ReturnVector(obj->GetPoints()[index]);
}

void SetPointXYZ(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  int32_t index;
  FFDObject* obj = LatticePoint(c, 5, &index);
  const Vector v = c.Vec(4);
  if (index < 0) return c.ReturnLong(0);
  obj->GetPoints()[index] = v;
  c.ReturnLong(1);
}

}  // namespace

int32_t RegisterBoneClasses(ScriptEngine* engine) {
  if (!RegisterInfoClass(engine, kBoneInfo, InfoConstructor<kBoneInfo>)) return 0;
  ScriptClass* cls = RegisterScriptClass(engine, "BoneObject", "BaseObject");
  // The bone's derived state follows at its next evaluation.
  const ScriptMethodRow methods[] = {
      {"GetBoneInfo", GetInfoMethod<BoneObject, &BoneObject::info, kBoneInfo>},
      {"SetBoneInfo", SetInfoMethod<BoneObject, &BoneObject::info, kBoneInfo, StoreInfo>},
  };
  return cls && RegisterScriptMethods(engine, cls, methods);
}

int32_t RegisterFfdClasses(ScriptEngine* engine) {
  if (!RegisterInfoClass(engine, kFfdInfo, InfoConstructor<kFfdInfo>)) return 0;
  ScriptClass* cls = RegisterScriptClass(engine, "FFDObject", "BaseObject");
  const ScriptMethodRow methods[] = {
      {"GetFFDInfo", GetInfoMethod<FFDObject, &FFDObject::info, kFfdInfo>},
      {"SetFFDInfo", SetFfdInfo},
      {"UpdateObject", UpdateObjectMethod},
      {"GetPointCount", PointCountMethod},
      {"SetPoint", SetPointMethod},
      {"SetPointXYZ", SetPointXYZ},
      {"GetPoint", GetPointMethod},
      {"GetPointXYZ", GetPointXYZ},
  };
  return cls && RegisterScriptMethods(engine, cls, methods) &&
         RegisterScriptMethods(engine, cls, kPointSelectionMethods);
}

}  // namespace vorlan
