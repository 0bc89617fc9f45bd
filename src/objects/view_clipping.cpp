// Clipping of lines and polygons against the camera plane z = 0 (camera space)
// and against the inclusive view rectangle (window space), and the visibility
// test of object boxes.
#include <algorithm>

#include "objects/camera_object.h"
#include "objects/view_clipping.h"
#include "objects/view_projection.h"

namespace vorlan {

namespace {

// Bit flags, so one code can name two edges: a point above and left of the rectangle gets 1 | 4 =
// 5.
constexpr int32_t kOutLeft = 1;
constexpr int32_t kOutRight = 2;
constexpr int32_t kOutAbove = 4;
constexpr int32_t kOutBelow = 8;

enum ViewEdge { kEdgeLeft, kEdgeTop, kEdgeRight, kEdgeBottom };

// Only for these two types does z < 0 mean behind the camera. For the others the near clippers,
// IsInFront and IsBoxVisible accept any depth.
bool ClipsNear(int32_t projection) {
  return projection == PROJECTION_CENTRAL || projection == PROJECTION_PARALLEL;
}

Vector Lerp(const Vector& a, const Vector& b, double t) {
  return Vector(float(a.x + t * (double(b.x) - a.x)), float(a.y + t * (double(b.y) - a.y)),
                float(a.z + t * (double(b.z) - a.z)));
}

// A polygon as parallel arrays: points and up to two attribute arrays (vertex
// colours, texture coordinates), each of which may be absent.
struct PolygonArrays {
  Vector* points = nullptr;
  Vector* attributes[2] = {nullptr, nullptr};
  int32_t count = 0;
};

// Fixed working storage; appending past it marks the result as lost.
class ClipBuffer {
 public:
  // Fixes the set of attributes from the input polygon. Each later source must have the same
  // arrays present, because the append methods read them without a null check.
  explicit ClipBuffer(const PolygonArrays& shape) {
    for (int32_t k = 0; k < 2; ++k) hasAttribute_[k] = shape.attributes[k] != nullptr;
  }

  // The pointers lead into this buffer's own storage and the count is a snapshot, so the result
  // must be fetched anew after each pass.
  PolygonArrays Arrays() {
    PolygonArrays arrays;
    arrays.points = points_;
    for (int32_t k = 0; k < 2; ++k) arrays.attributes[k] = hasAttribute_[k] ? attributes_[k] : nullptr;
    arrays.count = count_;
    return arrays;
  }
  int32_t Count() const { return count_; }
  bool Overflowed() const { return overflowed_; }
  // Leaves overflowed_ set, so a loss in an early pass still shows after the buffer has been
  // reused for a later one.
  void Clear() { count_ = 0; }

  // Point i of the source.
  void AppendVertex(const PolygonArrays& source, int32_t i) {
    if (!Reserve()) return;
    points_[count_] = source.points[i];
    for (int32_t k = 0; k < 2; ++k)
      if (hasAttribute_[k]) attributes_[k][count_] = source.attributes[k][i];
    ++count_;
  }
  // The point p with the attributes interpolated at t between points i and j.
  void AppendBetween(const PolygonArrays& source, int32_t i, int32_t j, double t, const Vector& p) {
    if (!Reserve()) return;
    points_[count_] = p;
    for (int32_t k = 0; k < 2; ++k)
      if (hasAttribute_[k]) attributes_[k][count_] = Lerp(source.attributes[k][i], source.attributes[k][j], t);
    ++count_;
  }

  // Writes Count() entries, which may be more than the input polygon had; the target arrays need
  // room for up to kClipCapacity.
  void CopyTo(const PolygonArrays& target) const {
    std::copy(points_, points_ + count_, target.points);
    for (int32_t k = 0; k < 2; ++k)
      if (hasAttribute_[k]) std::copy(attributes_[k], attributes_[k] + count_, target.attributes[k]);
  }

 private:
  bool Reserve() {
    if (count_ < ViewProjection::kClipCapacity) return true;
    overflowed_ = true;
    return false;
  }

