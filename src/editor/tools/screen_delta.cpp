#include "editor/tools/screen_delta.h"

#include <algorithm>
#include <cmath>

#include "objects/camera_object.h"
#include "objects/view_projection.h"
#include "scene/settings/display_settings.h"

namespace vorlan {

namespace {

// The camera's depth of the reference never comes nearer than this many grid
// spacings, so drags stay usable with the origin close to or behind the camera.
constexpr float kMinDepthSpacings = 5.0f;
constexpr float kAtDepthFactor = 0.5f;
// A depth component below this is no depth step.
constexpr float kDepthThreshold = 0.001f;

// The world point under (x, y) at depth z minus the one under (0, 0) at depth base.
Vector Difference(const ViewProjection* pane, const Vector& delta, float base) {
  Vector a, b, out;
  pane->ScreenToWorld(&a, delta.x, delta.y, delta.z);
  pane->ScreenToWorld(&b, 0.0f, 0.0f, base);
  return VectorSub(out, a, b);
}

}  // namespace

Vector& ScreenDeltaToWorldAtDepth(Vector& out, const Vector& delta, const GridSettings* grid,
                                  const ViewProjection* pane) {
  const GridSettings defaults;
  if (!grid) grid = &defaults;
  Matrix toCamera;
  pane->GetWorldToCameraMatrix(&toCamera);
  const float depth = std::max(toCamera.offset.z, kMinDepthSpacings * grid->gridSpacing);
  const Vector d = Difference(pane, Vector(delta.x, delta.y, depth), depth);
  return VectorMulReal(out, d, kAtDepthFactor);
}

Vector& ScreenDeltaToWorld(Vector& out, const Vector& delta, const GridSettings* grid, const ViewProjection* pane) {
  if (pane->GetViewType() != PROJECTION_CENTRAL) {
    out = Difference(pane, delta, 0.0f);
    return out;
  }
  if (std::abs(delta.z) > kDepthThreshold) {
    Vector step;
    ScreenDeltaToWorldAtDepth(step, Vector(delta.z, 0.0f, 0.0f), grid, pane);
    Matrix camera;
    pane->GetCameraMatrix(&camera);
    const float length = Vector::Length(step);
    return VectorMulReal(out, camera.v3, delta.z < 0.0f ? -length : length);
  }
  return ScreenDeltaToWorldAtDepth(out, Vector(delta.x, delta.y, 0.0f), grid, pane);
}

Vector& ScaleDeltaToFactors(Vector& out, const Vector& delta) {
  auto factor = [](float c) {
    c = std::clamp(c, -0.999f, 0.999f);
    const float f = c > 0.0f ? 1.0f / (1.0f - c) : c + 1.0f;
    return std::clamp(f, 0.001f, 200.0f);
  };
  out = Vector(factor(delta.x), factor(delta.y), factor(delta.z));
  return out;
}

}  // namespace vorlan
