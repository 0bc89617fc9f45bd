#pragma once
#include <cstdint>

namespace vorlan {

class DisplayInfo;
class SceneObject;

// 0 when the nearest display tag, on the object or up its ancestors, hides it
// in renders; 1 otherwise.
int32_t IsRenderVisible(SceneObject* object);

// The record of the object's own display tag, else the inherited one. Read from
// the object, not its cache: a cache may lack the tag.
DisplayInfo DisplayInForce(const SceneObject* object, const DisplayInfo& inherited);

}  // namespace vorlan
