#include "script_api/bone_ffd_classes.h"

#include "objects/bones/bone_object.h"
#include "objects/deformers/ffd_object.h"
#include "script_api/info_record.h"

namespace vorlan {

namespace {

constexpr const char* kBoneInfoClass = "BoneInfo";
constexpr const char* kFfdInfoClass = "FFDInfo";

// The fall-off function indexes the weighting's table.
constexpr InfoField<BoneInfo> kBoneFields[] = {
    {"function", &BoneInfo::function, BONE_FUNCTION_R1, BONE_FUNCTION_R10},
    {"limit_range", &BoneInfo::limit_range},
    {"scale_strength", &BoneInfo::scale_strength},
    {"min", &BoneInfo::min},
    {"max", &BoneInfo::max},
    {"strength", &BoneInfo::strength},
    {"bonelen", &BoneInfo::bonelen},
    {"pos_fix", &BoneInfo::pos_fix},
    {"scal_fix", &BoneInfo::scal_fix},
    {"rot_fix", &BoneInfo::rot_fix},
    {"len_fix", &BoneInfo::len_fix},
};

// The FFD dialog's range of the lattice counts: fewer than two points on an
// axis leave it without extent, and more make a lattice nobody can edit.
constexpr int32_t kMinLatticeCount = 2;
constexpr int32_t kMaxLatticeCount = 20;

constexpr InfoField<FFDInfo> kFfdFields[] = {
    {"x", &FFDInfo::x, kMinLatticeCount, kMaxLatticeCount},
    {"y", &FFDInfo::y, kMinLatticeCount, kMaxLatticeCount},
    {"z", &FFDInfo::z, kMinLatticeCount, kMaxLatticeCount},
    {"size", &FFDInfo::size},
};
enum { kCountMembers = 3, kFfdMemberCount = 4 };

// The lattice is rebuilt whenever the counts are stored, so that it always
// holds x * y * z points; the counts go in only all three and in range, and
// a failed rebuild keeps the old record with the old lattice.
void SetFfdInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  auto* obj = ApiObjectOf<FFDObject>(c, 2);
  c.Instance(1, kFfdInfoClass);
  if (obj == nullptr) return c.ReturnLong(0);
  FFDInfo read = obj->info;
  const InfoRead members = ReadInfo(c.Arg(1), kFfdFields, &read);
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
  if (!RegisterRecordInfoClass<BoneInfo, kBoneInfoClass, kBoneFields>(engine)) return 0;
  ScriptClass* cls = RegisterScriptClass(engine, "BoneObject", "BaseObject");
  // The bone's derived state follows at its next evaluation.
  const ScriptMethodRow methods[] = {
      {"GetBoneInfo", InfoMethod<BoneObject, BoneInfo, &BoneObject::info, kBoneInfoClass,
                                 FillFrom<BoneInfo, kBoneFields>>},
      {"SetBoneInfo", InfoMethod<BoneObject, BoneInfo, &BoneObject::info, kBoneInfoClass,
                                 StoreInto<BoneInfo, kBoneFields>>},
  };
  return cls && RegisterScriptMethods(engine, cls, methods);
}

int32_t RegisterFfdClasses(ScriptEngine* engine) {
  if (!RegisterRecordInfoClass<FFDInfo, kFfdInfoClass, kFfdFields>(engine)) return 0;
  ScriptClass* cls = RegisterScriptClass(engine, "FFDObject", "BaseObject");
  const ScriptMethodRow methods[] = {
      {"GetFFDInfo", InfoMethod<FFDObject, FFDInfo, &FFDObject::info, kFfdInfoClass,
                                FillFrom<FFDInfo, kFfdFields>>},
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
