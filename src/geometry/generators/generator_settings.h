#pragma once
// The run-wide parameter records of the six generator commands. Each starts with
// the new object's name and the cap and rounding block; the sheets edit them in
// place, so a value entered once is the next run's default. Never saved.
#include <cstdint>

#include "geometry/polygon/command_defaults.h"
#include "platform/math/vector.h"

namespace vorlan {

enum : int32_t { CONTOUR_BLOW_OUT = 0, CONTOUR_CONSTRAIN = 1 };
enum : int32_t {
  ROUND_LINEAR = 0,
  ROUND_CONVEX = 1,
  ROUND_CONCAVE = 2,
  ROUND_HALF_CIRCLE = 3,
  ROUND_ONE_STEP = 4,
  ROUND_TWO_STEPS = 5,
  ROUND_ENGRAVED = 6,
};

struct CapsSettings {
  CapsSettings();

  int32_t closeStart;
  int32_t closeEnd;
  int32_t roundStart;
  int32_t roundEnd;
  int32_t hullInwards;
  int32_t holeInwards;
  int32_t stepsStart;
  int32_t stepsEnd;
  int32_t contour;
  int32_t form;
  float radiusStart;
  float radiusEnd;
};

struct GeneratorSettings : CommandDefaults {
  CapsSettings caps;
};

struct ExtrudeSettings : GeneratorSettings {
  int32_t steps;
  Vector path;
};

struct LatheSettings : GeneratorSettings {
  int32_t subdivisions;
  float movement;
  float rotation;  // radians
  float scaling;
};

struct LoftSettings : GeneratorSettings {
  int32_t subdivisions;
  int32_t interpolation;  // SPL_LINEAR .. SPL_HERMITE
};

struct SkinSettings : GeneratorSettings {};

struct PathSettings : GeneratorSettings {
  float scaling;
  float rotation;  // radians
  int32_t parallelMovement;
  char pathName[kCommandNameLength];
  char scalingPathName[kCommandNameLength];
};

struct PipeSettings : GeneratorSettings {
  int32_t subdivisions;
  float endScaling;
  float radius;
};

extern ExtrudeSettings extrudeSettings;
extern LatheSettings latheSettings;
extern LoftSettings loftSettings;
extern SkinSettings skinSettings;
extern PathSettings pathSettings;
extern PipeSettings pipeSettings;

// Start values and names of the six records.
void FillGeneratorDefaults();

}  // namespace vorlan
