#include "render/shadow/shadow_map.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "objects/camera_object.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/memory.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/shadow/sphere_tessellation.h"
#include "scene/debug_flags.h"
#include "scene/material.h"

namespace vorlan {
namespace {

constexpr int32_t kDepthBufferTag = 11001;
constexpr int32_t kPointBufferTag = 11003;
constexpr int32_t kSmallestMap = 128;
constexpr int32_t kLargestMap = 1024;
constexpr int32_t kShadowSphereSegments = 40;
constexpr int32_t kTransparencyChannel = 2;
// Screen coordinates beyond this cannot be truncated to texels safely; a
// polygon reaching them came from a damaged matrix.
constexpr float kLargestCoordinate = 1048576.0f;

// The central projection divides by z + kProjectionOffset; with depth
// replacement it answers kProjectedDepth over that, which runs linearly
// across the screen.
constexpr double kProjectionOffset = 0.05;
constexpr double kProjectedDepth = -5000000.0;
// Texels beyond the map's edges a polygon clipped in camera space still
// reaches, so truncation never opens a gap at an edge.
constexpr float kEdgeMargin = 2.0f;

bool ReachesBehind(int32_t count, const Vector* points) {
  for (int32_t i = 0; i < count; ++i) {
    if (points[i].z < 0.0f) return true;
  }
  return false;
}

// Keeps the part of the polygon where a x + b y + c z + d >= 0, cutting its
// edges in camera space. A result beyond capacity is dropped.
int32_t ClipToPlane(int32_t count, Vector* points, double a, double b, double c, double d) {
  Vector out[ViewProjection::kClipCapacity];
  int32_t kept = 0;
  auto side = [&](const Vector& p) { return a * p.x + b * p.y + c * p.z + d; };
  for (int32_t i = 0; i < count; ++i) {
    const Vector& p = points[i];
    const Vector& q = points[i + 1 < count ? i + 1 : 0];
    const double sp = side(p);
    const double sq = side(q);
    if (sp >= 0.0) {
      if (kept == ViewProjection::kClipCapacity) return 0;
      out[kept++] = p;
    }
    if ((sp >= 0.0) != (sq >= 0.0)) {
      if (kept == ViewProjection::kClipCapacity) return 0;
      const double t = sp / (sp - sq);
      out[kept++] = Vector(float(p.x + (q.x - p.x) * t), float(p.y + (q.y - p.y) * t), float(p.z + (q.z - p.z) * t));
    }
  }
  std::copy(out, out + kept, points);
  return kept;
}

bool Usable(const Vector& p) {
  return std::fabs(p.x) < kLargestCoordinate && std::fabs(p.y) < kLargestCoordinate && std::isfinite(p.z);
}

// The stored depth of the projection's replaced depth (negative in front).
float StoredDepthOfProjected(double projected) {
  if (!(projected < 0.0)) return ShadowMap::kEmptyDepth;
  return ShadowMap::StoredDepth(float(kProjectedDepth / projected - kProjectionOffset));
}

// A mostly transparent last layer lets the light through entirely.
bool LetsLightThrough(const RenderObject& object) {
  if (!object.layers || object.layerCount <= 0) return false;
  // The array holds the texture tags last first.
  RenderMaterial* material = object.layers[0].material;
  if (!material) return false;
  Vector c;
  material->GetChannelColor(&c, kTransparencyChannel);
  return (c.x + c.y + c.z) / 3.0f > 0.5f;
}

// Every texel of the buffer set to depth, four at a time where the
// processor can.
void FillDepths(float* texels, int64_t count, float depth) {
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128 four = _mm_set1_ps(depth);
  for (; i + 4 <= count; i += 4) _mm_storeu_ps(texels + i, four);
#endif
  for (; i < count; ++i) texels[i] = depth;
}

// The nearest depth of a rectangle of texels, rows apart by stride; a texel
// that is no number is passed over, and an empty rectangle answers the empty
// depth.
float NearestOf(const float* texels, int32_t columns, int32_t rows, int64_t stride) {
  float nearest = ShadowMap::kEmptyDepth;
  int32_t wide = 0;
#if defined(__SSE2__)
  wide = columns & ~3;
  if (wide > 0) {
    // The minimum takes its second operand where the first is no number.
    __m128 m = _mm_set1_ps(nearest);
    for (int32_t y = 0; y < rows; ++y) {
      const float* line = texels + y * stride;
      for (int32_t x = 0; x < wide; x += 4) m = _mm_min_ps(_mm_loadu_ps(line + x), m);
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, m);
    for (const float lane : lanes) nearest = lane < nearest ? lane : nearest;
  }
#endif
  for (int32_t y = 0; y < rows; ++y) {
    const float* line = texels + y * stride;
    for (int32_t x = wide; x < columns; ++x) nearest = line[x] < nearest ? line[x] : nearest;
  }
  return nearest;
}

// Bit i set for each of the count (at most 32) texels that lies at or before
// depth.
uint32_t OccluderBits(const float* texels, int32_t count, float depth) {
  uint32_t bits = 0;
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128 four = _mm_set1_ps(depth);
  for (; i + 4 <= count; i += 4) {
    bits |= uint32_t(_mm_movemask_ps(_mm_cmple_ps(_mm_loadu_ps(texels + i), four))) << i;
  }
#endif
  for (; i < count; ++i) bits |= uint32_t(texels[i] <= depth) << i;
  return bits;
}

// For every pattern of a window row's occluder bits (2 r + 3 columns, the
// rows of all three windows across) the counts under the three windows, four
// bits each, by filter radius r: one load instead of three counts of bits,
// which the baseline processor makes calls.
constexpr int32_t kRowPatternBits = 2 * ShadowMap::kMaxFilterRadius + 3;
struct RowCounts {
  uint16_t packed[ShadowMap::kMaxFilterRadius][1 << kRowPatternBits];
};

constexpr RowCounts MakeRowCounts() {
  RowCounts table{};
  for (int32_t r = 1; r <= ShadowMap::kMaxFilterRadius; ++r) {
    const uint32_t across = (1u << (2 * r + 1)) - 1u;
    for (uint32_t bits = 0; bits < (1u << kRowPatternBits); ++bits) {
      table.packed[r - 1][bits] = uint16_t(std::popcount(bits & across) | std::popcount(bits & (across << 1)) << 4 |
                                           std::popcount(bits & (across << 2)) << 8);
    }
  }
  return table;
}

constexpr RowCounts kRowCounts = MakeRowCounts();

}  // namespace

void* ShadowMap::operator new(size_t size, int32_t tag) noexcept { return MemAlloc(static_cast<int32_t>(size), tag); }

void ShadowMap::operator delete(void* block) noexcept { MemFree(block); }

void ShadowMap::operator delete(void* block, int32_t) noexcept { MemFree(block); }

ShadowMap::ShadowMap() = default;

void ShadowMap::Free() {
  unfilled.store(false, std::memory_order_relaxed);
  if (ownsDepths_) {
    MemFreePtr(&depthBuffer);
  } else {
    depthBuffer = nullptr;
    ownsDepths_ = true;
  }
  MemFreePtr(&blockNearest);
  blockColumns = blockRows = 0;
  nearestKept = false;
}

int32_t ShadowMap::Init(const Matrix& lightMatrix, float focal, int32_t size, int32_t radius, float mapBias,
                        int32_t cube, bool fillAtFirstDraw, float* texels) {
  Free();
  size = std::clamp(size, kSmallestMap, kLargestMap);
  width = height = size;
  bias = mapBias > 0.0f ? std::min(mapBias, 0.5f) : 0.0f;
  filterRadius = std::clamp(radius, 1, kMaxFilterRadius);
  const int32_t side = 2 * filterRadius + 1;
  filterNormaliser = float(side * side * 4);
  border = cube ? kCubeBorder : 0;
  const int32_t film = cube ? size - 11 : size;

  CameraInfo info;
  info.SetProjection(PROJECTION_CENTRAL);
  info.SetFocal(focal);
  camera.SetCamera(&info, lightMatrix, 0, 0, film, film, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1);
  camera.SetViewRect(-border, -border, size - border - 1, size - border - 1);

  ownsDepths_ = texels == nullptr;
  depthBuffer = texels ? texels
                       : static_cast<float*>(MemAllocRaw(size * size * int32_t(sizeof(float)), kDepthBufferTag));
  if (!depthBuffer) return 0;
  if (fillAtFirstDraw) {
    unfilled.store(true, std::memory_order_relaxed);
  } else {
    FillDepths(depthBuffer, int64_t(size) * size, kEmptyDepth);
  }
  return 1;
}

void ShadowMap::FillAtFirstDraw() {
  if (!unfilled.load(std::memory_order_relaxed)) return;
  FillRows(0, height - 1);
  unfilled.store(false, std::memory_order_relaxed);
}

void ShadowMap::FillRows(int32_t firstRow, int32_t lastRow) {
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, height - 1);
  if (!depthBuffer || firstRow > lastRow) return;
  FillDepths(depthBuffer + int64_t(firstRow) * width, int64_t(lastRow - firstRow + 1) * width, kEmptyDepth);
}

