#include "geometry/triangulation/contour_tree.h"

#include "geometry/contour_set.h"
#include "geometry/outline_normal.h"
#include "geometry/spline/spline_data.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/triangulation/triangulator.h"
#include "platform/math/box.h"
#include "platform/os/memory.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {

constexpr int32_t kNodeMemoryTag = 923140;
constexpr int32_t kSampleMemoryTag = 923141;
// Curves are sampled this many times per control point.
constexpr int32_t kSamplesPerPoint = 10;

Vector Plane(const Vector& p, const Matrix& m) {
  Vector out;
  return Vector::MulMatrixTo(out, p, m);
}

// The inverse of the frame whose z axis is the first contour's normal.
Matrix PlaneFrame(const Vector* points, int32_t count) {
  const Vector normal = ComputeOutlineNormal(points, count);
  Vector a, b;
  MakePerpendicularAxes(normal.x, normal.y, normal.z, a, b);
  Matrix inverse;
  return MatrixInvert(inverse, Matrix(Vector(), a, b, normal));
}

int32_t FillFromSpline(ContourNode* node, SceneObject* spline) {
  const int32_t count = spline ? spline->GetPointCount() : 0;
  if (count <= 0 || GetSplineType(spline) == SPL_LINEAR) {
    node->points = count > 0 ? spline->GetPoints() : nullptr;
    node->pointCount = count > 0 && node->points ? count : 0;
    return 1;
  }
  if (int64_t(count) * kSamplesPerPoint > INT32_MAX / int32_t(sizeof(Vector))) return 0;
  const int32_t samples = count * kSamplesPerPoint;
  node->points = static_cast<Vector*>(MemAllocArray(samples, int32_t(sizeof(Vector)), kSampleMemoryTag));
  if (!node->points) return 0;
  node->ownsPoints = 1;
  node->pointCount = samples;
  const float divisor = float(IsSplineClosed(spline) ? samples : samples - 1);
  for (int32_t k = 0; k < samples; ++k) GetSplinePos(node->points[k], spline, float(k) / divisor);
  return 1;
}

int32_t EntryCount(SceneObject** splines, ContourSet* set, int32_t count) {
  if (count <= 0) return 0;
  if (splines) return count;
  if (!set) return 0;
  int32_t entries = set->count < ContourSet::kMaxEntries ? set->count : ContourSet::kMaxEntries;
  if (entries < 0) entries = 0;
  return count < entries ? count : entries;
}

// Walks down from the root to the innermost contour that holds the new one; the
// contours of that level which the new one holds become its children.
void InsertContour(ContourNode* root, ContourNode* node, const Matrix& plane) {
  ContourNode* container = root;
  ContourNode* current = root;
  while (current) {
    if (ContourInside(node, current, plane)) {
      if (!current->Down()) {
        node->InsertUnder(current);
        return;
      }
      container = current;
      current = current->Down();
    } else {
      current = current->Next();
    }
  }
  for (ContourNode* child = container->Down(); child;) {
    ContourNode* next = child->Next();
    if (ContourInside(child, node, plane)) {
      child->Unlink();
      child->InsertUnder(node);
    }
    child = next;
  }
  node->InsertUnder(container);
}

}  // namespace

ContourNode::~ContourNode() {
  if (ownsPoints) MemFreePtr(&points);
}

int32_t PointInContour(const Vector* points, int32_t count, const Vector& point, const Matrix& plane) {
  if (!points || count <= 0) return 0;
  const Vector p = Plane(point, plane);
  int32_t crossings = 0;
  for (int32_t i = 0; i < count; ++i) {
    const Vector a = Plane(points[i], plane);
    const Vector b = Plane(points[(i + 1) % count], plane);
    if (a.x == p.x && a.y == p.y && a.z == p.z) return 1;
    if (a.y == p.y && b.y == p.y) {
      if ((a.x <= p.x && p.x <= b.x) || (b.x <= p.x && p.x <= a.x)) return 1;
      continue;
    }
    const bool spans = (a.y <= p.y && p.y <= b.y) || (b.y <= p.y && p.y <= a.y);
    if (!spans || a.y == p.y || EdgeXAtY(a.x, a.y, b.x, b.y, p.y) > p.x) continue;
    if (b.y != p.y) {
      ++crossings;
      continue;
    }
    // The edge ends on the ray: look past the vertices at p's height for the side
    // the contour goes on to. A point on the flat run skipped is on the border.
    int32_t j = i + 1;
    int32_t skipped = 0;
    Vector flat = b;
    Vector after = b;
    while (skipped < count) {
      after = Plane(points[j % count], plane);
      if (after.y != p.y) break;
      if ((flat.x <= p.x && p.x <= after.x) || (after.x <= p.x && p.x <= flat.x)) return 1;
      flat = after;
      ++j;
      ++skipped;
    }
    if (skipped < count && (after.y > p.y) != (a.y > p.y)) ++crossings;
    i = j - 1;
  }
  return crossings & 1;
}

int32_t ContourInside(const ContourNode* a, const ContourNode* b, const Matrix& plane) {
  if (b->index < 0) return 1;
  if (a->pointCount <= 0 || !a->points) return 0;
  if (a->boxMin.x < b->boxMin.x || a->boxMin.y < b->boxMin.y || a->boxMax.x > b->boxMax.x ||
      a->boxMax.y > b->boxMax.y) {
    return 0;
  }
  return PointInContour(b->points, b->pointCount, a->points[0], plane);
}

ContourNode* BuildContourTree(SceneObject** splines, ContourSet* set, int32_t count) {
  ContourNode* root = new (kNodeMemoryTag) ContourNode();
  if (!root) return nullptr;
  const int32_t entries = EntryCount(splines, set, count);
  Matrix plane;
  for (int32_t i = 0; i < entries; ++i) {
    ContourNode* node = new (kNodeMemoryTag) ContourNode();
    if (!node) {
      root->Delete(1);
      return nullptr;
    }
    node->index = i;
    if (splines) {
      node->spline = splines[i];
      if (!FillFromSpline(node, splines[i])) {
        node->Delete(1);
        root->Delete(1);
        return nullptr;
      }
    } else {
      const IntermediatePointList& entry = set->entries[i];
      node->spline = entry.spline;
      node->points = entry.points;
      node->pointCount = entry.points && entry.count > 0 ? entry.count : 0;
    }
    // The first contour's own points (the control points of a spline) give the plane.
    if (i == 0) {
      const Vector* own = splines && splines[0] ? splines[0]->GetPoints() : node->points;
      const int32_t ownCount = splines && splines[0] ? splines[0]->GetPointCount() : node->pointCount;
      plane = PlaneFrame(own, own ? ownCount : 0);
    }
    BoxInit(node->boxMin, node->boxMax);
    for (int32_t k = 0; k < node->pointCount; ++k) {
      const Vector p = Plane(node->points[k], plane);
      BoxExtend(node->boxMin, node->boxMax, p.x, p.y, p.z);
    }
    InsertContour(root, node, plane);
  }
  return root;
}

void FlattenContourTree(ContourNode* root, ContourNode* first, int32_t depth) {
  for (ContourNode* node = first; node;) {
    ContourNode* next = node->Next();
    FlattenContourTree(root, node->Down(), depth + 1);
    if (depth > 0 && depth % 2 == 0) {
      node->Unlink();
      node->InsertUnder(root);
    }
    node = next;
  }
}

}  // namespace vorlan
