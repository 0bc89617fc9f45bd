#pragma once
// Parallel projection: every ray runs along the viewing axis from its sample's
// point on the camera plane. The axis views use it without the clip flag, so
// geometry behind the camera position still shows.
#include "render/camera/camera_projection.h"

namespace vorlan {

class ParallelProjection : public CameraProjection {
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

  float lineV = 0.0f;
  DVector viewAxis;
  LineStarts lines;
};

}  // namespace vorlan
