#pragma once
// The built-in tag types' ids, named once for every library: the scene registers
// and reads them, the geometry and object libraries build them, the filters and
// the script interface name them.
#include <cstdint>

namespace vorlan {

enum : int32_t {
  TAG_POINT = 5600,
  // The 16-bit index forms only old files hold; the loader widens them.
  TAG_TRIANGLE16 = 5601,
  TAG_QUADRANGLE16 = 5602,
  TAG_EDGE16 = 5603,
  TAG_SPLINE_COEFFICIENT = 5607,
  TAG_ANCHOR = 5608,
  TAG_SMOOTHING = 5612,
  TAG_DISPLAY = 5613,
  TAG_KINEMATIC = 5614,
  TAG_TEXTURE = 5616,
  TAG_TANGENT = 5617,
  TAG_UV = 5618,
  TAG_PROTECTION = 5629,
  TAG_MOTIONBLUR = 5636,
  TAG_SHADOW = 5637,
  TAG_UVW = 5638,
  TAG_SPLINE_LENGTH = 5639,
  TAG_5640 = 5640,
  TAG_SURFACE_INDEX = 5642,
  TAG_POINT_SELECTION = 5644,
  TAG_SPLINE_ACTIVE_ELEMENT = 5645,
  TAG_ACTIVE_ELEMENT = 5646,
  TAG_URL = 5647,
  TAG_ACTIVATION = 5651,
  TAG_TRIANGLE = 5653,
  TAG_QUADRANGLE = 5654,
  TAG_EDGE = 5655,
};

inline constexpr int32_t TAG_PARTICLE = 5630;

}  // namespace vorlan
