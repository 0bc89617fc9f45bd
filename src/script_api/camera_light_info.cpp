/*
 * Maps the native camera and light records to script instances through tables of member name,
 * type, offset and, for mode members, allowed range. The Fill functions copy a record into an
 * instance and the Store functions copy it back, while the New functions create an instance and
 * fill it. The script methods of both object classes run on the same tables. The camera needs a
 * store step of its own because its focal length depends on its projection, whereas the light goes
 * through the generic one.
 */
#include "script_api/camera_light_info.h"

#include "objects/camera_object.h"
#include "objects/light_object.h"
#include "scene/light_data.h"
#include "script_api/info_records.h"

namespace vorlan {

namespace {

// The DOF_ values must stay within 0 to 3, the range that the dof row of kCameraMembers accepts;
// the PRO_ names likewise span the range of its pro row.
constexpr ScriptConstantRow kCameraConstants[] = {
    {"DOF_NONE", 0},
    {"DOF_FRONT_REAR", 1},
    {"DOF_FRONT", 2},
    {"DOF_REAR", 3},
    {"PRO_CENTRAL", PROJECTION_CENTRAL},
    {"PRO_PARALLEL", PROJECTION_PARALLEL},
    {"PRO_LEFT", PROJECTION_LEFT},
    {"PRO_RIGHT", PROJECTION_RIGHT},
    {"PRO_FRONT", PROJECTION_FRONT},
    {"PRO_BACK", PROJECTION_BACK},
    {"PRO_TOP", PROJECTION_TOP},
    {"PRO_BOTTOM", PROJECTION_BOTTOM},
    {"PRO_MILITARY", PROJECTION_MILITARY},
    {"PRO_FROG", PROJECTION_FROG},
    {"PRO_BIRD", PROJECTION_BIRD},
    {"PRO_GENTLEMAN", PROJECTION_GENTLEMAN},
    {"PRO_ISOMETRIC", PROJECTION_ISOMETRIC},
    {"PRO_DIMETRIC", PROJECTION_DIMETRIC},
};

// Two separate sets share the SHD_ prefix: the first three are values for shadowmap, the other
// four are indices for mapsize. SHD_NONE and SHD_128 are therefore both 0.
constexpr ScriptConstantRow kLightConstants[] = {
    {"SHD_NONE", SHD_NONE}, {"SHD_SOFT", SHD_SOFT}, {"SHD_HARD", SHD_HARD}, {"SHD_128", 0},
    {"SHD_256", 1},         {"SHD_512", 2},         {"SHD_768", 3},
};

// The projection and depth-of-field mode index the camera's tables.
constexpr InfoMember kCameraMembers[] = {
    {"pro", InfoField::kLong, offsetof(CameraInfo, pro), 0, PROJECTION_CENTRAL,
     PROJECTION_DIMETRIC},
    {"focal", InfoField::kReal, offsetof(CameraInfo, focal)},
    {"f_focus", InfoField::kReal, offsetof(CameraInfo, f_focus)},
    {"s_focus", InfoField::kReal, offsetof(CameraInfo, s_focus)},
    {"r_focus", InfoField::kReal, offsetof(CameraInfo, r_focus)},
    {"dof", InfoField::kLong, offsetof(CameraInfo, dof), 0, 0, 3},
};
constexpr InfoClass kCameraInfo = MakeInfoClass<CameraInfo>(kCameraInfoClass, kCameraMembers);
// Positions in kCameraMembers, which StoreCameraInfo compares with the number of members read.
// They must follow the table: a moved row or a changed row count needs the same change here.
enum { kPro, kFocal, kCameraMemberCount = 6 };

// The shadow type, map size and density mode index the renderer's tables.
constexpr InfoMember kLightMembers[] = {
    {"color", InfoField::kVector, offsetof(LightData, color)},
    {"strength", InfoField::kReal, offsetof(LightData, strength)},
    {"decrease", InfoField::kLong, offsetof(LightData, decrease)},
    {"distance", InfoField::kReal, offsetof(LightData, distance)},
    {"spot", InfoField::kLong, offsetof(LightData, spot)},
    {"angle", InfoField::kReal, offsetof(LightData, angle)},
    {"parallel", InfoField::kLong, offsetof(LightData, parallel)},
    {"radius", InfoField::kReal, offsetof(LightData, radius)},
    {"nolight", InfoField::kLong, offsetof(LightData, nolight)},
    {"softlight", InfoField::kLong, offsetof(LightData, softlight)},
    {"shadowmap", InfoField::kLong, offsetof(LightData, shadowmap), 0, SHD_NONE, SHD_HARD},
    {"mapsize", InfoField::kLong, offsetof(LightData, mapsize), 0, 0, 3},
    {"bias", InfoField::kReal, offsetof(LightData, bias)},
    {"decay", InfoField::kLong, offsetof(LightData, decay), 0, 0, 4},
    {"rad", InfoField::kVector, offsetof(LightData, rad)},
    {"brightness", InfoField::kReal, offsetof(LightData, brightness)},
    {"dust", InfoField::kReal, offsetof(LightData, dust)},
    {"rate", InfoField::kReal, offsetof(LightData, rate)},
    {"volumetric", InfoField::kLong, offsetof(LightData, volumetric)},
    {"sampledistance", InfoField::kReal, offsetof(LightData, sampledistance)},
};
constexpr InfoClass kLightInfo = MakeInfoClass<LightData>(kLightInfoClass, kLightMembers);

// Fits StoreCameraInfo to the store signature that SetInfoMethod takes. The class argument goes
// unused because StoreCameraInfo names kCameraInfo itself.
int32_t StoreCamera(const ScriptValue& instance, const InfoClass&, void* info) {
  return StoreCameraInfo(instance, static_cast<CameraInfo*>(info));
}

// Record is deduced from both the record and the fill function, so pairing a camera record with
// the light's filler does not compile.
template <class Record>
ScriptObjectBlock* NewFilled(ScriptEngine* engine, const char* className, const Record& record,
                             bool (*fill)(const Record&, const ScriptValue&)) {
  ScriptObjectBlock* block = NewScriptObject(engine, className);
  if (block == nullptr) return nullptr;
  ScriptValue instance{};
  instance.SetObject(block);
  // An instance that could be filled only in part is reported as null, never handed out half set.
  return fill(record, instance) ? block : nullptr;
}

}  // namespace

// ReadInfo goes from the record to the instance; ReadMembers and StoreInfo go the other way.
bool FillCameraInfo(const CameraInfo& info, const ScriptValue& instance) {
  return ReadInfo(nullptr, instance, kCameraInfo, &info);
}

bool FillLightInfo(const LightData& data, const ScriptValue& instance) {
  return ReadInfo(nullptr, instance, kLightInfo, &data);
}

// The projection goes in before the focal length, whose range depends on it.
bool StoreCameraInfo(const ScriptValue& instance, CameraInfo* info) {
  // Works on a copy, so that a value out of range in a late member such as dof is found before the
  // camera itself has changed.
  CameraInfo read = *info;
  const InfoRead members = ReadMembers(instance, kCameraInfo, &read);
  if (!members.inRange) return false;
  // The count tells how far the instance reached: with two members, pro and focal are stored and
  // the function then returns false below.
  if (members.count > kPro) info->SetProjection(read.pro);
  // ReadMembers put the raw number into the copy, and SetFocal holds it to the range of the
  // projection just set: 0.5 stays 0.5 under a parallel projection but becomes 1 under a central
  // one.
  if (members.count > kFocal) info->SetFocal(read.focal);
  if (members.count < kCameraMemberCount) return false;
  // The three distances and the depth-of-field mode go in as one value, so they are never a mix of
  // old and new.
  info->SetFocus(read.GetFocus());
  return true;
}

// No light member's range depends on another member, so the generic store is enough.
bool StoreLightInfo(const ScriptValue& instance, LightData* data) {
  return StoreInfo(instance, kLightInfo, data);
}

ScriptObjectBlock* NewCameraInfo(ScriptEngine* engine, const CameraInfo& info) {
  return NewFilled(engine, kCameraInfoClass, info, FillCameraInfo);
}

ScriptObjectBlock* NewLightInfo(ScriptEngine* engine, const LightData& data) {
  return NewFilled(engine, kLightInfoClass, data, FillLightInfo);
}

int32_t RegisterCameraClasses(ScriptEngine* engine) {
  // The first failure ends the registration with 0; what was registered before it is not taken
  // back here.
  if (!RegisterScriptConstants(engine, kCameraConstants) ||
      !RegisterInfoClass(engine, kCameraInfo, InfoConstructor<kCameraInfo>))
    return 0;
  ScriptClass* cls = RegisterScriptClass(engine, "CameraObject", "BaseObject");
  const ScriptMethodRow methods[] = {
      {"GetCameraInfo", GetInfoMethod<CameraObject, &CameraObject::info, kCameraInfo>},
      {"SetCameraInfo", SetInfoMethod<CameraObject, &CameraObject::info, kCameraInfo, StoreCamera>},
  };
  // A null class skips the method registration, and the result becomes 1 or 0.
  return cls && RegisterScriptMethods(engine, cls, methods);
}

int32_t RegisterLightClasses(ScriptEngine* engine) {
  if (!RegisterScriptConstants(engine, kLightConstants) ||
      !RegisterInfoClass(engine, kLightInfo, InfoConstructor<kLightInfo>))
    return 0;
  ScriptClass* cls = RegisterScriptClass(engine, "LightObject", "BaseObject");
  // StoreInfo is passed as it stands, so a script's SetLightInfo follows the same rules as
  // StoreLightInfo.
  const ScriptMethodRow methods[] = {
      {"GetLightInfo", GetInfoMethod<LightObject, &LightObject::data, kLightInfo>},
      {"SetLightInfo", SetInfoMethod<LightObject, &LightObject::data, kLightInfo, StoreInfo>},
  };
  return cls && RegisterScriptMethods(engine, cls, methods);
}

}  // namespace vorlan
