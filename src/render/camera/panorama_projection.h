#pragma once
// Cylindrical panorama around the world's vertical axis at the camera position:
// columns are angles, lines heights on a cylinder of radius 0.05. Its camera
// space is world space, and no point maps back onto the picture.
#include "render/camera/camera_projection.h"

namespace vorlan {

class PanoramaProjection : public CameraProjection {
 public:
  // Angles in radians; the focal value is not used.
  void Setup(float x, float y, float z, float focal, int32_t width, int32_t height, float startAngle,
             float endAngle, float halfAngle);

  void RasterizeLine(RenderContext* context, Thread* breakThread, RenderObject* objects, int32_t objectCount,
                     RenderObject** elements, int32_t layerStride, int32_t line, float* depths,
                     int32_t* elementIndices, int32_t layers, int32_t firstLine, int32_t lastLine) override;
  int32_t IsBoxVisible(float, float, float, float, float, float) override { return 1; }
  Vector& WorldToCamera(Vector& out, float x, float y, float z) override;
  Vector& CameraToWorld(Vector& out, float x, float y, float z) override;
  Vector& CameraToScreen(Vector& out, float x, float y, float z) override;
  Vector& ScreenToCamera(Vector& out, float x, float y, float depth) override;
  Vector& WorldToScreen(Vector& out, float x, float y, float z) override;
  Vector& ScreenToWorld(Vector& out, float x, float y, float depth) override;
  Vector& CameraToWorldDir(Vector& out, float x, float y, float z) override;
  Vector& WorldToCameraDir(Vector& out, float x, float y, float z) override;
  // The ray of column x on the current line (SetLine); y is not used.
  void ScreenToRay(int32_t x, int32_t y, Ray* ray, float* length) override;
  int32_t IsPanoramic() override { return 1; }
  int32_t HasScreenMapping() override { return 0; }
  CameraProjection* Clone() override;
  void PixelFootprint(int32_t x, const Vector& point, const Vector& normal, Ray* ray) override;
  void SetLine(int32_t line) override;

  Vector position;
  int32_t width = 0;
  float startAngle = 0.0f;
  float angleStep = 0.0f;
  // 0.05 v of the current and the next line, and their ray origins.
  float lineW = 0.0f, nextLineW = 0.0f;
  DVector lineOrigin, nextLineOrigin;

 private:
  DVector Direction(int32_t column, float w) const;
};

}  // namespace vorlan
