/*
 * Produces the rays of a picture wrapped around a vertical axis, where the column sets the angle
 * and the line sets the slope. Setup fixes the angle per column and the vertical scale, then
 * SetLine stores the heights and origins for one line. ScreenToRay and PixelFootprint read that
 * stored state, so SetLine must run before them for each new line. The space conversions hand
 * their input back or report a fixed point outside the picture.
 */
#include "render/camera/panorama_projection.h"

#include <cmath>

#include "materials/shading/shading_record.h"

namespace vorlan {
namespace {

constexpr float kRadius = 0.05f;
// Vertical half angles of 10 and 80 degrees.
constexpr float kMinHalfAngle = 0.17453292f;
// The two limits keep tan(half) between about 0.18 and 5.7, so the division for sy stays finite.
constexpr float kMaxHalfAngle = 1.3962634f;

Vector& Same(Vector& out, float x, float y, float z) {
  out = Vector(x, y, z);
  return out;
}

// Columns and lines count from 0, so -1 cannot be mistaken for a sample of the picture.
Vector& Nowhere(Vector& out) {
  out = Vector(-1.0f, -1.0f, -1.0f);
  return out;
}

}  // namespace

void PanoramaProjection::Setup(float x, float y, float z, float, int32_t w, int32_t h, float start, float end,
                               float halfAngle) {
  // Written so that a value that is not a number takes the lower limit.
  const float half = !(halfAngle >= kMinHalfAngle) ? kMinHalfAngle : (halfAngle > kMaxHalfAngle ? kMaxHalfAngle : halfAngle);
  position = Vector(x, y, z);
  width = w;
  cy = float(h) * 0.5f;
  // Negative, so that heights fall as line numbers grow: h = 200 and a half angle of 45 degrees
  // give sy = -100.
  sy = -(float(h) * 0.5f) / std::tan(half);
  sx = -sy;
  firstColumn = 0;
  firstLine = 0;
  lastColumn = w - 1;
  lastLine = h - 1;
  startAngle = start;
  // Dividing by w rather than w - 1 leaves the last column one step short of end. A full circle
  // over 360 columns steps by 1 degree and stops at 359, so the seam column is not drawn twice.
  angleStep = w != 0 ? (end - start) / float(w) : 0.0f;
}

Vector& PanoramaProjection::WorldToCamera(Vector& out, float x, float y, float z) { return Same(out, x, y, z); }
Vector& PanoramaProjection::CameraToWorld(Vector& out, float x, float y, float z) { return Same(out, x, y, z); }
Vector& PanoramaProjection::CameraToScreen(Vector& out, float, float, float) { return Nowhere(out); }
Vector& PanoramaProjection::ScreenToCamera(Vector& out, float x, float y, float d) { return Same(out, x, y, d); }
Vector& PanoramaProjection::WorldToScreen(Vector& out, float, float, float) { return Nowhere(out); }
Vector& PanoramaProjection::ScreenToWorld(Vector& out, float x, float y, float d) { return Same(out, x, y, d); }
Vector& PanoramaProjection::CameraToWorldDir(Vector& out, float x, float y, float z) { return Same(out, x, y, z); }
Vector& PanoramaProjection::WorldToCameraDir(Vector& out, float x, float y, float z) { return Same(out, x, y, z); }

DVector PanoramaProjection::Direction(int32_t column, float w) const {
  const double a = double(startAngle) + double(column) * angleStep;
  DVector d;
  // Angle 0 looks along +x and a quarter turn along -z. The slope is w / kRadius, which is the
  // line's v again, since SetLine scaled v by the same radius.
  d.Set(kRadius * std::cos(a), w, -kRadius * std::sin(a));
  return NormalizedDVector(d, nullptr);
}

void PanoramaProjection::ScreenToRay(int32_t x, int32_t, Ray* ray, float* length) {
  ray->direction = Direction(x, lineW);
  ray->origin = lineOrigin;
  if (length) *length = 1.0f;
}

CameraProjection* PanoramaProjection::Clone() { return new (kProjectionCloneTag) PanoramaProjection(*this); }

void PanoramaProjection::SetLine(int32_t line) {
  sampleLine = line;
  lineW = float(kRadius * V(line));
  nextLineW = float(kRadius * V(double(line) + 1.0));
  // The origin lies on the vertical axis and depends on the line alone, so the columns of a line
  // share it.
  lineOrigin.Set(position.x, double(position.y) + lineW, position.z);
  nextLineOrigin.Set(position.x, double(position.y) + nextLineW, position.z);
}

// Neighbours one sample away: the panorama has no pixel grid of its own.
void PanoramaProjection::PixelFootprint(int32_t x, const Vector& point, const Vector& normal, Ray* ray) {
  // At the last column x + 1 equals width, which is merely a further angle here and indexes
  // nothing.
  const DVector directions[3] = {Direction(x + 1, lineW), Direction(x, nextLineW), Direction(x + 1, nextLineW)};
  DVector points[3];
  for (int32_t i = 0; i < 3; ++i) points[i] = RayPlanePoint(ray->origin, directions[i], point, normal);
  StoreFootprint(directions, points, ray);
}

}  // namespace vorlan
