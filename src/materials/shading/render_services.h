#pragma once
// What the materials and shaders call of the renderer, which lies above them: a
// set of hooks that the render subsystem sets at start-up. Until one is set it
// answers as for a record with lighting 0 (white diffuse light, no specular
// light, white light at any point) or, for the tessellation and the preview
// render, failure. Set before any render starts and read by every worker
// without a lock.
#include <cstdint>

#include "platform/os/hook.h"

namespace vorlan {

class Bitmap;
class Thread;
struct PreviewSceneDescription;
struct RenderObject;
struct ShadingRecord;
struct Vector;

struct RenderServices {
  // Diffuse and specular light at the record's point for its bump_n; an exponent
  // at or below 0 leaves the specular part (0, 0, 0).
  Hook<void (*)(ShadingRecord* record, Vector* diffuse, Vector* specular, float exponent)> ComputeIllumination;
  // The same for a point and normals of the caller's; the record gives the context.
  Hook<void (*)(ShadingRecord* record, Vector* diffuse, Vector* specular, float exponent, const Vector* point,
                const Vector* geometricNormal, const Vector* shadingNormal, const Vector* rayDirection,
                int32_t shadows)>
      ComputeIlluminationAt;
  // The sum of the light colours arriving at the point, whatever the orientation.
  Hook<void (*)(ShadingRecord* record, Vector* color, const Vector* point, int32_t shadows)> ComputeLightAt;
  // Turns the render object into a polygon mesh of a sphere; 0 on failure.
  Hook<int32_t (*)(RenderObject* object, float x, float y, float z, float radius, int32_t segments)>
      TessellateSphere;
  // Renders the material preview scene into the bitmap, asking the thread for
  // stop requests; 1 ok, 0 failure (the bitmap keeps what it held).
  Hook<int32_t (*)(const PreviewSceneDescription* scene, Thread* thread, Bitmap* target)> RenderPreviewDescription;
};

// The one set; each hook answers its default until the render library sets it.
RenderServices& GetRenderServices();
// Every hook back to its default (tests).
void ResetRenderServices();

}  // namespace vorlan