ShadowDrawScratch::~ShadowDrawScratch() {
  MemFreeBlock(&sphere_.points);
  MemFreeBlock(&sphere_.triangles);
  MemFreeBlock(&sphere_.quadrangles);
  MemFreeBlock(&points_);
}

void ShadowDrawScratch::KeepSphere(const RenderObject& made, int32_t segments) {
  MemFreeBlock(&sphere_.points);
  MemFreeBlock(&sphere_.triangles);
  MemFreeBlock(&sphere_.quadrangles);
  sphere_ = made;
  segments_ = segments;
}

const RenderObject* ShadowDrawScratch::SphereMesh(const RenderObject& sphere, int32_t segments) {
  const Vector& c = sphere.centre;
  if (sphere_.points && segments_ == segments) {
    PlaceSpherePoints(&sphere_, c.x, c.y, c.z, sphere.halfSize.x, segments);
    return &sphere_;
  }
  RenderObject made{};
  if (!TessellateSphere(&made, c.x, c.y, c.z, sphere.halfSize.x, segments)) return nullptr;
  KeepSphere(made, segments);
  return &sphere_;
}

Vector* ShadowDrawScratch::Points(int32_t count) {
  if (count > room_) {
    MemFreeBlock(&points_);
    room_ = 0;
    points_ = static_cast<Vector*>(MemAllocBlock(count * int32_t(sizeof(Vector)), kPointBufferTag));
    if (!points_) return nullptr;
    room_ = count;
  }
  return points_;
}

void ShadowMap::DrawObject(const RenderObject* object, ShadowDrawScratch* scratch) {
  if (!object) return;
  const Reach reach = ReachOf(*object);
  if (!reach.drawn) return;
  FillAtFirstDraw();
  // Without a thread's scratch the object's arrays are made for it alone.
  ShadowDrawScratch own;
  DrawReached(*object, reach, scratch ? *scratch : own, 0, height - 1);
}

