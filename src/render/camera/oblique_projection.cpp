/*
 * Projects along parallel rays that are tilted against the viewing axis by a shear in x and y.
 * Setup derives the ray direction in camera and world space, and the other methods slide points
 * along it to or from the plane z = 0. PixelFootprint uses the line starts left by SetLine, so
 * that call has to come first.
 */
#include "render/camera/oblique_projection.h"

#include "materials/shading/shading_record.h"

namespace vorlan {
namespace {

// Sample scale per unit of focal value and picture width, as for the parallel class.
constexpr float kFocalScale = 1.0f / 1024.0f;

}  // namespace

void ObliqueProjection::Setup(ProjectionSetup setup) {
  SetupPlanar(setup, kFocalScale);
  shear = Vector(setup.shear.x, setup.shear.y, 0.0f);
  Vector::Normalized(rayDirection, Vector(-shear.x, -shear.y, 1.0f));
  Vector across;
  // Perpendicular to both the ray and camera x, so one plane holds the rays of a whole sample
  // line. The ray's z is above zero for a finite shear, which keeps this product from vanishing.
  VectorCross(across, rayDirection, Vector(1.0f, 0.0f, 0.0f));
  Vector::Normalized(scanNormal, across);
  Vector world;
  CameraToWorldDir(world, rayDirection.x, rayDirection.y, rayDirection.z);
  worldRayDirection.Set(world.x, world.y, world.z);
}

// No test against the camera plane: the sheared rays reach behind it.
int32_t ObliqueProjection::IsBoxVisible(float bx, float by, float bz, float hx, float hy, float hz) {
  return BoxOverlapsRegion(bx, by, bz, hx, hy, hz, false);
}

Vector& ObliqueProjection::CameraToScreen(Vector& out, float x, float y, float z) {
  const float depth = rayDirection.z != 0.0f ? z / rayDirection.z : 0.0f;
  // Slides the point along its ray to z = 0. With shear (0.75, 0) the ray is (-0.6, 0, 0.8): the
  // point x = 1, z = 4 lands at x = 4 with depth 4 / 0.8 = 5, and ScreenToCamera takes it back
  // through z = 0.8 x 5 = 4 and x = 4 - 3 = 1.
  out = Vector((x + shear.x * z) * sx + cx, (y + shear.y * z) * sy + cy, depth);
  return out;
}

Vector& ObliqueProjection::ScreenToCamera(Vector& out, float x, float y, float depth) {
  const float z = rayDirection.z * depth;
  out = Vector(float(U(x)) - shear.x * z, float(V(y)) - shear.y * z, z);
  return out;
}

void ObliqueProjection::ScreenToRay(int32_t x, int32_t y, Ray* ray, float* length) {
  ray->origin = CameraPointToWorld(U(x), V(y), 0.0);
  ray->direction = NormalizedDVector(worldRayDirection, nullptr);
  if (length) *length = 1.0f;
}

CameraProjection* ObliqueProjection::Clone() { return new (kProjectionCloneTag) ObliqueProjection(*this); }

void ObliqueProjection::SetLine(int32_t line) {
  sampleLine = line;
  lineY = float(V(line));
  MakeLineStarts(line, &lines);
}

void ObliqueProjection::PixelFootprint(int32_t x, const Vector& point, const Vector& normal, Ray* ray) {
  ParallelRayFootprint(lines, x, oversampling, NormalizedDVector(worldRayDirection, nullptr), point, normal, ray);
}

}  // namespace vorlan
