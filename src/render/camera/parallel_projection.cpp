/*
 * Projects along the viewing axis, so a point's place in the picture does not depend on its depth.
 * Setup keeps the axis in world space, and ScreenToRay pairs it with an origin on the camera
 * plane. SetLine must precede PixelFootprint, which takes its line starts from there.
 */
#include "render/camera/parallel_projection.h"

#include "materials/shading/shading_record.h"

namespace vorlan {
namespace {

// Sample scale per unit of focal value and picture width.
constexpr float kFocalScale = 1.0f / 1024.0f;

}  // namespace

void ParallelProjection::Setup(ProjectionSetup setup) {
  SetupPlanar(setup, kFocalScale);
  viewAxis.Set(camera.v3.x, camera.v3.y, camera.v3.z);
}

int32_t ParallelProjection::IsBoxVisible(float bx, float by, float bz, float hx, float hy, float hz) {
  // The last argument asks for the test against the camera plane; without the clip flag, boxes
  // behind it still count as visible.
  return BoxOverlapsRegion(bx, by, bz, hx, hy, hz, clipFlag != 0);
}

Vector& ParallelProjection::CameraToScreen(Vector& out, float x, float y, float z) {
  out = Vector(x * sx + cx, y * sy + cy, z);
  return out;
}

Vector& ParallelProjection::ScreenToCamera(Vector& out, float x, float y, float depth) {
  out = Vector(float(U(x)), float(V(y)), depth);
  return out;
}

void ParallelProjection::ScreenToRay(int32_t x, int32_t y, Ray* ray, float* length) {
  ray->origin = CameraPointToWorld(U(x), V(y), 0.0);
  ray->direction = NormalizedDVector(viewAxis, nullptr);
  // One unit of depth is one unit along the ray, hence the length of 1 below.
  if (length) *length = 1.0f;
}

CameraProjection* ParallelProjection::Clone() { return new (kProjectionCloneTag) ParallelProjection(*this); }

void ParallelProjection::SetLine(int32_t line) {
  sampleLine = line;
  lineV = float(V(line));
  MakeLineStarts(line, &lines);
}

void ParallelProjection::PixelFootprint(int32_t x, const Vector& point, const Vector& normal, Ray* ray) {
  ParallelRayFootprint(lines, x, oversampling, NormalizedDVector(viewAxis, nullptr), point, normal, ray);
}

}  // namespace vorlan