ShadowMap::Reach ShadowMap::ReachOf(const RenderObject& object) const {
  Reach reach;
  if (!depthBuffer || (object.kind != RENDER_SPHERE && object.kind != RENDER_MESH)) return reach;
  if (LetsLightThrough(object)) return reach;
  if (!camera.IsBoxVisible(object.centre, object.halfSize, Matrix(), &reach.crossesBorder, &reach.crossesCamera)) {
    return reach;
  }
  reach.drawn = true;
  reach.firstRow = 0;
  reach.lastRow = height - 1;
  if (reach.crossesCamera) return reach;
  // A central projection takes the box's points between its corners' rows;
  // a row more on each side covers the rounding of the object's own points.
  float low = std::numeric_limits<float>::infinity(), high = -low;
  for (int32_t i = 0; i < 8; ++i) {
    const Vector& c = object.centre;
    const Vector& h = object.halfSize;
    Vector p, s;
    camera.WorldToCamera(&p, c.x + (i & 1 ? h.x : -h.x), c.y + (i & 2 ? h.y : -h.y), c.z + (i & 4 ? h.z : -h.z));
    if (!(p.z > 0.0f)) return reach;
    camera.CameraToScreen(&s, p.x, p.y, p.z, 0);
    low = std::min(low, s.y);
    high = std::max(high, s.y);
  }
  if (!(low >= -kLargestCoordinate && high <= kLargestCoordinate)) return reach;
  reach.firstRow = std::max(int32_t(std::floor(low)) + border - 1, 0);
  reach.lastRow = std::min(int32_t(std::floor(high)) + border + 1, height - 1);
  return reach;
}

void ShadowMap::DrawReached(const RenderObject& object, const Reach& reach, ShadowDrawScratch& room, int32_t firstRow,
                            int32_t lastRow) {
  const Rows rows{std::max(firstRow, reach.firstRow), std::min(lastRow, reach.lastRow)};
  if (rows.first > rows.last) return;
  const RenderObject* mesh = object.kind == RENDER_SPHERE ? room.SphereMesh(object, kShadowSphereSegments) : &object;
  if (!mesh || mesh->pointCount <= 0 || !mesh->points) return;
  Vector* points = room.Points(mesh->pointCount);
  if (!points) return;
  camera.PointsToCamera(Matrix(), mesh->points, points, mesh->pointCount);
  if (reach.crossesCamera) {
    DrawFacesAcrossThePlane(*mesh, points, reach.crossesBorder, rows);
  } else {
    DrawFacesInFront(*mesh, points, reach.crossesBorder, rows);
  }
}

namespace {

// The corners of face f of the mesh; 0 when a corner is not a point of it.
int32_t FaceCorners(const RenderObject& mesh, int32_t f, int32_t* corners) {
  int32_t n = 3;
  if (f < mesh.triangleCount) {
    const Triangle& t = mesh.triangles[f];
    corners[0] = t.a, corners[1] = t.b, corners[2] = t.c;
  } else {
    const Quadrangle& q = mesh.quadrangles[f - mesh.triangleCount];
    corners[0] = q.a, corners[1] = q.b, corners[2] = q.c, corners[3] = q.d;
    n = 4;
  }
  for (int32_t i = 0; i < n; ++i) {
    if (corners[i] < 0 || corners[i] >= mesh.pointCount) return 0;
  }
  return n;
}

}  // namespace

