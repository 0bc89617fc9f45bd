/*
 * Carries points and directions between world and camera space through a matrix and its inverse,
 * and holds the setup, box test and footprint arithmetic that the planar projections share.
 * SetupPlanar has to run before the mappings, since it fills both matrices, the centre and the
 * scales; RasterizeLine then stores a line's buffers and hands over to the derived class's
 * SetLine. World to screen and back go through camera space in two steps, with the camera-screen
 * half left to the derived class. Footprints are worked out in doubles and narrowed to floats when
 * stored in the ray.
 */
#include "render/camera/camera_projection.h"

#include <algorithm>
#include <cmath>

#include "materials/shading/shading_record.h"
#include "platform/os/memory.h"

namespace vorlan {

// Being noexcept, a null answer makes the new expression skip the constructor and yield null, so
// callers have to test the pointer.
void* CameraProjection::operator new(size_t size, int32_t tag) noexcept {
  return MemAlloc(static_cast<int32_t>(size), tag);
}

void CameraProjection::operator delete(void* block) noexcept { MemFree(block); }

// Pairs with the tagged new: the language calls this form if a constructor throws after the memory
// was obtained.
void CameraProjection::operator delete(void* block, int32_t) noexcept { MemFree(block); }

// The scan-line state and the line's values; drawing the line's elements into
// the buffers follows them.
void CameraProjection::RasterizeLine(RenderContext*, Thread*, RenderObject*, int32_t, RenderObject** elements,
                                     int32_t stride, int32_t line, float* depths, int32_t* elementIndices,
                                     int32_t layers, int32_t, int32_t) {
  depthLine = depths;
  elementLine = elementIndices;
  layerCount = layers;
  layerStride = stride;
  elementTable = elements;
  elementIndex = 1;
  // Comes last, so a derived SetLine already finds this line's buffers and stride in place.
  SetLine(line);
}

Vector& CameraProjection::WorldToCamera(Vector& out, float x, float y, float z) {
  return Vector::MulMatrixTo(out, Vector(x, y, z), inverse);
}

Vector& CameraProjection::CameraToWorld(Vector& out, float x, float y, float z) {
  return Vector::MulMatrixTo(out, Vector(x, y, z), camera);
}

Vector& CameraProjection::WorldToScreen(Vector& out, float x, float y, float z) {
  WorldToCamera(out, x, y, z);
  // The coordinates go in by value, so out can be read as the camera point and then overwritten
  // with the sample.
  return CameraToScreen(out, out.x, out.y, out.z);
}

Vector& CameraProjection::ScreenToWorld(Vector& out, float x, float y, float depth) {
  ScreenToCamera(out, x, y, depth);
  return CameraToWorld(out, out.x, out.y, out.z);
}

Vector& CameraProjection::CameraToWorldDir(Vector& out, float x, float y, float z) {
  return Vector::MulMatrixDirection(out, Vector(x, y, z), camera);
}

Vector& CameraProjection::WorldToCameraDir(Vector& out, float x, float y, float z) {
  return Vector::MulMatrixDirection(out, Vector(x, y, z), inverse);
}

void CameraProjection::SetupPlanar(const ProjectionSetup& s, float k) {
  camera = s.camera;
  // The two matrices have to match; whoever changes camera later must remake inverse as well.
  MatrixInvert(inverse, camera);
  cx = float(s.width) * 0.5f - s.offsetX;
  cy = float(s.height) * 0.5f - s.offsetY;
  if (s.viewScales) {
    sx = s.viewScale.x;
    sy = s.viewScale.y;
    sz = s.viewScale.z;
  } else {
    // A damaged file or a script can give any aspect; one that is not a
    // positive number would make sy zero or NaN.
    const float aspect = std::isfinite(s.pixelAspect) && s.pixelAspect > 0.0f ? s.pixelAspect : 1.0f;
    // With width 640, focal 50 and k 0.02, sx is 640. sy takes the opposite sign because camera y
    // runs up and sample y down; aspect 2 makes it -1280.
    sx = float(s.width) * s.focal * k;
    sy = -(sx * aspect);
    sz = 0.0f;
  }
  oversampling = s.oversampling;
  firstColumn = s.x1;
  firstLine = s.y1;
  lastColumn = s.x2;
  lastLine = s.y2;
}

DVector CameraProjection::CameraPointToWorld(double u, double v, double depth) const {
  const Matrix& m = camera;
  DVector p;
  p.Set(m.offset.x + u * m.v1.x + v * m.v2.x + depth * m.v3.x, m.offset.y + u * m.v1.y + v * m.v2.y + depth * m.v3.y,
        m.offset.z + u * m.v1.z + v * m.v2.z + depth * m.v3.z);
  return p;
}

void CameraProjection::MakeLineStarts(int32_t line, LineStarts* starts) const {
  const double u0 = U(0.0);
  starts->start = CameraPointToWorld(u0, V(line), 0.0);
  starts->next = CameraPointToWorld(u0, V(double(line) + oversampling), 0.0);
  // A zero scale gives a zero step, so every column shares the line's start, in keeping with U
  // answering 0.
  const double k = sx != 0.0f ? 1.0 / sx : 0.0;
  starts->step.Set(camera.v1.x * k, camera.v1.y * k, camera.v1.z * k);
}

int32_t CameraProjection::BoxOverlapsRegion(float bx, float by, float bz, float hx, float hy, float hz,
                                            bool clipBehind) {
  Vector corners[8];
  int32_t behind = 0;
  for (int32_t i = 0; i < 8; ++i) {
    Vector& c = corners[i];
    // The bits of i choose the signs: i = 5 takes bx + hx, by - hy and bz + hz.
    WorldToCamera(c, i & 1 ? bx + hx : bx - hx, i & 2 ? by + hy : by - hy, i & 4 ? bz + hz : bz - hz);
    if (clipBehind && c.z < 0.0f) {
      c.z = 0.0f;
      ++behind;
    }
  }
  if (behind == 8) return 0;
  float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
  for (int32_t i = 0; i < 8; ++i) {
    Vector s;
    CameraToScreen(s, corners[i].x, corners[i].y, corners[i].z);
    // The first corner seeds the bounds, so the zeros they are declared with do not widen the
    // rectangle.
    minX = i ? std::min(minX, s.x) : s.x;
    maxX = i ? std::max(maxX, s.x) : s.x;
    minY = i ? std::min(minY, s.y) : s.y;
    maxY = i ? std::max(maxY, s.y) : s.y;
  }
  // Region samples fill [first, last + 1): with lastColumn 63, a box starting at 64 is out and one
  // starting at 63.5 still counts. The rectangle only bounds the projected corners, so 1 means a
  // possible overlap.
  if (maxX < float(firstColumn) || minX >= float(lastColumn + 1)) return 0;
  if (maxY < float(firstLine) || minY >= float(lastLine + 1)) return 0;
  return 1;
}

DVector AlongColumn(const DVector& start, const DVector& step, double columns) {
  DVector d;
  d.Set(start.x + columns * step.x, start.y + columns * step.y, start.z + columns * step.z);
  return d;
}

DVector NormalizedDVector(const DVector& v, double* length) {
  const double l = std::sqrt(DVectorDot(v, v));
  if (length) *length = l;
  DVector n;
  if (l > 0.0) n.Set(v.x / l, v.y / l, v.z / l);
  return n;
}

DVector RayPlanePoint(const DVector& origin, const DVector& direction, const Vector& point, const Vector& normal) {
  DVector p, n;
  p.Set(point.x, point.y, point.z);
  n.Set(normal.x, normal.y, normal.z);
  const double den = DVectorDot(n, direction);
  if (den == 0.0) return p;
  DVector toPoint;
  toPoint.Set(p.x - origin.x, p.y - origin.y, p.z - origin.z);
  // Distance along the ray in units of direction's length; it is negative when the plane lies
  // behind the origin.
  const double t = DVectorDot(n, toPoint) / den;
  DVector hit;
  hit.Set(origin.x + t * direction.x, origin.y + t * direction.y, origin.z + t * direction.z);
  return hit;
}

void ParallelRayFootprint(const LineStarts& lines, int32_t x, int32_t g, const DVector& direction,
                          const Vector& point, const Vector& normal, Ray* ray) {
  DVector points[3];
  points[0] = RayPlanePoint(AlongColumn(lines.start, lines.step, double(x) + g), direction, point, normal);
  points[1] = RayPlanePoint(AlongColumn(lines.next, lines.step, x), direction, point, normal);
  // Parallel rays carry the sample grid onto the plane as parallelograms: with the hit at (1, 0)
  // and neighbours at (3, 0) and (1, 2), the third is (3, 2). If both neighbours fell back to the
  // hit, this gives the hit again.
  points[2].Set(points[0].x + points[1].x - point.x, points[0].y + points[1].y - point.y,
                points[0].z + points[1].z - point.z);
  const DVector directions[3] = {direction, direction, direction};
  StoreFootprint(directions, points, ray);
}

void StoreFootprint(const DVector directions[3], const DVector points[3], Ray* ray) {
  for (int32_t i = 0; i < 3; ++i) {
    ray->neighbourDirections[i] = Vector(float(directions[i].x), float(directions[i].y), float(directions[i].z));
    ray->neighbourPoints[i] = Vector(float(points[i].x), float(points[i].y), float(points[i].z));
  }
}

}  // namespace vorlan