  Vector points_[ViewProjection::kClipCapacity];
  Vector attributes_[2][ViewProjection::kClipCapacity];
  bool hasAttribute_[2] = {false, false};
  int32_t count_ = 0;
  bool overflowed_ = false;
};

// One edge i -> j against z = 0: the first point when in front, then the crossing
// when it lies strictly inside the edge.
void ClipEdgeNear(const PolygonArrays& source, int32_t i, int32_t j, ClipBuffer& out) {
  const Vector& a = source.points[i];
  const Vector& b = source.points[j];
  // A point on the plane counts as in front. For z values 10 and -10 the edge gives point i and
  // then, with dz = -20 and t = 0.5, the midpoint.
  if (a.z >= 0.0f) out.AppendVertex(source, i);
  const double dz = double(b.z) - a.z;
  if (dz == 0.0) return;
  const double t = -double(a.z) / dz;
  // The strict bounds keep a vertex on the plane from being stored twice: it gives t = 0 on one
  // edge and t = 1 on the other, and is already stored as a vertex.
  if (t > 0.0 && t < 1.0) {
    Vector crossing = Lerp(a, b, t);
    // Rounding in Lerp could leave a tiny negative z, which later z < 0 tests would take as behind
    // the camera.
    crossing.z = 0.0f;
    out.AppendBetween(source, i, j, t, crossing);
  }
}

struct ViewBounds {
  double left, top, right, bottom;
};

bool IsInsideViewEdge(const Vector& p, ViewEdge edge, const ViewBounds& r) {
  switch (edge) {
    case kEdgeLeft:
      return p.x >= r.left;
    case kEdgeTop:
      return p.y >= r.top;
    case kEdgeRight:
      return p.x <= r.right;
    default:
      return p.y <= r.bottom;
  }
}

// The crossing of segment i -> j with one rectangle edge, kept only when it lies
// within the segment's bounding box (bounds included).
bool IntersectViewEdge(const PolygonArrays& source, int32_t i, int32_t j, ViewEdge edge, const ViewBounds& r,
                       ClipBuffer& out) {
  const Vector& a = source.points[i];
  const Vector& b = source.points[j];
  const bool vertical = edge == kEdgeLeft || edge == kEdgeRight;
  const double from = vertical ? a.x : a.y;
  const double to = vertical ? b.x : b.y;
  // A segment parallel to the edge has no single crossing, even when it runs along it, and the
  // division below would be by zero.
  if (from == to) return false;
  const double line = edge == kEdgeLeft ? r.left : edge == kEdgeTop ? r.top : edge == kEdgeRight ? r.right : r.bottom;
  // For from = 5, to = 15 and line = 10, t is 0.5. A line beyond both ends gives t outside 0 to 1,
  // and the box test rejects the point.
  const double t = (line - from) / (to - from);
  double x = vertical ? line : a.x + t * (double(b.x) - a.x);
  double y = vertical ? a.y + t * (double(b.y) - a.y) : line;
  if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x) || y < std::min(a.y, b.y) || y > std::max(a.y, b.y))
    return false;
  const Vector crossing(float(x), float(y), float(a.z + t * (double(b.z) - a.z)));
  out.AppendBetween(source, i, j, t, crossing);
  return true;
}

// One Sutherland-Hodgman pass of the source against an edge into out.
void ClipAgainstEdge(const PolygonArrays& source, ViewEdge edge, const ViewBounds& r, ClipBuffer& out) {
  // out must not be the buffer that source points into, or points still to be read would be
  // overwritten.
  out.Clear();
  for (int32_t i = 0; i < source.count; ++i) {
    const int32_t next = i + 1 < source.count ? i + 1 : 0;
    // A vertex exactly on the edge is stored here and can be stored again as a crossing of the
    // segments that meet in it. Such repeats count towards the capacity.
    if (IsInsideViewEdge(source.points[i], edge, r)) out.AppendVertex(source, i);
    IntersectViewEdge(source, i, next, edge, r, out);
  }
}

int32_t OutcodeOf(const Vector& p, const ViewBounds& r) {
  int32_t code = 0;
  if (p.x < r.left) code |= kOutLeft;
  if (p.x > r.right) code |= kOutRight;
  if (p.y < r.top) code |= kOutAbove;
  if (p.y > r.bottom) code |= kOutBelow;
  return code;
}

ViewBounds BoundsOf(const ViewProjection& view) {
  return ViewBounds{double(view.left), double(view.top), double(view.right), double(view.bottom)};
}

