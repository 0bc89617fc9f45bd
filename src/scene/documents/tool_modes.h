#pragma once
// The editor's tool modes, as the document keeps them; the editor's tools and
// the Structure Manager both switch on them.
#include <cstdint>

namespace vorlan {

enum : int32_t {
  TOOL_MODE_CAMERA = 0,
  TOOL_MODE_OBJECT = 1,
  TOOL_MODE_OBJECT_AXIS = 2,
  TOOL_MODE_TEXTURE = 3,
  TOOL_MODE_TEXTURE_AXIS = 4,
  TOOL_MODE_POINTS = 5,
  TOOL_MODE_EDGES = 6,
  TOOL_MODE_TRIANGLES = 7,
  TOOL_MODE_QUADRANGLES = 8,
  TOOL_MODE_MAGNET = 9,
  TOOL_MODE_ANIMATION_PATH = 10,
  TOOL_MODE_INVERSE_KINEMATICS = 11,
  TOOL_MODE_MODEL = 12,
  TOOL_MODE_HANDLE = 1000,
};

}  // namespace vorlan
