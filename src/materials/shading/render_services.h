#pragma once
// What the materials and shaders call of the renderer, which lies above them: one
// table of entries that the render subsystem installs at start-up. Until an entry
// is installed it answers as for a record with lighting 0 (white diffuse light, no
// specular light, white light at any point) or, for the tessellation and the
// preview render, failure. Installed before any render starts and read by every
// worker without a lock.
#include <cstdint>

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
  void (*ComputeIllumination)(ShadingRecord* record, Vector* diffuse, Vector* specular,
                              float exponent) = nullptr;
  // The same for a point and normals of the caller's; the record gives the context.
  void (*ComputeIlluminationAt)(ShadingRecord* record, Vector* diffuse, Vector* specular,
                                float exponent, const Vector* point, const Vector* geometricNormal,
                                const Vector* shadingNormal, const Vector* rayDirection,
                                int32_t shadows) = nullptr;
  // The sum of the light colours arriving at the point, whatever the orientation.
  void (*ComputeLightAt)(ShadingRecord* record, Vector* color, const Vector* point,
                         int32_t shadows) = nullptr;
  // Turns the render object into a polygon mesh of a sphere; 0 on failure.
  int32_t (*TessellateSphere)(RenderObject* object, float x, float y, float z, float radius,
                              int32_t segments) = nullptr;
  // Renders the material preview scene into the bitmap, asking the thread for
  // stop requests; 1 ok, 0 failure (the bitmap keeps what it held).
  int32_t (*RenderPreviewDescription)(const PreviewSceneDescription* scene, Thread* thread,
                                      Bitmap* target) = nullptr;
};

// The installed table; no entry is ever null.
const RenderServices& GetRenderServices();
// Installs the entries that are not null; the others stay as they are.
void InstallRenderServices(const RenderServices& services);
// Every entry back to its default (tests, the end of the program).
void ResetRenderServices();

}  // namespace vorlan
