#pragma once
// The camera's and the light's script classes: the value classes CameraInfo
// and LightInfo (which the camera and light keys share) with the DOF_, PRO_
// and SHD_ constants, and the object classes CameraObject and LightObject.
#include <cstdint>

namespace vorlan {

class CameraInfo;
class LightData;
class ScriptEngine;
struct ScriptObjectBlock;
struct ScriptValue;

inline constexpr const char* kCameraInfoClass = "CameraInfo";
inline constexpr const char* kLightInfoClass = "LightInfo";

// The DOF_ and PRO_ constants, CameraInfo and CameraObject.
int32_t RegisterCameraClasses(ScriptEngine* engine);
// The SHD_ constants, LightInfo and LightObject.
int32_t RegisterLightClasses(ScriptEngine* engine);

// A new instance holding the record's values; null when it cannot be made.
// Keep it in a reachable cell before the next allocation.
ScriptObjectBlock* NewCameraInfo(ScriptEngine* engine, const CameraInfo& info);
ScriptObjectBlock* NewLightInfo(ScriptEngine* engine, const LightData& data);

// The instance's members := the record's values, in member order; false at the
// first missing member (the members before it are set).
bool FillCameraInfo(const CameraInfo& info, const ScriptValue& instance);
bool FillLightInfo(const LightData& data, const ScriptValue& instance);

// The record := the instance's members. Every member is read before anything
// is stored: a projection, depth-of-field mode, shadow type, map size or
// density mode outside its range stores nothing. A missing member leaves the
// members before it stored (the camera's focus only goes in whole). True when
// every member was stored.
bool StoreCameraInfo(const ScriptValue& instance, CameraInfo* info);
bool StoreLightInfo(const ScriptValue& instance, LightData* data);

}  // namespace vorlan
