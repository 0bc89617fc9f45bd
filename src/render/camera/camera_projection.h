#pragma once
// The camera projection of one render worker: maps between world space, camera
// space (x right, y up, z along the viewing direction) and sample coordinates
// (the oversampled picture grid, x right, y down), makes the primary ray of a
// sample, judges object boxes against the render region and gives the pixel
// footprint on a surface. Each worker owns its object; Clone makes a further
// worker's, since the scan-line state changes with every line.
#include <cstddef>
#include <cstdint>

#include "platform/math/dvector.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace vorlan {

class Thread;
struct Ray;
struct RenderContext;
struct RenderObject;

// Memory tags: the perspective class, the others, and every worker's clone.
inline constexpr int32_t kPerspectiveProjectionTag = 5235;
inline constexpr int32_t kProjectionTag = 52;
inline constexpr int32_t kProjectionCloneTag = 342;

// What the render context hands the planar classes' Setup, in its order.
struct ProjectionSetup {
  Matrix camera;  // camera to world
  Vector shear;   // oblique only
  float focal = 0.0f;
  int32_t width = 0, height = 0;  // supersampled
  float pixelAspect = 1.0f;
  Vector viewScale;  // the view's scales, already times the oversampling factor
  float offsetX = 0.0f, offsetY = 0.0f;
  int32_t oversampling = 1;
  // Render region in samples, inclusive.
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Set for renders into an editor view: the view's scales replace the focal ones.
  int32_t viewScales = 0;
};

// World points of column 0 on the camera plane for a sample line and for the
// line G below it, and the world step per column.
struct LineStarts {
  DVector start, next, step;
};

class CameraProjection {
 public:
  CameraProjection() = default;
  CameraProjection(const CameraProjection&) = default;
  CameraProjection& operator=(const CameraProjection&) = delete;
  virtual ~CameraProjection() = default;

  // Tracked memory under the given tag; null when short.
  static void* operator new(size_t size, int32_t tag) noexcept;
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, int32_t tag) noexcept;

  // The operations in their fixed order. Points and directions are three floats;
  // `out` is also the answer.
  virtual void RasterizeLine(RenderContext* context, Thread* breakThread, RenderObject* objects,
                             int32_t objectCount, RenderObject** elements, int32_t layerStride,
                             int32_t line, float* depths, int32_t* elementIndices, int32_t layers,
                             int32_t firstLine, int32_t lastLine);
  // 1 when the world box can overlap the render region.
  virtual int32_t IsBoxVisible(float cx, float cy, float cz, float hx, float hy, float hz) = 0;
  virtual Vector& WorldToCamera(Vector& out, float x, float y, float z);
  virtual Vector& CameraToWorld(Vector& out, float x, float y, float z);
  // Camera point to sample x, sample y and depth.
  virtual Vector& CameraToScreen(Vector& out, float x, float y, float z) = 0;
  virtual Vector& ScreenToCamera(Vector& out, float x, float y, float depth) = 0;
  virtual Vector& WorldToScreen(Vector& out, float x, float y, float z);
  virtual Vector& ScreenToWorld(Vector& out, float x, float y, float depth);
  virtual Vector& CameraToWorldDir(Vector& out, float x, float y, float z);
  virtual Vector& WorldToCameraDir(Vector& out, float x, float y, float z);
  // Origin and unit direction of the sample's primary ray; length receives the
  // length of the direction before normalising (when not null).
  virtual void ScreenToRay(int32_t x, int32_t y, Ray* ray, float* length) = 0;
  virtual int32_t IsPanoramic() = 0;
  virtual int32_t HasScreenMapping() = 0;
  // A copy in its own memory (tag kProjectionCloneTag); null when short.
  virtual CameraProjection* Clone() = 0;
  // Where the rays of the three neighbouring samples of (x, current line) meet
  // the plane through the hit point with the normal, and their directions, into
  // the ray's neighbour fields: (x + step, line), (x, line + step), both.
  virtual void PixelFootprint(int32_t x, const Vector& point, const Vector& normal, Ray* ray) = 0;

  // The per-line values the rays and footprints of a sample line use.
  virtual void SetLine(int32_t line) = 0;

  // Scan-line state, set by every RasterizeLine.
  float* depthLine = nullptr;
  int32_t* elementLine = nullptr;
  int32_t layerCount = 0;
  int32_t elementIndex = 0;
  int32_t sampleLine = 0;
  int32_t layerStride = 0;
  int32_t oversampling = 0;
  RenderObject** elementTable = nullptr;
  // Set: depths behind the camera plane are refused.
  int32_t clipFlag = 0;
  // ColumnU of the columns columnUFirst onwards, made once a picture: the
  // scan-line pass asks for a column's value at every column of every span.
  // Copies share it.
  const double* columnU = nullptr;
  int32_t columnUFirst = 0;
  int32_t columnUCount = 0;

  Matrix camera;   // camera to world
  Matrix inverse;  // world to camera
  int32_t firstColumn = 0, firstLine = 0, lastColumn = 0, lastLine = 0;
  float cx = 0.0f, cy = 0.0f;
  float sx = 0.0f, sy = 0.0f, sz = 0.0f;

  // The sample coordinate of column x over the scale; 0 for a zero scale.
  double ColumnU(int32_t x) const { return sx != 0.0f ? (x - double(cx)) / sx : 0.0; }

 protected:
  // Camera, inverse, centre, scales (focal scale k), G and region of the planar classes.
  void SetupPlanar(const ProjectionSetup& setup, float k);
  // Sample coordinates over the scales; 0 for a zero scale, so a picture or
  // view without extent maps to the optical axis instead of to infinity.
  double U(double x) const { return sx != 0.0f ? (x - cx) / sx : 0.0; }
  double V(double y) const { return sy != 0.0f ? (y - cy) / sy : 0.0; }
  // Camera point (u, v, depth) in world space, in double precision.
  DVector CameraPointToWorld(double u, double v, double depth) const;
  // The parallel rays' origins of a line and of the line G below.
  void MakeLineStarts(int32_t line, LineStarts* starts) const;
  // The box test of the planar classes; clipBehind refuses boxes wholly behind
  // the camera plane and lifts corners behind it onto the plane.
  int32_t BoxOverlapsRegion(float cx, float cy, float cz, float hx, float hy, float hz, bool clipBehind);
};

// start + columns step.
DVector AlongColumn(const DVector& start, const DVector& step, double columns);
// The unit vector, or (0, 0, 0) for a zero length; length receives |v|.
DVector NormalizedDVector(const DVector& v, double* length);
// Where the ray (origin, unit direction) meets the plane through point with the
// normal; the point itself when the ray runs along the plane.
DVector RayPlanePoint(const DVector& origin, const DVector& direction, const Vector& point,
                      const Vector& normal);
// Footprint of the classes whose rays are parallel, for column x and G: the
// third point is the sum of the first two minus the hit point.
void ParallelRayFootprint(const LineStarts& lines, int32_t x, int32_t g, const DVector& direction,
                          const Vector& point, const Vector& normal, Ray* ray);
// Stores the three directions and the points in the ray's neighbour fields.
void StoreFootprint(const DVector directions[3], const DVector points[3], Ray* ray);

}  // namespace vorlan
