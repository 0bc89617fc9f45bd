/*
 * Converts between camera space, picture samples and world rays for a view whose rays meet in one
 * centre. Setup supplies the scale, position and axes that the other methods read, so it comes
 * first. ScreenToRay works from its own x and y, while PixelFootprint relies on the directions
 * SetLine stored and on an origin already present in the ray.
 */
#include "render/camera/central_projection.h"

#include <cmath>

#include "materials/shading/shading_record.h"

namespace vorlan {
namespace {

// Sample scale per unit of focal value and picture width: 50 spans the width.
constexpr float kFocalScale = 0.02f;

}  // namespace

void PerspectiveProjection::Setup(ProjectionSetup setup) {
  SetupPlanar(setup, kFocalScale);
  position.Set(camera.offset.x, camera.offset.y, camera.offset.z);
  axisX.Set(camera.v1.x, camera.v1.y, camera.v1.z);
  axisY.Set(camera.v2.x, camera.v2.y, camera.v2.z);
  axisZ.Set(camera.v3.x, camera.v3.y, camera.v3.z);
}

int32_t PerspectiveProjection::IsBoxVisible(float bx, float by, float bz, float hx, float hy, float hz) {
  return BoxOverlapsRegion(bx, by, bz, hx, hy, hz, true);
}

Vector& PerspectiveProjection::CameraToScreen(Vector& out, float x, float y, float z) {
  out = Vector(ScreenColumn(x, z), ScreenLine(y, z), z);
  return out;
}

Vector& PerspectiveProjection::ScreenToCamera(Vector& out, float x, float y, float depth) {
  // Equals ScreenDivisor for depths of zero or more. Behind the plane that divisor stays at 0.05
  // while t goes on shrinking, so such points do not survive a round trip.
  const float t = depth + kEyeDistance;
  out = Vector(float(t * U(x)), float(t * V(y)), depth);
  return out;
}

DVector PerspectiveProjection::Direction(double u, double v) const {
  DVector d;
  d.Set(u * axisX.x + v * axisY.x + axisZ.x, u * axisX.y + v * axisY.y + axisZ.y,
        u * axisX.z + v * axisY.z + axisZ.z);
  return d;
}

void PerspectiveProjection::ScreenToRay(int32_t x, int32_t y, Ray* ray, float* length) {
  const double u = U(x), v = V(y);
  double l = 0.0;
  ray->direction = NormalizedDVector(Direction(u, v), &l);
  // Where the ray from the centre behind the plane crosses the camera plane.
  const double e = kEyeDistance;
  ray->origin.Set(position.x + e * (u * axisX.x + v * axisY.x), position.y + e * (u * axisX.y + v * axisY.y),
                  position.z + e * (u * axisX.z + v * axisY.z));
  if (length) *length = float(l);
}

CameraProjection* PerspectiveProjection::Clone() { return new (kProjectionCloneTag) PerspectiveProjection(*this); }

void PerspectiveProjection::SetLine(int32_t line) {
  sampleLine = line;
  const double v = V(line);
  const double r = std::sqrt(1.0 + v * v);
  // The plane holds the points with y = v (z + 0.05), divided by r for a unit normal. With v =
  // 0.75, r is 1.25, the normal (0, 0.8, -0.6) and lineOffset 0.8 x 0.0375 = 0.03; the point y =
  // 0.75, z = 0.95 gives 0.6 - 0.57 = 0.03 too.
  nx = 0.0f;
  ny = float(1.0 / r);
  nz = float(-v / r);
  lineV = float(v);
  lineW = float(kEyeDistance * v);
  lineOffset = ny * lineW;
  lineStart = Direction(U(0.0), v);
  nextLineStart = Direction(U(0.0), V(double(line) + oversampling));
  const double k = sx != 0.0f ? 1.0 / sx : 0.0;
  columnStep.Set(axisX.x * k, axisX.y * k, axisX.z * k);
}

void PerspectiveProjection::PixelFootprint(int32_t x, const Vector& point, const Vector& normal, Ray* ray) {
  const double g = oversampling;
  // Neighbours to the right, below and below right, one pixel apart. Directions are linear in the
  // column only before normalisation, so the stepping has to come first.
  const DVector raw[3] = {AlongColumn(lineStart, columnStep, x + g), AlongColumn(nextLineStart, columnStep, x),
                          AlongColumn(nextLineStart, columnStep, x + g)};
  DVector directions[3], points[3];
  for (int32_t i = 0; i < 3; ++i) {
    directions[i] = NormalizedDVector(raw[i], nullptr);
    points[i] = RayPlanePoint(ray->origin, directions[i], point, normal);
  }
  StoreFootprint(directions, points, ray);
}

}  // namespace vorlan
