#pragma once
// The run-wide parameter records of the modelling functions. Each is set to its
// defaults once at start-up and then changed only by its dialog, so the values
// of the last use are offered again until the program ends. Never saved.
// Angles are radians (shown in degrees), phases fractions (shown in percent).
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

inline constexpr int32_t kModellingNameLength = 32;

struct ResetSystemSettings {
  int32_t axisNormals = 1;
  int32_t alignOrthogonally = 1;
  int32_t offsets = 0;
  int32_t resetSubObjects = 0;
};

struct ArrangeSettings {
  int32_t parallel = 0;
  int32_t tangentialAxis = 0;  // 0 X, 1 Y, 2 Z
  char path[kModellingNameLength] = {};
};

struct TransferSettings {
  int32_t position = 1;
  int32_t scale = 0;
  int32_t rotation = 0;
  char object[kModellingNameLength] = {};
};

enum DeformMode : int32_t {
  DEFORM_XY_PLANE,
  DEFORM_ZY_PLANE,
  DEFORM_XZ_PLANE,
  DEFORM_XY_RADIAL,
  DEFORM_ZY_RADIAL,
  DEFORM_XZ_RADIAL,
  DEFORM_SPHERICAL,
  DEFORM_CYLINDRICAL,
};

// The entries of the function combos, in order.
enum DeformFunction : int32_t {
  DEFORM_ONE,
  DEFORM_T,
  DEFORM_ABS,
  DEFORM_SQUARE,
  DEFORM_CUBE,
  DEFORM_INVERSE,
  DEFORM_INVERSE_SQUARE,
  DEFORM_COS,
  DEFORM_WOBBLE,
  DEFORM_DECREASING,
  DEFORM_SQRT,
  DEFORM_EXP,
  DEFORM_EXP_NEGATIVE,
  DEFORM_EXP_ABS,
  DEFORM_SAWTOOTH,
  DEFORM_FUNCTION_COUNT,
};

struct DeformSettings {
  int32_t mode = DEFORM_XZ_PLANE;
  int32_t firstFunction = DEFORM_COS;
  int32_t secondFunction = DEFORM_COS;
  float amplitude = 50.0f;
  float firstFrequency = 1.0f;
  float secondFrequency = 1.0f;
  float firstPhase = 0.0f;
  float secondPhase = 0.0f;
};

struct SubdivideSettings {
  int32_t subdivisions = 1;
};

struct MirrorSettings {
  int32_t plane = 0;
  int32_t system = 1;
};

enum CrumpleMode : int32_t { CRUMPLE_AXIAL, CRUMPLE_RADIAL };

struct CrumpleSettings {
  Vector move{10.0f, 10.0f, 10.0f};
  int32_t insideAndOutside = 1;
  int32_t mode = CRUMPLE_AXIAL;
  int32_t subdivisions = 0;
};

enum WrapMode : int32_t { WRAP_SPHERICAL, WRAP_CYLINDRICAL };

struct WrapSettings {
  float latitudeStart = -0.785398f;
  float latitudeEnd = 0.785398f;
  float longitudeStart = 0.0f;
  float longitudeEnd = 3.1415927f;
  float radius = 200.0f;
  Vector movement;
  int32_t mode = WRAP_SPHERICAL;
};

struct RandomiseSettings {
  Vector move;
  Vector scale{1.0f, 1.0f, 1.0f};
  Vector rotation;
};

struct CentreSettings {
  int32_t xMode = 0;
  int32_t yMode = 0;
  int32_t zMode = 0;
};

struct DuplicateSettings {
  int32_t copies = 8;
  Vector move{0.0f, 500.0f, 0.0f};
  Vector scale{1.0f, 1.0f, 1.0f};
  Vector rotation;
};

struct ConvertSettings {
  int32_t subdivisions = 0;
};

struct OptimiseSettings {
  int32_t surfaces = 1;
  int32_t edges = 1;
  int32_t points = 1;
  int32_t pointsWithoutPolygons = 1;
};

extern ResetSystemSettings resetSystemSettings;
extern ArrangeSettings arrangeSettings;
extern TransferSettings transferSettings;
extern DeformSettings deformSettings;
extern SubdivideSettings subdivideSettings;
extern MirrorSettings mirrorSettings;
extern CrumpleSettings crumpleSettings;
extern WrapSettings wrapSettings;
extern RandomiseSettings randomiseSettings;
extern CentreSettings centreSettings;
extern DuplicateSettings duplicateSettings;
extern ConvertSettings convertSettings;
extern OptimiseSettings optimiseSettings;

// Every record back to its defaults; start-up runs it before the main window opens.
void FillModellingDefaults();

}  // namespace vorlan
