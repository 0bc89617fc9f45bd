#pragma once
// Which texture layer of an object colours a hit, and its texture coordinates,
// pixel footprint and bump tangents there; the displacement of mesh points.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

struct RenderContext;
struct RenderObject;
struct ShadingRecord;
struct TextureLayer;

// Render flag word bits of a layer's material read by the mapping.
enum : int32_t {
  SHADE_REFLECTION = 0x2,
  SHADE_TRANSPARENCY = 0x4,
  SHADE_GENLOCK = 0x8,
  SHADE_BUMP = 0x2000,
  SHADE_DISPLACEMENT = 0x4000,
  SHADE_FILTERED_ENVIRONMENT = 1 << 20,
  SHADE_TANGENTS = 1 << 21,
  SHADE_FOOTPRINTS = 1 << 25,
  SHADE_MIXABLE = 1 << 26,
  SHADE_VOLUMETRIC = 1 << 29,
  SHADE_FOG_INSIDE = 1 << 30,
};

// The layer's coordinates at the point into uvw; 1 when the layer covers it.
// pointIndex -1 is the hit itself; a point index takes that point's own UV pair.
// The context gives the frontal projection its sample and film frame.
int32_t ProjectTexture(const TextureLayer* layer, const RenderObject* object, int32_t element, const Vector& point,
                       const Vector& texturePoint, const Vector& textureNormal, Vector* uvw, int32_t pointIndex,
                       const RenderContext* context);
// As ProjectTexture for the record's hit, and the record's footprint from the
// incoming ray's neighbour points.
int32_t ProjectTextureFiltered(ShadingRecord* record, const TextureLayer* layer);
// UV of a point of a mesh with per-point UV coordinates; (0, 0) without.
void InterpolateUV(const RenderObject* object, int32_t element, const Vector& point, float* u, float* v);
// Chooses the record's layer; 1 when it moved the ray's neighbour points.
int32_t SelectTextureLayer(ShadingRecord* record, int32_t* cut, int32_t* useDefault, int32_t pointIndex,
                           int32_t requestMask, int32_t* flags, Vector* bumpSum);
// Bump tangents of the layer at the normal; cameraX is the camera's x axis.
void ComputeTangentFrame(const TextureLayer* layer, const Vector& normal, Vector* bumpDu, Vector* bumpDv,
                         const Vector& cameraX);
// A mesh point moved by its layer's displacement, or the point itself.
Vector DisplacePoint(RenderContext* context, RenderObject* object, const Vector& point, const Vector& direction,
                     const Vector& texturePoint, const Vector& normal, int32_t element, int32_t pointIndex);

}  // namespace vorlan
