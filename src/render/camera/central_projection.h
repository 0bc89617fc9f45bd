#pragma once
// Central projection: rays start on the camera plane and leave a centre 0.05
// behind it, so a sample's depth is its camera z.
#include "render/camera/camera_projection.h"

namespace vorlan {

class PerspectiveProjection : public CameraProjection {
 public:
  // Distance of the projection centre behind the camera plane.
  static constexpr float kEyeDistance = 0.05f;

  void Setup(ProjectionSetup setup);

  void RasterizeLine(RenderContext* context, Thread* breakThread, RenderObject* objects, int32_t objectCount,
                     RenderObject** elements, int32_t layerStride, int32_t line, float* depths,
                     int32_t* elementIndices, int32_t layers, int32_t firstLine, int32_t lastLine) override;
  int32_t IsBoxVisible(float cx, float cy, float cz, float hx, float hy, float hz) override;
  Vector& CameraToScreen(Vector& out, float x, float y, float z) override;
  // CameraToScreen's divisor, sample x and sample y, inline for the scan-line
  // pass and the mesh preparation: points on or behind the camera plane keep
  // the smallest divisor.
  static float ScreenDivisor(float z) { return z > 0.0f ? z + kEyeDistance : kEyeDistance; }
  float ScreenColumn(float x, float z) const { return x / ScreenDivisor(z) * sx + cx; }
  float ScreenLine(float y, float z) const { return y / ScreenDivisor(z) * sy + cy; }
  Vector& ScreenToCamera(Vector& out, float x, float y, float depth) override;
  void ScreenToRay(int32_t x, int32_t y, Ray* ray, float* length) override;
  int32_t IsPanoramic() override { return 0; }
  int32_t HasScreenMapping() override { return 1; }
  CameraProjection* Clone() override;
  void PixelFootprint(int32_t x, const Vector& point, const Vector& normal, Ray* ray) override;
  void SetLine(int32_t line) override;

  // The plane of the current sample line in camera space: unit normal, offset,
  // the line's v and 0.05 v.
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;
  float lineOffset = 0.0f;
  float lineV = 0.0f;
  float lineW = 0.0f;
  DVector position, axisX, axisY, axisZ;
  // World directions (not normalised) of column 0 of the current line and of
  // the line G below, and the step per column.
  DVector lineStart, nextLineStart, columnStep;

 private:
  DVector Direction(double u, double v) const;
};

}  // namespace vorlan
