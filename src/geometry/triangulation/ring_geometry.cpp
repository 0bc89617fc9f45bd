#include "geometry/triangulation/ring_geometry.h"

#include <cmath>

namespace vorlan {
namespace {

// Slack of the triangle test: a point on the shared diagonal must not fall
// between the two triangles through rounding.
constexpr float kQuadSlack = 1.0001f;
// Lines closer to parallel than this have no useful intersection.
constexpr float kParallel = 0.001f;

// Barycentric test in the frame (origin, axes u and v). A triangle without area
// holds no point.
int32_t PointInTriangle(const Vector& origin, const Vector& corner1, const Vector& corner2,
                        const Vector& point) {
  const float ux = corner1.x - origin.x, uy = corner1.y - origin.y;
  const float vx = corner2.x - origin.x, vy = corner2.y - origin.y;
  const float det = ux * vy - uy * vx;
  if (det == 0.0f || !std::isfinite(det)) return 0;
  const float dx = point.x - origin.x, dy = point.y - origin.y;
  const float s = (dx * vy - dy * vx) / det;
  const float t = (ux * dy - uy * dx) / det;
  return s >= 0.0f && t >= 0.0f && s + t <= kQuadSlack;
}

}  // namespace

Vector RingOrientation(const Vector* points, int32_t count) {
  float area = 0.0f;
  for (int32_t i = 1; i + 1 < count; ++i) {
    const float ax = points[i].x - points[0].x, ay = points[i].y - points[0].y;
    const float bx = points[i + 1].x - points[0].x, by = points[i + 1].y - points[0].y;
    area += ax * by - ay * bx;
  }
  return Vector(0.0f, 0.0f, area > 0.0f ? 1.0f : -1.0f);
}

Vector NearestPointOnSegment(const Vector& start, const Vector& direction, const Vector& point) {
  const float lengthSq =
      direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
  if (!(std::sqrt(lengthSq) >= 0.001f)) return start;
  const float t = (direction.x * (point.x - start.x) + direction.y * (point.y - start.y) +
                   direction.z * (point.z - start.z)) /
                  lengthSq;
  if (t < 0.0f) return start;
  if (t > 1.0f) return Vector(start.x + direction.x, start.y + direction.y, start.z + direction.z);
  if (!(t >= 0.0f)) return start;  // NaN
  return Vector(start.x + t * direction.x, start.y + t * direction.y, start.z + t * direction.z);
}

int32_t IntersectLines2D(const Vector& a, const Vector& da, const Vector& b, const Vector& db,
                         float* ta, float* tb) {
  // Products in double: displacements over huge distances overflow a float.
  const double l = double(db.y) * da.x - double(db.x) * da.y;
  if (!(std::fabs(l) > double(kParallel))) return 0;
  const double ex = double(a.x) - b.x, ey = double(a.y) - b.y;
  *ta = float((double(db.x) * ey - double(db.y) * ex) / l);
  *tb = float((double(da.x) * ey - double(da.y) * ex) / l);
  return 1;
}

int32_t PointInQuad(const Vector& q0, const Vector& q1, const Vector& q2, const Vector& q3,
                    const Vector& point) {
  return PointInTriangle(q0, q1, q3, point) || PointInTriangle(q3, q1, q2, point);
}

float ClampedAcos(float c) {
  if (c >= 1.0f) return 0.0f;
  if (c <= -1.0f) return 3.1415927f;
  return std::acos(c);
}

}  // namespace vorlan