PolygonArrays ArraysOf(int32_t count, Vector* points, Vector* colours, Vector* uvs) {
  PolygonArrays arrays;
  arrays.points = points;
  arrays.attributes[0] = colours;
  arrays.attributes[1] = uvs;
  arrays.count = count;
  return arrays;
}

}  // namespace

int32_t CountBehindCamera(int32_t count, const Vector* points) {
  int32_t behind = 0;
  for (int32_t i = 0; i < count; ++i)
    if (points[i].z < 0.0f) ++behind;
  return behind;
}

int32_t ClassifyAgainstView(int32_t count, const Vector* points, float left, float top, float right,
                            float bottom) {
  const ViewBounds r{left, top, right, bottom};
  int32_t any = 0;
  // Starts with every bit set and keeps those shared by all points. Codes 5 and 1 leave 1, so all
  // lie to the left; codes 1 and 4 leave 0, and the polygon must be clipped to find out.
  int32_t all = kOutLeft | kOutRight | kOutAbove | kOutBelow;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t code = OutcodeOf(points[i], r);
    any |= code;
    all &= code;
  }
  // An empty polygon also ends here, since the loop leaves any at 0.
  if (any == 0) return 0;
  return all != 0 ? 1 : 2;
}

int32_t ViewProjection::IsInsideView(const float* x, const float* y) const {
  return left <= double(*x) && double(*x) <= right && top <= double(*y) && double(*y) <= bottom ? 1 : 0;
}

int32_t ViewProjection::IsInFront(const Vector* cameraPoint) const {
  if (!ClipsNear(projection)) return 1;
  return cameraPoint->z >= 0.0f ? 1 : 0;
}

// Returns 0 when both ends lie beyond one edge, and then leaves codeA and codeB unwritten. A
// result of 1 does not prove that the line meets the rectangle; ClipLineToView finds the remaining
// misses.
int32_t ViewProjection::ComputeOutcodes(const Vector* a, const Vector* b, int32_t* codeA, int32_t* codeB) const {
  const ViewBounds r = BoundsOf(*this);
  int32_t ca = 0;
  int32_t cb = 0;
  // In x, p is the end with the smaller x and q the other.
  const bool aFirstInX = a->x < b->x;
  const double px = aFirstInX ? a->x : b->x;
  const double qx = aFirstInX ? b->x : a->x;
  int32_t& pCode = aFirstInX ? ca : cb;
  int32_t& qCode = aFirstInX ? cb : ca;
  // With left = 10, ends at x = 0 and 9 are rejected, while 0 and 40 give the first kOutLeft. Ends
  // with equal x never get a side code: they are both within or both rejected.
  if (r.left > px) {
    if (r.left > qx) return 0;
    pCode = kOutLeft;
  }
  if (r.left <= px && r.right < qx) {
    if (r.right < px) return 0;
    qCode = kOutRight;
  }
  // In y, p is the end with the smaller y.
  const bool aFirstInY = a->y < b->y;
  const double py = aFirstInY ? a->y : b->y;
  const double qy = aFirstInY ? b->y : a->y;
  int32_t& pyCode = aFirstInY ? ca : cb;
  int32_t& qyCode = aFirstInY ? cb : ca;
  if (r.top > py) {
    if (r.top > qy) return 0;
    pyCode |= kOutAbove;
    if (r.bottom < qy) qyCode |= kOutBelow;
  }
  if (r.top <= py && r.bottom < qy) {
    if (r.bottom < py) return 0;
    qyCode |= kOutBelow;
  }
  // The end further right may still lack its right-edge code.
  if (ca || cb) {
    // The right-edge branch above is skipped when p lies to the left. With left = 10, right = 110
    // and ends at 0 and 120, q gets its kOutRight here.
    if (qx > r.right) qCode |= kOutRight;
  }
  *codeA = ca;
  *codeB = cb;
  return 1;
}

