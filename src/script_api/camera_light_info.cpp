#include "script_api/camera_light_info.h"

#include "objects/camera_object.h"
#include "objects/light_object.h"
#include "scene/light_data.h"
#include "script_api/info_record.h"

namespace vorlan {

namespace {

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

constexpr ScriptConstantRow kLightConstants[] = {
    {"SHD_NONE", SHD_NONE}, {"SHD_SOFT", SHD_SOFT}, {"SHD_HARD", SHD_HARD}, {"SHD_128", 0},
    {"SHD_256", 1},         {"SHD_512", 2},         {"SHD_768", 3},
};

// The projection and depth-of-field mode index the camera's tables.
constexpr InfoField<CameraInfo> kCameraFields[] = {
    {"pro", &CameraInfo::pro, PROJECTION_CENTRAL, PROJECTION_DIMETRIC},
    {"focal", &CameraInfo::focal},
    {"f_focus", &CameraInfo::f_focus},
    {"s_focus", &CameraInfo::s_focus},
    {"r_focus", &CameraInfo::r_focus},
    {"dof", &CameraInfo::dof, 0, 3},
};
enum { kPro, kFocal, kCameraMemberCount = 6 };

// The shadow type, map size and density mode index the renderer's tables.
constexpr InfoField<LightData> kLightFields[] = {
    {"color", &LightData::color},
    {"strength", &LightData::strength},
    {"decrease", &LightData::decrease},
    {"distance", &LightData::distance},
    {"spot", &LightData::spot},
    {"angle", &LightData::angle},
    {"parallel", &LightData::parallel},
    {"radius", &LightData::radius},
    {"nolight", &LightData::nolight},
    {"softlight", &LightData::softlight},
    {"shadowmap", &LightData::shadowmap, SHD_NONE, SHD_HARD},
    {"mapsize", &LightData::mapsize, 0, 3},
    {"bias", &LightData::bias},
    {"decay", &LightData::decay, 0, 4},
    {"rad", &LightData::rad},
    {"brightness", &LightData::brightness},
    {"dust", &LightData::dust},
    {"rate", &LightData::rate},
    {"volumetric", &LightData::volumetric},
    {"sampledistance", &LightData::sampledistance},
};

void CameraInfoConstructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ConstructInfo(ApiCall(e, sp, argc), kCameraInfoClass, CameraInfo(), kCameraFields);
}

void LightInfoConstructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ConstructInfo(ApiCall(e, sp, argc), kLightInfoClass, LightData(), kLightFields);
}

void GetCameraInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  const CameraInfo* info = InfoRecordOf<CameraObject, CameraInfo, &CameraObject::info>(c, kCameraInfoClass);
  c.ReturnLong(info && FillCameraInfo(*info, c.Arg(1)) ? 1 : 0);
}

void SetCameraInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  CameraInfo* info = InfoRecordOf<CameraObject, CameraInfo, &CameraObject::info>(c, kCameraInfoClass);
  c.ReturnLong(info && StoreCameraInfo(c.Arg(1), info) ? 1 : 0);
}

void GetLightInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  const LightData* data = InfoRecordOf<LightObject, LightData, &LightObject::data>(c, kLightInfoClass);
  c.ReturnLong(data && FillLightInfo(*data, c.Arg(1)) ? 1 : 0);
}

void SetLightInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  LightData* data = InfoRecordOf<LightObject, LightData, &LightObject::data>(c, kLightInfoClass);
  c.ReturnLong(data && StoreLightInfo(c.Arg(1), data) ? 1 : 0);
}

template <class Record>
ScriptObjectBlock* NewFilled(ScriptEngine* engine, const char* className, const Record& record,
                             bool (*fill)(const Record&, const ScriptValue&)) {
  ScriptObjectBlock* block = NewScriptObject(engine, className);
  if (block == nullptr) return nullptr;
  ScriptValue instance{};
  instance.SetObject(block);
  return fill(record, instance) ? block : nullptr;
}

}  // namespace

bool FillCameraInfo(const CameraInfo& info, const ScriptValue& instance) {
  return FillInfo(info, kCameraFields, instance);
}

bool FillLightInfo(const LightData& data, const ScriptValue& instance) {
  return FillInfo(data, kLightFields, instance);
}

// The projection goes in before the focal length, whose range depends on it.
bool StoreCameraInfo(const ScriptValue& instance, CameraInfo* info) {
  CameraInfo read = *info;
  const InfoRead members = ReadInfo(instance, kCameraFields, &read);
  if (!members.inRange) return false;
  if (members.count > kPro) info->SetProjection(read.pro);
  if (members.count > kFocal) info->SetFocal(read.focal);
  if (members.count < kCameraMemberCount) return false;
  info->SetFocus(read.GetFocus());
  return true;
}

bool StoreLightInfo(const ScriptValue& instance, LightData* data) {
  return StoreInfo(instance, kLightFields, data);
}

ScriptObjectBlock* NewCameraInfo(ScriptEngine* engine, const CameraInfo& info) {
  return NewFilled(engine, kCameraInfoClass, info, FillCameraInfo);
}

ScriptObjectBlock* NewLightInfo(ScriptEngine* engine, const LightData& data) {
  return NewFilled(engine, kLightInfoClass, data, FillLightInfo);
}

int32_t RegisterCameraClasses(ScriptEngine* engine) {
  if (!RegisterScriptConstants(engine, kCameraConstants) ||
      !RegisterInfoClass(engine, kCameraInfoClass, nullptr, CameraInfoConstructor, kCameraFields))
    return 0;
  ScriptClass* cls = RegisterScriptClass(engine, "CameraObject", "BaseObject");
  const ScriptMethodRow methods[] = {{"GetCameraInfo", GetCameraInfo}, {"SetCameraInfo", SetCameraInfo}};
  return cls && RegisterScriptMethods(engine, cls, methods);
}

int32_t RegisterLightClasses(ScriptEngine* engine) {
  if (!RegisterScriptConstants(engine, kLightConstants) ||
      !RegisterInfoClass(engine, kLightInfoClass, nullptr, LightInfoConstructor, kLightFields))
    return 0;
  ScriptClass* cls = RegisterScriptClass(engine, "LightObject", "BaseObject");
  const ScriptMethodRow methods[] = {{"GetLightInfo", GetLightInfo}, {"SetLightInfo", SetLightInfo}};
  return cls && RegisterScriptMethods(engine, cls, methods);
}

}  // namespace vorlan