// Every point lies in front of the map's plane: each is projected once, not
// once for each face it belongs to, and a mesh inside the view has its
// corners truncated to texels once too. The faces are drawn as one by one.
void ShadowMap::DrawFacesInFront(const RenderObject& mesh, Vector* points, int32_t crossesBorder, Rows rows) {
  bool spoiled = false;
  for (int32_t i = 0; i < mesh.pointCount; ++i) {
    Vector s;
    camera.CameraToScreen(&s, points[i].x, points[i].y, points[i].z, 0);
    points[i] = Vector(s.x, s.y, StoredDepth(points[i].z));
    if (crossesBorder) continue;
    points[i].x += float(border);
    points[i].y += float(border);
    // A point no texel can take spoils its faces, marked by an x that is no number.
    const bool usable = Usable(points[i]);
    spoiled = spoiled || !usable;
    points[i] = usable ? Vector(std::trunc(points[i].x), std::trunc(points[i].y), points[i].z)
                       : Vector(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
  }
  const int32_t faceCount = mesh.triangleCount + mesh.quadrangleCount;
  for (int32_t f = 0; f < faceCount; ++f) {
    int32_t corners[4];
    int32_t n = FaceCorners(mesh, f, corners);
    if (!n) continue;
    if (!crossesBorder) {
      bool usable = true;
      for (int32_t i = 0; spoiled && i < n; ++i) usable = usable && !std::isnan(points[corners[i]].x);
      if (!usable) continue;
      // A face wholly above or below the rows draws nothing in them.
      int32_t low = int32_t(points[corners[0]].y), high = low;
      for (int32_t i = 1; i < n; ++i) {
        low = std::min(low, int32_t(points[corners[i]].y));
        high = std::max(high, int32_t(points[corners[i]].y));
      }
      if (high < rows.first || low > rows.last) continue;
      for (int32_t i = 1; i + 1 < n; ++i) {
        FillTriangleIn(&points[corners[0]], &points[corners[i]], &points[corners[i + 1]], rows);
      }
      continue;
    }
    Vector polygon[ViewProjection::kClipCapacity];
    for (int32_t i = 0; i < n; ++i) polygon[i] = points[corners[i]];
    camera.ClipPolygonToView(n, polygon, nullptr, &n);
    for (int32_t i = 0; i < n; ++i) {
      polygon[i].x += float(border);
      polygon[i].y += float(border);
    }
    FillPolygonIn(n, polygon, rows);
  }
}

// Points of the mesh lie behind the map's plane: each face is clipped there
// in camera space, or cut at the map's edges when it reaches behind.
void ShadowMap::DrawFacesAcrossThePlane(const RenderObject& mesh, const Vector* points, int32_t crossesBorder,
                                        Rows rows) {
  const int32_t faceCount = mesh.triangleCount + mesh.quadrangleCount;
  for (int32_t f = 0; f < faceCount; ++f) {
    int32_t corners[4];
    int32_t n = FaceCorners(mesh, f, corners);
    if (!n) continue;
    Vector polygon[ViewProjection::kClipCapacity];
    for (int32_t i = 0; i < n; ++i) polygon[i] = points[corners[i]];
    if (ReachesBehind(n, polygon)) {
      DrawCrossingPolygon(n, polygon, rows);
      continue;
    }
    camera.ClipPolygonNear(n, polygon, nullptr, &n);
    for (int32_t i = 0; i < n; ++i) {
      Vector s;
      camera.CameraToScreen(&s, polygon[i].x, polygon[i].y, polygon[i].z, 0);
      polygon[i] = Vector(s.x, s.y, StoredDepth(polygon[i].z));
    }
    if (crossesBorder) camera.ClipPolygonToView(n, polygon, nullptr, &n);
    for (int32_t i = 0; i < n; ++i) {
      polygon[i].x += float(border);
      polygon[i].y += float(border);
    }
    FillPolygonIn(n, polygon, rows);
  }
}

// A polygon reaching behind the map's plane is cut there and at the map's
// edges in camera space, so no corner lands far outside the map. Its depth
// crosses the screen as the projection's replaced depth, which runs linearly
// there; each texel turns it back into a stored depth. Cutting at the plane
// only and filling the stored depth straight across put the corners 20 times
// their distance out and left the depth near the visible part of such a wall
// far too deep: light leaked through it.
void ShadowMap::DrawCrossingPolygon(int32_t count, Vector* polygon, Rows rows) {
  camera.ClipPolygonNear(count, polygon, nullptr, &count);
  // Screen x = centre + x scale / w with w = z + offset: x >= edge holds where
  // x scale + (centre - edge) w >= 0, a plane through the eye.
  const double w = kProjectionOffset;
  const double left = double(camera.left) - kEdgeMargin, right = double(camera.right) + 1.0 + kEdgeMargin;
  const double top = double(camera.top) - kEdgeMargin, bottom = double(camera.bottom) + 1.0 + kEdgeMargin;
  const double sx = camera.scale.x, sy = camera.scale.y, cx = camera.centre.x, cy = camera.centre.y;
  count = ClipToPlane(count, polygon, sx, 0.0, cx - left, (cx - left) * w);
  count = ClipToPlane(count, polygon, -sx, 0.0, right - cx, (right - cx) * w);
  count = ClipToPlane(count, polygon, 0.0, sy, cy - top, (cy - top) * w);
  count = ClipToPlane(count, polygon, 0.0, -sy, bottom - cy, (bottom - cy) * w);
  for (int32_t i = 0; i < count; ++i) {
    Vector s;
    camera.CameraToScreen(&s, polygon[i].x, polygon[i].y, polygon[i].z, 1);
    polygon[i] = Vector(s.x + float(border), s.y + float(border), s.z);
    if (!Usable(polygon[i])) return;
  }
  for (int32_t i = 1; i + 1 < count; ++i) FillTouchedTexels(polygon[0], polygon[i], polygon[i + 1], rows);
}

// Every texel the triangle touches, so that polygons sharing an edge leave no
// texel between them empty, takes the projected depth of the triangle's plane
// at its centre, held within the corners' depths.
void ShadowMap::FillTouchedTexels(const Vector& a, const Vector& b, const Vector& c, Rows rows) {
  const double e1x = double(b.x) - a.x, e1y = double(b.y) - a.y, e1d = double(b.z) - a.z;
  const double e2x = double(c.x) - a.x, e2y = double(c.y) - a.y, e2d = double(c.z) - a.z;
  const double area = e1x * e2y - e2x * e1y;
  const double nearest = std::min({a.z, b.z, c.z}), farthest = std::max({a.z, b.z, c.z});
  // Seen edge on, the triangle keeps its nearest depth.
  const bool edgeOn = std::fabs(area) < 1e-6;
  const double dx = edgeOn ? 0.0 : (e1d * e2y - e2d * e1y) / area;
  const double dy = edgeOn ? 0.0 : (e1x * e2d - e2x * e1d) / area;
  const Vector* corners[3] = {&a, &b, &c};
  const double low = std::min({a.y, b.y, c.y}), high = std::max({a.y, b.y, c.y});
  const int32_t firstRow = std::max(int32_t(std::floor(low)), rows.first);
  const int32_t lastRow = std::min(int32_t(std::floor(high)), rows.last);
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    // The triangle's extent across the row: its edges cut to the row's band.
    const double y0 = std::max(double(row), low), y1 = std::min(double(row + 1), high);
    double xMin = 1e300, xMax = -1e300;
    for (int32_t k = 0; k < 3; ++k) {
      const Vector& p = *corners[k];
      const Vector& q = *corners[(k + 1) % 3];
      const double pLow = std::min(p.y, q.y), pHigh = std::max(p.y, q.y);
      const double from = std::max(pLow, y0), to = std::min(pHigh, y1);
      if (from > to) continue;
      if (pHigh == pLow) {
        xMin = std::min({xMin, double(p.x), double(q.x)});
        xMax = std::max({xMax, double(p.x), double(q.x)});
        continue;
      }
      for (const double y : {from, to}) {
        const double x = p.x + (double(q.x) - p.x) * (y - p.y) / (double(q.y) - p.y);
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
      }
    }
    if (xMin > xMax) continue;
    const int32_t first = std::max(int32_t(std::floor(xMin)), 0);
    const int32_t last = std::min(int32_t(std::floor(xMax)), width - 1);
    float* line = depthBuffer + int64_t(row) * width;
    for (int32_t column = first; column <= last; ++column) {
      const double d = std::clamp(a.z + dx * (column + 0.5 - a.x) + dy * (row + 0.5 - a.y), nearest, farthest);
      const float stored = StoredDepthOfProjected(d);
      KeepNearer(line + column, stored);
    }
  }
}