// Moves a into the rectangle first, then b, in place. A miss found after ComputeOutcodes can leave
// a already moved, so the ends mean nothing to the caller when the result is 0.
int32_t ViewProjection::ClipLineToView(Vector* a, Vector* b) const {
  int32_t codeA = 0;
  int32_t codeB = 0;
  if (!ComputeOutcodes(a, b, &codeA, &codeB)) return 0;
  if (codeA == 0 && codeB == 0) return 1;
  const ViewBounds r = BoundsOf(*this);
  // Taken once from the unmoved ends: sliding an end along the line does not change its slope, so
  // the lambdas can start from wherever p is.
  const double dx = double(b->x) - a->x;
  const double dy = double(b->y) - a->y;
  const double dz = double(b->z) - a->z;
  // dx is not zero when this is called, because a side code means the other end is not beyond that
  // side. From (0, 100, 0) to (40, 260, 4) with x = 10, t is 0.25 and a becomes (10, 140, 1).
  const auto moveToX = [&](Vector* p, double x) {
    const double t = (x - p->x) / dx;
    *p = Vector(float(x), float(p->y + t * dy), float(p->z + t * dz));
  };
  const auto moveToY = [&](Vector* p, double y) {
    const double t = (y - p->y) / dy;
    *p = Vector(float(p->x + t * dx), float(y), float(p->z + t * dz));
  };

  if (codeA & (kOutLeft | kOutRight)) {
    moveToX(a, codeA & kOutLeft ? r.left : r.right);
    // The move changed y, so the old vertical code of a no longer holds and is worked out anew.
    if (a->y < r.top) {
      if (codeB & kOutAbove) return 0;
      codeA = kOutAbove;
    } else if (a->y > r.bottom) {
      if (codeB & kOutBelow) return 0;
      codeA = kOutBelow;
    } else {
      codeA = 0;
    }
    if (codeA == 0 && codeB == 0) return 1;
  }
  if (codeA & (kOutAbove | kOutBelow)) {
    moveToY(a, codeA & kOutAbove ? r.top : r.bottom);
    // The line reaches the top or bottom edge's level outside the rectangle's width, so it passes
    // a corner without entering.
    if (a->x < r.left || a->x > r.right) return 0;
    if (codeB == 0) return 1;
  }
  // From here on a lies in the rectangle, so the line does meet it and b needs no test for a miss.
  if (codeB & (kOutLeft | kOutRight)) {
    moveToX(b, codeB & kOutLeft ? r.left : r.right);
    if (b->y < r.top) {
      codeB = kOutAbove;
    } else if (b->y > r.bottom) {
      codeB = kOutBelow;
    } else {
      return 1;
    }
  }
  if (codeB & (kOutAbove | kOutBelow)) moveToY(b, codeB & kOutAbove ? r.top : r.bottom);
  return 1;
}

// Replaces only the end that is behind, and neither when both are on the same side. From (0, 0,
// 10) to (10, 20, -10), t is 0.5 and b becomes (5, 10, 0).
int32_t ViewProjection::ClipLineNear(Vector* a, Vector* b) const {
  if (!ClipsNear(projection)) return 1;
  if (a->z >= 0.0f && b->z >= 0.0f) return 1;
  if (a->z < 0.0f && b->z < 0.0f) return 0;
  const double dz = double(b->z) - a->z;
  if (dz == 0.0) return 0;
  const double t = -double(a->z) / dz;
  Vector crossing = Lerp(*a, *b, t);
  crossing.z = 0.0f;
  *(a->z >= 0.0f ? b : a) = crossing;
  return 1;
}

namespace {

void ClipNear(const ViewProjection& view, const PolygonArrays& polygon, int32_t* outCount) {
  const int32_t count = std::max(polygon.count, 0);
  if (!ClipsNear(view.projection)) {
    *outCount = count;
    return;
  }
  const int32_t behind = CountBehindCamera(count, polygon.points);
  if (behind == 0) {
    *outCount = count;
    return;
  }
  if (behind == count) {
    *outCount = 0;
    return;
  }
  // Built apart from the input, which is still being read and can be shorter than the result.
  // Copying back last leaves the caller's arrays unchanged on overflow.
  ClipBuffer result(polygon);
  for (int32_t i = 0; i < count; ++i) ClipEdgeNear(polygon, i, i + 1 < count ? i + 1 : 0, result);
  if (result.Overflowed() || result.Count() == 0) {
    *outCount = 0;
    return;
  }
  result.CopyTo(polygon);
  *outCount = result.Count();
}

void ClipToView(const ViewProjection& view, const PolygonArrays& polygon, int32_t* outCount) {
  const int32_t count = std::max(polygon.count, 0);
  const ViewBounds r = BoundsOf(view);
  switch (ClassifyAgainstView(count, polygon.points, float(r.left), float(r.top), float(r.right),
                              float(r.bottom))) {
    case 0:
      *outCount = count;
      return;
    case 1:
      *outCount = 0;
      return;
    default:
      break;
  }
  // The passes alternate between two buffers, each reading what the one before wrote. After the
  // fourth the result is in second, so changing the number of passes changes which buffer to copy.
  ClipBuffer first(polygon);
  ClipBuffer second(polygon);
  ClipAgainstEdge(polygon, kEdgeLeft, r, first);
  ClipAgainstEdge(first.Arrays(), kEdgeTop, r, second);
  ClipAgainstEdge(second.Arrays(), kEdgeRight, r, first);
  ClipAgainstEdge(first.Arrays(), kEdgeBottom, r, second);
  if (first.Overflowed() || second.Overflowed()) {
    *outCount = 0;
    return;
  }
  second.CopyTo(polygon);
  *outCount = second.Count();
}

}  // namespace

