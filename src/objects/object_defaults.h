#pragma once
// The create commands' defaults records of the object types: the name a new
// object gets and its parameter record as last confirmed in the command's dialog.
#include <cstdint>

#include "geometry/polygon/command_defaults.h"
#include "objects/camera_object.h"
#include "objects/sphere_object.h"
#include "scene/enviroment_info.h"

namespace vorlan {

struct EnvironmentDefaults : CommandDefaults {
  EnviromentInfo info;
};

struct CameraDefaults : CommandDefaults {
  CameraInfo info;
};

struct PerfectSphereDefaults : CommandDefaults {
  SphereData data;
};

extern CommandDefaults floorDefaults;
extern CommandDefaults skyDefaults;
extern CommandDefaults backgroundDefaults;
extern CommandDefaults foregroundDefaults;
extern EnvironmentDefaults environmentDefaults;
extern CameraDefaults cameraDefaults;
extern PerfectSphereDefaults perfectSphereDefaults;

// Names from the string table and the records' start values.
void FillObjectDefaults();

// Every create command's record; start-up runs it once the string table is there.
void FillAllCommandDefaults();

}  // namespace vorlan
