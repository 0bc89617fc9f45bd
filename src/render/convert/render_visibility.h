#pragma once
#include <cstdint>

namespace vorlan {

class SceneObject;

// 0 when the nearest display tag, on the object or up its ancestors, hides it
// in renders; 1 otherwise.
int32_t IsRenderVisible(SceneObject* object);

}  // namespace vorlan