void ShadowMap::FillPolygon(int32_t count, const Vector* points) { FillPolygonIn(count, points, {0, height - 1}); }

void ShadowMap::FillPolygonIn(int32_t count, const Vector* points, Rows rows) {
  for (int32_t i = 0; i < count; ++i) {
    if (!Usable(points[i])) return;
  }
  for (int32_t i = 1; i + 1 < count; ++i) {
    Vector corners[3] = {points[0], points[i], points[i + 1]};
    for (Vector& c : corners) {
      c.x = std::trunc(c.x);
      c.y = std::trunc(c.y);
    }
    FillTriangleIn(&corners[0], &corners[1], &corners[2], rows);
  }
}

inline void ShadowMap::SortTriangleByY(const Vector** c) {
  // Three compare-and-swaps of the corners, each a pair of selections rather
  // than a branch: the order of a triangle's corners is anyone's guess.
  const auto order = [](const Vector*& first, const Vector*& second) {
    const bool swap = second->y < first->y;
    const Vector* low = swap ? second : first;
    second = swap ? first : second;
    first = low;
  };
  order(c[0], c[1]);
  order(c[1], c[2]);
  order(c[0], c[1]);
}

// Columns x0 >> 8 to x1 >> 8 of the row (x in 24.8 fixed point, x0 <= x1,
// the columns not the same), the depth linear from d0 to d1.
inline void ShadowMap::DrawSpan(float* line, int32_t x0, int32_t x1, float d0, float d1) {
  const int32_t c0 = x0 >> 8;
  const int32_t c1 = x1 >> 8;
  const float step = (d1 - d0) / float(c1 - c0);
  const int32_t from = std::max(c0, 0);
  const int32_t to = std::min(c1, width - 1);
  int32_t column = from;
#if defined(__SSE2__)
  // Four texels at a time, the same products and sums as one by one. The
  // minimum takes its second operand where the first is no number or they
  // are equal, as the choice below. Lanes past the span keep their texels;
  // they stay inside the row, which no other thread draws.
  const __m128 start = _mm_set1_ps(d0), steps = _mm_set1_ps(step);
  const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
  for (; column + 4 <= width && column <= to; column += 4) {
    const __m128 offsets = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(column - c0), lanes));
    const __m128 d = _mm_add_ps(start, _mm_mul_ps(steps, offsets));
    const __m128 texels = _mm_loadu_ps(line + column);
    const __m128 inside = _mm_castsi128_ps(_mm_cmplt_epi32(lanes, _mm_set1_epi32(to - column + 1)));
    const __m128 nearer = _mm_min_ps(d, texels);
    _mm_storeu_ps(line + column, _mm_or_ps(_mm_and_ps(inside, nearer), _mm_andnot_ps(inside, texels)));
  }
#endif
  for (; column <= to; ++column) {
    const float d = d0 + step * float(column - c0);
    // The nearer depth; a depth that is no number leaves the texel.
    line[column] = d < line[column] ? d : line[column];
  }
}

namespace {

// The column of an edge on each row in 24.8 fixed point: start + delta i /
// rows with the quotient truncated, for i = first, first + 1, ... The
// quotient and remainder carry from row to row, so a row needs no division.
// rows > 0, first >= 0.
class EdgeColumns {
 public:
  EdgeColumns(int64_t start, int64_t delta, int64_t rows, int64_t first) : rows_(rows) {
    const int64_t sign = delta < 0 ? -1 : 1;
    const int64_t magnitude = delta < 0 ? -delta : delta;
    int64_t whole = 0;
    // Most edges are short: the narrower division is the quicker.
    if (magnitude <= INT32_MAX && rows <= INT32_MAX) {
      whole = uint32_t(magnitude) / uint32_t(rows);
      part_ = uint32_t(magnitude) % uint32_t(rows);
    } else {
      whole = magnitude / rows;
      part_ = magnitude % rows;
    }
    int64_t quotient = 0;
    if (first > 0) {
      quotient = magnitude * first / rows;
      remainder_ = magnitude * first % rows;
    }
    // The column itself carries: the quotient's steps taken with its sign.
    value_ = start + sign * quotient;
    step_ = sign * whole;
    carry_ = sign;
  }
  int32_t Value() const { return int32_t(value_); }
  void Next() {
    value_ += step_;
    remainder_ += part_;
    if (remainder_ >= rows_) {
      value_ += carry_;
      remainder_ -= rows_;
    }
  }

 private:
  int64_t rows_, part_ = 0, remainder_ = 0;
  int64_t value_ = 0, step_ = 0, carry_ = 1;
};

// An edge from one corner to another over the given rows, starting on
// firstRow: its columns and, row by row, its depth.
struct TriangleEdge {
  TriangleEdge(const Vector& from, const Vector& to, int32_t firstRow, int32_t rows, int32_t row)
      : columns(int64_t(from.x) * 256, (int64_t(to.x) - int64_t(from.x)) * 256, rows, row - firstRow),
        from(from.z), span(to.z - from.z), firstRow(firstRow), rows(float(rows)) {}
  float Depth(int32_t row) const { return from + span * float(row - firstRow) / rows; }
  EdgeColumns columns;
  float from, span;
  int32_t firstRow;
  float rows;
};

}  // namespace

