#pragma once
// One light of the scene prepared for a shaded pass of a pane, in camera space.
#include "platform/math/vector.h"

namespace vorlan {

class LightData;
class SceneObject;

struct ViewLight {
  SceneObject* object = nullptr;
  LightData* data = nullptr;
  // A parallel light's radius squared (its cylinder); else -cos of half the cone angle.
  float limit = 0.0f;
  // The light's third axis, unnormalised: it carries the object's scale.
  Vector direction;
  Vector position;
  // Colour times strength.
  Vector colour;
};

}  // namespace vorlan
