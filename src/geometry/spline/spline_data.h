#pragma once
// The parameter record of a spline object: curve type, closing, and how the curve
// is cut into intermediate points. Copied whole by value.
#include <cstdint>

#include "scene/object_type_ids.h"

namespace vorlan {

class DataStream;

// Curve types.
enum : int32_t {
  SPL_LINEAR = 0,
  SPL_CUBIC = 1,
  SPL_AKIMA = 2,
  SPL_BSPLINE = 3,
  SPL_HERMITE = 4,
};

// Intermediate-point modes.
enum : int32_t {
  INT_NONE = 0,
  INT_NATURAL = 1,
  INT_UNIFORM = 2,
  INT_ADAPTIVE = 3,
};

inline constexpr int32_t kSplineNameLength = 32;

// The float nearest to 5 degrees in radians (0x3DB2B8C2). Every default spline
// angle takes this one value, so records made in different places compare equal.
inline constexpr float kDefaultSplineAngle = 0.0872664600610733f;

struct SplineData {
  // The defaults; the name comes from the string table.
  SplineData();

  // Nothing for a negative level; 1.
  int32_t Read(DataStream* stream, int32_t level);
  void Write(DataStream* stream) const;

  char name[kSplineNameLength] = {};
  int32_t type = SPL_LINEAR;
  int32_t closed = 0;
  int32_t inter = INT_ADAPTIVE;
  int32_t number = 20;
  float angle = kDefaultSplineAngle;
};

static_assert(sizeof(SplineData) == 52, "the record the spline dialog edits");

}  // namespace vorlan