// The fill of a triangle of few rows, its rows unrolled: Steps = y2 - y0 and
// Middle = y1 - y0 are constants, so every edge column comes from one
// division by a constant. A column is what stepping gives, since stepped
// columns in 24.8 fixed point, truncated to whole texels, are from.x +
// floor(dx k / rows) while rows <= 256; the depths are the stepping's
// expressions with the same operands.
template <int32_t Steps, int32_t Middle>
void ShadowMap::FillShortTriangle(const Vector& top, const Vector& middle, const Vector& bottom, int32_t y0,
                                  Rows rows) {
  static_assert(Steps >= 1 && Steps <= kShortTriangleRows && Middle >= 0 && Middle <= Steps);
  constexpr bool upper = Middle != 0, lower = Middle + 1 < Steps;
  // Both edges start in the top corner's column, and end in the bottom's, so
  // the first row of an upper half and the last of a lower one draw nothing.
  constexpr int32_t firstStep = upper ? 1 : Middle + 1;
  constexpr int32_t lastStep = lower ? Steps - 1 : Middle;
  const int64_t xt = int64_t(top.x), xm = int64_t(middle.x), xb = int64_t(bottom.x);
  // Floor division by a positive constant: the offset keeps the dividend
  // positive, far above |dx k| for any coordinate Usable takes.
  constexpr int64_t kOffset = int64_t(1) << 40;
  const auto columnOf = [](int64_t from, int64_t delta, int64_t k, auto steps) {
    constexpr int64_t n = decltype(steps)::value;
    return from + int64_t(uint64_t(delta * k + kOffset * n) / uint64_t(n)) - kOffset;
  };
  const float longSpan = bottom.z - top.z;
  const auto row = [&]<int32_t k>(std::integral_constant<int32_t, k>) {
    const int32_t y = y0 + k;
    if (y < rows.first || y > rows.last) return;
    const int64_t xl = columnOf(xt, xb - xt, k, std::integral_constant<int64_t, Steps>());
    int64_t xs;
    float ds;
    if constexpr (k <= Middle) {
      xs = columnOf(xt, xm - xt, k, std::integral_constant<int64_t, Middle>());
      ds = top.z + (middle.z - top.z) * float(k) / float(Middle);
    } else {
      constexpr int32_t lowerRows = Steps - Middle - 1;
      xs = columnOf(xm, xb - xm, k - Middle - 1, std::integral_constant<int64_t, lowerRows>());
      ds = middle.z + (bottom.z - middle.z) * float(k - Middle - 1) / float(lowerRows);
    }
    if (xl == xs) return;
    const float dl = top.z + longSpan * float(k) / float(Steps);
    float* line = depthBuffer + int64_t(y) * width;
    if (xl < xs) {
      DrawSpan(line, int32_t(xl) * 256, int32_t(xs) * 256, dl, ds);
    } else {
      DrawSpan(line, int32_t(xs) * 256, int32_t(xl) * 256, ds, dl);
    }
  };
  [&]<int32_t... k>(std::integer_sequence<int32_t, k...>) {
    (row(std::integral_constant<int32_t, firstStep + k>()), ...);
  }(std::make_integer_sequence<int32_t, lastStep >= firstStep ? lastStep - firstStep + 1 : 0>());
}

void ShadowMap::FillShortTriangleOf(const Vector& top, const Vector& middle, const Vector& bottom, Rows rows) {
  using Fill = void (ShadowMap::*)(const Vector&, const Vector&, const Vector&, int32_t, Rows);
  // Entry [y2 - y0 - 1][y1 - y0].
  using Row = std::array<Fill, kShortTriangleRows + 1>;
  static constexpr auto kFills = []<int32_t... steps>(std::integer_sequence<int32_t, steps...>) {
    const auto fillsOf = []<int32_t s, int32_t... m>(std::integral_constant<int32_t, s>,
                                                     std::integer_sequence<int32_t, m...>) {
      return Row{&ShadowMap::FillShortTriangle<s, m>...};
    };
    return std::array<Row, kShortTriangleRows>{
        fillsOf(std::integral_constant<int32_t, steps + 1>(), std::make_integer_sequence<int32_t, steps + 2>())...};
  }(std::make_integer_sequence<int32_t, kShortTriangleRows>());
  const int32_t y0 = int32_t(top.y);
  (this->*kFills[int32_t(bottom.y) - y0 - 1][int32_t(middle.y) - y0])(top, middle, bottom, y0, rows);
}

void ShadowMap::FillTriangle(const Vector* a, const Vector* b, const Vector* c) {
  FillTriangleIn(a, b, c, {0, height - 1});
}

void ShadowMap::FillTriangleStepped(const Vector* a, const Vector* b, const Vector* c) {
  FillTriangleIn(a, b, c, {0, height - 1}, false);
}