void ViewProjection::ClipPolygonNear(int32_t count, Vector* points, Vector* colours, int32_t* outCount) const {
  ClipNear(*this, ArraysOf(count, points, colours, nullptr), outCount);
}

void ViewProjection::ClipPolygonNearUV(int32_t count, Vector* points, Vector* colours, Vector* uvs,
                                       int32_t* outCount) const {
  ClipNear(*this, ArraysOf(count, points, colours, uvs), outCount);
}

void ViewProjection::ClipPolygonToView(int32_t count, Vector* points, Vector* colours, int32_t* outCount) const {
  ClipToView(*this, ArraysOf(count, points, colours, nullptr), outCount);
}

void ViewProjection::ClipPolygonToViewUV(int32_t count, Vector* points, Vector* colours, Vector* uvs,
                                         int32_t* outCount) const {
  ClipToView(*this, ArraysOf(count, points, colours, uvs), outCount);
}

// Compares the bounding rectangle of the eight projected corners with the view, so it can report a
// box as visible although only that rectangle overlaps. When the result is 0, crossesBorder stays
// 1.
int32_t ViewProjection::IsBoxVisible(Vector centre, Vector halfSize, Matrix objectMatrix, int32_t* crossesBorder,
                                     int32_t* crossesCamera) const {
  *crossesBorder = 1;
  *crossesCamera = 0;
  Vector corners[8];
  bool whollyBehind = true;
  for (int32_t i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose the sign in x, y and z: i = 5 gives +x, -y, +z.
    const Vector local(centre.x + (i & 1 ? halfSize.x : -halfSize.x), centre.y + (i & 2 ? halfSize.y : -halfSize.y),
                       centre.z + (i & 4 ? halfSize.z : -halfSize.z));
    Vector world;
    Vector::MulMatrixTo(world, local, objectMatrix);
    WorldToCamera(&corners[i], world.x, world.y, world.z);
    if (ClipsNear(projection) && corners[i].z < 0.0f) {
      corners[i].z = 0.0f;
      *crossesCamera = 1;
    } else {
      whollyBehind = false;
    }
  }
  // Reached with true only for Central and Parallel views; for the other types the first corner
  // already clears the flag.
  if (whollyBehind) return 0;

  Vector low;
  Vector high;
  for (int32_t i = 0; i < 8; ++i) {
    Vector s;
    CameraToScreen(&s, corners[i].x, corners[i].y, corners[i].z, 0);
    if (i == 0 || s.x < low.x) low.x = s.x;
    if (i == 0 || s.y < low.y) low.y = s.y;
    if (i == 0 || s.x > high.x) high.x = s.x;
    if (i == 0 || s.y > high.y) high.y = s.y;
  }
  // The rectangle with exclusive right and bottom edges.
  const double l = left, t = top, r = double(right) + 1.0, b = double(bottom) + 1.0;
  // With right = 399, r is 400, so a box starting at x = 399.5 still counts as visible, although
  // IsInsideView refuses that point.
  if (high.x < l || low.x >= r || high.y < t || low.y >= b) return 0;
  *crossesBorder = low.x < l || high.x >= r || low.y < t || high.y >= b ? 1 : 0;
  return 1;
}

}  // namespace vorlan
