#pragma once
// The two records that carry a ray and its hit between the renderer and the
// materials and shaders, which lie below it: the renderer fills them, the
// materials' shading operations and the shaders read and write them. Plain data in
// a fixed field order; the renderer's own types appear only as pointers.
//
// What a material's Shade may rely on: every input field is filled; color,
// transparency, reflection and gen_range are (0, 0, 0) or what earlier steps put
// there; the transmitted ray (when the material can let light through) starts at
// the hit point with the incoming direction and medium index; the reflected ray
// (when the material reflects) starts at the hit point with the mirror direction.
// Shading runs on every render worker at once: it writes only the record and the
// rays the record points to, and keeps no state of its own in the material.
#include <cstdint>

#include "platform/math/dvector.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace vorlan {

struct RenderContext;
struct RenderObject;
struct TextureLayer;

struct Ray {
  DVector origin;     // world space
  DVector direction;  // unit length
  // Refraction index of the medium the ray travels in: 1.0 for camera rays.
  float mediumIndex = 1.0f;
  // Where the rays of the three neighbouring samples meet the surface last hit,
  // and their directions; kept only while pixel footprints are needed.
  Vector neighbourPoints[3];
  Vector neighbourDirections[3];
  // Colour weight the ray carries; a shadow ray's transmittance.
  Vector colorWeights{1.0f, 1.0f, 1.0f};
};

// The matrices of the texture layer chosen for a hit; each an offset and three axes.
struct ObjectMatrices {
  Matrix localToGlobal;
  Matrix globalToLocal;
};

struct ShadingRecord {
  int32_t surface = 0;  // 1 for a record the renderer filled
  int32_t fps = 0;
  Vector ambient;   // ambient light at the hit
  float time = 0.0f;  // frame time in seconds, passed to every texture sample
  // Outputs: colour, light let through, light reflected, and the genlock key.
  Vector color;
  Vector transparency;
  Vector reflection;
  Vector gen_col;    // sampled colour minus the genlock colour
  Vector gen_range;  // tolerance per component
  Ray* transmittedRay = nullptr;  // null when the surface lets nothing through
  Ray* reflectedRay = nullptr;
  Vector point;  // hit point; a displacement moves it
  Ray* ray = nullptr;  // the incoming ray
  Vector normal;  // smoothed normal
  Vector bump_n;  // shading normal: starts as normal, bump mapping changes it
  Vector uvw;  // texture coordinates of the current layer: the channels sample here
  Vector footprint;  // half size of the pixel footprint in u, v, w (0: none)
  Vector displacementDirection;
  Vector texturePoint;   // hit point or its UVW coordinates, for projections and volume shaders
  Vector textureNormal;  // normal belonging to the texture point; passed to every sample
  float distance = 0.0f;  // from the ray's origin to the hit
  int32_t elementIndex = 0;
  TextureLayer* layer = nullptr;
  int32_t transparencyMode = 0;  // 0 none, 1 without refraction, 2 with refraction
  int32_t reflectionMode = 0;    // 0: reflection not allowed for this hit
  int32_t shadows = 0;
  int32_t lighting = 0;    // 0: the illumination answers white diffuse light
  int32_t footprints = 0;  // pixel footprints (ray differentials) are on
  float cos_incidence = 0.0f;  // geometric normal . -(ray direction)
  Vector bump_du;  // bump tangents
  Vector bump_dv;
  int32_t depth = 0;  // 1 for camera rays
  Vector neighbourNormals[3];
  RenderContext* context = nullptr;
  RenderObject* object = nullptr;
  // Start values of the material's sums: the contributions of mixed layers.
  Vector mixColor;
  Vector mixLuminance;
  Vector mixTransparency;
  Vector mixReflection;
  int32_t layerFlags = 0;  // wrap flags of every sample: bit 0 tile, bit 1 mirror
  // The chosen layer's matrices (Terrain and Fog shaders); null when none.
  const ObjectMatrices* objectMatrices = nullptr;
};

}  // namespace vorlan