void ShadowMap::FillTriangleIn(const Vector* a, const Vector* b, const Vector* c, Rows rows, bool shortOnes) {
  const int32_t ya = int32_t(a->y), yb = int32_t(b->y), yc = int32_t(c->y);
  // Corners on one row, or in one column, draw nothing; nor does a triangle
  // wholly above or below the rows.
  if (std::max({ya, yb, yc}) < rows.first || std::min({ya, yb, yc}) > rows.last) return;
  if ((ya == yb && yb == yc) ||
      (int64_t(a->x) == int64_t(b->x) && int64_t(b->x) == int64_t(c->x))) {
    return;
  }
  const Vector* corners[3] = {a, b, c};
  SortTriangleByY(corners);
  const Vector& top = *corners[0];
  const Vector& middle = *corners[1];
  const Vector& bottom = *corners[2];
  const int32_t y0 = int32_t(top.y);
  const int32_t y1 = int32_t(middle.y);
  const int32_t y2 = int32_t(bottom.y);
  if (y0 == y2) return;
  // Most triangles of meshes far from the light span a few rows.
  if (shortOnes && y2 - y0 <= kShortTriangleRows) {
    FillShortTriangleOf(top, middle, bottom, rows);
    return;
  }
  // The upper half takes rows y0 .. y1, the lower y1 + 1 .. y2; a half of a
  // single row is skipped, so flat tops and one-row lower halves lose that
  // row. What is left is one run of rows, the short edge changing after y1.
  const bool upper = y1 != y0, lower = y1 + 1 < y2;
  const int32_t from = std::max(upper ? y0 : y1 + 1, rows.first);
  const int32_t to = std::min(lower ? y2 : y1, rows.last);
  if (from > to) return;
  TriangleEdge longEdge(top, bottom, y0, y2 - y0, from);
  for (int32_t row = from; row <= to;) {
    // The short edge of the half the row lies in, and its last row drawn.
    const bool inUpper = row <= y1;
    TriangleEdge shortEdge = inUpper ? TriangleEdge(top, middle, y0, y1 - y0, row)
                                     : TriangleEdge(middle, bottom, y1 + 1, y2 - y1 - 1, row);
    const int32_t last = inUpper ? std::min(y1, to) : to;
    for (; row <= last; ++row, longEdge.columns.Next(), shortEdge.columns.Next()) {
      const int32_t xl = longEdge.columns.Value();
      const int32_t xs = shortEdge.columns.Value();
      // Ends in one column draw nothing, so their depths are not needed.
      if ((xl >> 8) == (xs >> 8)) continue;
      const float dl = longEdge.Depth(row);
      const float ds = shortEdge.Depth(row);
      float* line = depthBuffer + int64_t(row) * width;
      if (xl <= xs) {
        DrawSpan(line, xl, xs, dl, ds);
      } else {
        DrawSpan(line, xs, xl, ds, dl);
      }
    }
  }
}

void ShadowMap::FillSpan(int32_t row, int32_t x0, int32_t x1, float d0, float d1) {
  if ((x0 >> 8) == (x1 >> 8) || row < 0 || row >= height || !depthBuffer) return;
  DrawSpan(depthBuffer + int64_t(row) * width, x0, x1, d0, d1);
}

void ShadowMap::Finish(Bitmap* output, DialogWindow* window) {
  if (!depthBuffer) return;
  // No object came to be drawn: every texel is empty.
  if (unfilled.load(std::memory_order_acquire)) {
    Free();
    return;
  }
  // Drawing only ever lowers a texel, so the map is empty when every square's
  // nearest depth is still the empty one.
  if (!nearestKept || !blockNearest) BuildBlockNearest();
  const bool empty =
      blockNearest
          ? std::all_of(blockNearest, blockNearest + blockColumns * blockRows,
                        [](float d) { return d == kEmptyDepth; })
          : std::all_of(depthBuffer, depthBuffer + width * height, [](float d) { return d == kEmptyDepth; });
  if (empty) {
    Free();
    return;
  }
  BuildFilterMasks();
  ShowDebugPicture(output, window);
}

void ShadowMap::BuildBlockNearest() {
  if (MakeBlockTable()) KeepNearestOfRows(0, height - 1);
}

bool ShadowMap::MakeBlockTable() {
  nearestKept = false;
  MemFreePtr(&blockNearest);
  blockColumns = (width + kBlockTexels - 1) / kBlockTexels;
  blockRows = (height + kBlockTexels - 1) / kBlockTexels;
  blockNearest = static_cast<float*>(MemAllocRaw(blockColumns * blockRows * int32_t(sizeof(float)), kDepthBufferTag));
  // Without the table every lookup reads its whole window, as it may.
  return blockNearest != nullptr;
}

void ShadowMap::KeepNearestOfRows(int32_t firstRow, int32_t lastRow) {
  if (!blockNearest || !depthBuffer) return;
  for (int32_t by = std::max(firstRow, 0) / kBlockTexels; by <= std::min(lastRow, height - 1) / kBlockTexels; ++by) {
    const int32_t top = by * kBlockTexels, rows = std::min(kBlockTexels, height - top);
    for (int32_t bx = 0; bx < blockColumns; ++bx) {
      const int32_t firstColumn = bx * kBlockTexels, columns = std::min(kBlockTexels, width - firstColumn);
      blockNearest[by * blockColumns + bx] =
          NearestOf(depthBuffer + int64_t(top) * width + firstColumn, columns, rows, width);
    }
  }
}

bool ShadowMap::MayOcclude(int32_t firstColumn, int32_t firstRow, int32_t lastColumn, int32_t lastRow,
                           float depth) const {
  if (!blockNearest) return true;
  for (int32_t by = firstRow / kBlockTexels; by <= lastRow / kBlockTexels; ++by) {
    for (int32_t bx = firstColumn / kBlockTexels; bx <= lastColumn / kBlockTexels; ++bx) {
      if (blockNearest[by * blockColumns + bx] <= depth) return true;
    }
  }
  return false;
}

void ShadowMap::ShowDebugPicture(Bitmap* output, DialogWindow* window) const {
  if (depthBuffer && output && (DebugFlags.load() & 1)) DrawDebugPicture(output, window);
}

