#pragma once
// Oblique projection (military, frog, bird and gentleman views): parallel rays
// sheared away from the viewing axis. Depths measure along the sheared ray.
#include "render/camera/camera_projection.h"

namespace vorlan {

class ObliqueProjection : public CameraProjection {
 public:
  void Setup(ProjectionSetup setup);

  void RasterizeLine(RenderContext* context, Thread* breakThread, RenderObject* objects, int32_t objectCount,
                     RenderObject** elements, int32_t layerStride, int32_t line, float* depths,
                     int32_t* elementIndices, int32_t layers, int32_t firstLine, int32_t lastLine) override;
  int32_t IsBoxVisible(float cx, float cy, float cz, float hx, float hy, float hz) override;
  Vector& CameraToScreen(Vector& out, float x, float y, float z) override;
  Vector& ScreenToCamera(Vector& out, float x, float y, float depth) override;
  void ScreenToRay(int32_t x, int32_t y, Ray* ray, float* length) override;
  int32_t IsPanoramic() override { return 0; }
  int32_t HasScreenMapping() override { return 1; }
  CameraProjection* Clone() override;
  void PixelFootprint(int32_t x, const Vector& point, const Vector& normal, Ray* ray) override;
  void SetLine(int32_t line) override;

  Vector shear;
  // Unit ray direction in camera space, and the unit normal of the scan planes.
  Vector rayDirection;
  Vector scanNormal;
  DVector worldRayDirection;
  float lineY = 0.0f;
  LineStarts lines;
};

}  // namespace vorlan
