#pragma once
// What both VRML writers write of a material, held to what their readers
// keep of it, and the highlight colour the readers take from a file: a file
// read back writes the same numbers again.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class Material;
class StandardMaterial;

// What a reader keeps, and in how many decimals the writer writes.
struct VrmlMaterialLimits {
  float leastTransparency;  // at or below it: no transparency
  float leastShininess;     // at or below it: no highlight
  float lowestShininess;    // a highlight kept is at least this strong
  float highestShininess;   // and at most this
  float leastGlow;          // an emissive colour this long or shorter: none
  int32_t decimals;
};
inline constexpr VrmlMaterialLimits kVrml1MaterialLimits{0.05f, 0.1f, 0.1f, 0.9f, 0.01f, 3};
inline constexpr VrmlMaterialLimits kVrml2MaterialLimits{0.02f, 0.01f, 0.1f, 0.9f, 0.01f, 6};

struct VrmlMaterialValues {
  float ambient = 0.2f;  // grey
  Vector diffuse, specular, emissive;
  float shininess = 0.0f;
  float transparency = 0.0f;
};

// The fields of a Material node. The highlight's strength is the shininess
// (the readers make it the highlight's height) and its colour times that
// strength the specularColor. With textured set, a Color channel with a
// texture gives its own colour (the file's texture shows instead of it).
VrmlMaterialValues VrmlMaterialValuesOf(Material* material, const VrmlMaterialLimits& limits,
                                        bool textured);

// The HighlightColor channel of a highlight of the strength read: the
// file's specularColor over it (at most white).
void SetVrmlHighlightColor(StandardMaterial* material, const Vector& specular, float shininess);

}  // namespace vorlan