void ShadowMap::DrawDebugPicture(Bitmap* output, DialogWindow* window) const {
  float lowest = kEmptyDepth;
  float highest = -kEmptyDepth;
  for (int32_t i = 0; i < width * height; ++i) {
    const float d = depthBuffer[i];
    if (d == kEmptyDepth) continue;
    lowest = std::min(lowest, d);
    highest = std::max(highest, d);
  }
  const float unit = std::max(highest - lowest, 0.001f) / 255.0f;
  const int32_t rows = std::min(height, output->height);
  const int32_t columns = std::min(width, output->width);
  for (int32_t y = 0; y < rows; ++y) {
    for (int32_t x = 0; x < columns; ++x) {
      // Empty texels lie far above the range and show at the top level.
      const float level = (depthBuffer[y * width + x] - lowest) / unit;
      output->SetPixel(x, y, int32_t(std::clamp(level, 0.0f, 255.0f)), 0, 0);
    }
    if (window) SendRedrawPart(window, y);
  }
}

// Bit k of cell (x, y) marks the window of the filter radius centred on the
// neighbour (k mod 3 - 1, k div 3 - 1) of the looked-up texel.
void ShadowMap::BuildFilterMasks() {
  const int32_t r = filterRadius;
  for (int32_t y = 0; y < kMaskCells; ++y) {
    for (int32_t x = 0; x < kMaskCells; ++x) {
      int32_t mask = 0;
      for (int32_t k = 0; k < 9; ++k) {
        if (std::abs(x - (r + k % 3)) <= r && std::abs(y - (r + k / 3)) <= r) mask |= 1 << k;
      }
      filterMask[y][x] = mask;
    }
  }
}

float ShadowMap::Lookup(float x, float y, float depth) const {
  if (!depthBuffer) return 1.0f;
  const double px = double(x) + border;
  const double py = double(y) + border;
  const int32_t reach = filterRadius + 1;
  // A point whose window misses the map (or is no number) is not occluded.
  if (!(px > -reach - 1 && px < width + reach && py > -reach - 1 && py < height + reach)) return 1.0f;
  const int32_t ix = int32_t(px);
  const int32_t iy = int32_t(py);
  const int32_t left = ix - reach;
  const int32_t top = iy - reach;
  const int32_t firstRow = std::max(top, 0), lastRow = std::min(iy + reach, height - 1);
  const int32_t firstColumn = std::max(left, 0), lastColumn = std::min(ix + reach, width - 1);
  if (firstRow > lastRow || firstColumn > lastColumn) return 1.0f;
  // Most lookups are lit: their window's blocks lie wholly behind the point.
  if (!MayOcclude(firstColumn, firstRow, lastColumn, lastRow, depth)) return 1.0f;
  // Each window row's occluding texels as bits from the window's left
  // column, counted under the columns of the three windows across; a window's
  // count adds its rows up. The mask table gives the same counts, texel by
  // texel.
  const int32_t side = 2 * filterRadius + 1;
  const uint16_t* patterns = kRowCounts.packed[filterRadius - 1];
  int32_t rows[2 * kMaxFilterRadius + 3][3] = {};
  bool occluded = false;
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    const uint32_t bits = OccluderBits(depthBuffer + int64_t(row) * width + firstColumn,
                                       lastColumn - firstColumn + 1, depth)
                          << (firstColumn - left);
    if (!bits) continue;
    occluded = true;
    const uint32_t packed = patterns[bits];
    int32_t* counts = rows[row - top];
    counts[0] = int32_t(packed & 15u);
    counts[1] = int32_t(packed >> 4 & 15u);
    counts[2] = int32_t(packed >> 8);
  }
  if (!occluded) return 1.0f;
  // Window row dy holds rows dy .. dy + side - 1; all three hold 2 .. side - 1.
  int32_t counts[9];
  for (int32_t dx = 0; dx < 3; ++dx) {
    int32_t shared = 0;
    for (int32_t y = 2; y < side; ++y) shared += rows[y][dx];
    counts[dx] = shared + rows[0][dx] + rows[1][dx];
    counts[3 + dx] = shared + rows[1][dx] + rows[side][dx];
    counts[6 + dx] = shared + rows[side][dx] + rows[side + 1][dx];
  }
  const double fx = px - ix;
  const double fy = py - iy;
  const double s = (1 - fx) * (1 - fy) * counts[0] + fx * (1 - fy) * counts[2] + (1 - fx) * fy * counts[6] +
                   fx * fy * counts[8] + (1 - fy) * counts[1] + (1 - fx) * counts[3] + fy * counts[7] +
                   fx * counts[5] + counts[4];
  return float(std::clamp(1.0 - s / filterNormaliser, 0.0, 1.0));
}

float ShadowMap::LookupCoarse(float x, float y, float depth) const {
  if (!depthBuffer) return 1.0f;
  const double px = double(x) + border;
  const double py = double(y) + border;
  if (!(px > -3 && px < width + 3 && py > -3 && py < height + 3)) return 1.0f;
  const int32_t ix = int32_t(px);
  const int32_t iy = int32_t(py);
  const int32_t firstRow = std::max(iy - 2, 0), lastRow = std::min(iy + 2, height - 1);
  const int32_t firstColumn = std::max(ix - 2, 0), lastColumn = std::min(ix + 2, width - 1);
  if (firstRow > lastRow || firstColumn > lastColumn) return 1.0f;
  if (!MayOcclude(firstColumn, firstRow, lastColumn, lastRow, depth)) return 1.0f;
  int32_t count = 0;
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    const float* line = depthBuffer + int64_t(row) * width;
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
      count += line[column] <= depth ? 1 : 0;
    }
  }
  return 1.0f - 0.04f * float(count);
}

}  // namespace vorlan
