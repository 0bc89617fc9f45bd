#pragma once
// The built-in track types' ids, named once for every library: the scene
// registers and reads them and builds its own few, the animation and object
// libraries build the others, the filters and the script interface name them.
// A type's sequence is its id + 100, its key its id + 200.
#include <cstdint>

namespace vorlan {

enum : int32_t {
  TRACK_VISIBILITY = 5201,
  TRACK_POSITION = 5202,
  TRACK_SCALE = 5203,
  TRACK_DIRECTION = 5204,
  TRACK_SPLINE = 5205,
  TRACK_TANGENTIAL_SPLINE = 5206,
  TRACK_KINEMATIC = 5207,
  TRACK_ALIGN_TO_PATH = 5208,
  TRACK_ALIGN_TO_OBJECT = 5209,
  TRACK_TEXTURE = 5210,
  TRACK_CAMERA = 5211,
  TRACK_ENVIROMENT = 5212,
  TRACK_LIGHT = 5213,
  TRACK_MORPH = 5214,
  TRACK_EXPLOSION = 5215,
  TRACK_WIND = 5216,
  TRACK_PULSATE = 5217,
  TRACK_VIBRATE = 5218,
  TRACK_MELT = 5219,
  TRACK_TAPER = 5220,
  TRACK_TWIST = 5221,
  TRACK_BEND = 5222,
  TRACK_SHATTER = 5223,
  TRACK_BOOLE = 5224,
  TRACK_FORMULA = 5225,
  TRACK_PLUGIN = 5227,
};

}  // namespace vorlan
