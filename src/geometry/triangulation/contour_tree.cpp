#include "geometry/triangulation/contour_tree.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "geometry/contour_set.h"
#include "geometry/outline_normal.h"
#include "geometry/spline/spline_data.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/triangulation/contour_box_grid.h"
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

// Per thread, since generators may nest contours on several threads at once.
thread_local int64_t nestingWork = 0;

// A's box lies within B's in x and y, borders included.
bool BoxWithin(const ContourNode* a, const ContourNode* b) {
  return !(a->boxMin.x < b->boxMin.x || a->boxMin.y < b->boxMin.y || a->boxMax.x > b->boxMax.x ||
           a->boxMax.y > b->boxMax.y);
}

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

// The node of contour i with its box in the plane frame; contour 0 sets the
// frame. Null when memory runs out.
ContourNode* MakeNode(SceneObject** splines, ContourSet* set, int32_t i, Matrix& plane) {
  ContourNode* node = new (kNodeMemoryTag) ContourNode();
  if (!node) return nullptr;
  node->index = i;
  if (splines) {
    node->spline = splines[i];
    if (!FillFromSpline(node, splines[i])) {
      node->Delete(1);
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
  return node;
}

// Inserts contours one by one: each walks down from the root to the innermost
// contour that holds it (the first holder in sibling order at each level), and the
// contours of that level which it holds become its children. Levels of many
// contours keep their boxes in a grid, so that only nearby siblings are tested;
// candidates are tested in sibling order (newest first, known by when each was
// linked), so the tree is the one that testing every sibling gives.
class ContourNesting {
 public:
  // Without memory for the tables every level is walked whole.
  ContourNesting(ContourNode* const* nodes, int32_t entries) {
    BoxInit(extentMin_, extentMax_);
    for (int32_t i = 0; i < entries; ++i) {
      if (!ContourBoxGrid::Placeable(nodes[i])) continue;
      BoxExtend(extentMin_, extentMax_, nodes[i]->boxMin.x, nodes[i]->boxMin.y, 0);
      BoxExtend(extentMin_, extentMax_, nodes[i]->boxMax.x, nodes[i]->boxMax.y, 0);
    }
    try {
      linked_.resize(size_t(entries));
      live_.resize(size_t(entries) + 1);
      grids_.resize(size_t(entries) + 1);
      indexed_ = true;
    } catch (const std::bad_alloc&) {
      indexed_ = false;
    }
  }

  void Insert(ContourNode* root, ContourNode* node, const Matrix& plane) {
    ++nestingWork;  // the root holds everything
    ContourNode* container = root;
    while (container->Down()) {
      ContourNode* holder = FirstHolder(container, node, plane);
      if (!holder) break;
      if (!holder->Down()) {
        Link(node, holder);
        return;
      }
      container = holder;
    }
    if (container->Down()) TakeHeld(container, node, plane);
    Link(node, container);
  }

 private:
  // Levels with fewer contours are walked whole.
  static constexpr int32_t kGridThreshold = 16;

  static size_t Slot(const ContourNode* node) { return size_t(node->index + 1); }

  // The grid of the parent's children, (re)built as needed; null when the level
  // is walked whole.
  ContourBoxGrid* Grid(const ContourNode* parent) {
    if (!indexed_) return nullptr;
    std::unique_ptr<ContourBoxGrid>& grid = grids_[Slot(parent)];
    const int32_t live = live_[Slot(parent)];
    if (live < kGridThreshold) {
      grid.reset();
      return nullptr;
    }
    try {
      if (!grid)
        grid = std::make_unique<ContourBoxGrid>();
      else if (!grid->Stale())
        return grid.get();
      // A contour's children lie within its box; the root's within all boxes.
      if (parent->index < 0)
        grid->Build(parent, live, extentMin_, extentMax_);
      else
        grid->Build(parent, live, parent->boxMin, parent->boxMax);
      nestingWork += live;
      return grid.get();
    } catch (const std::bad_alloc&) {
      DropGrids();
      return nullptr;
    }
  }

  void DropGrids() {
    indexed_ = false;
    for (std::unique_ptr<ContourBoxGrid>& grid : grids_) grid.reset();
  }

  // The grid's candidates still under the parent that pass the box test, in
  // sibling order.
  template <class Query, class BoxTest>
  void Candidates(const ContourNode* parent, Query&& query, BoxTest&& boxTest) {
    found_.clear();
    query(found_);
    std::erase_if(found_, [&](const ContourNode* c) { return c->GetUpField() != parent || !boxTest(c); });
    std::sort(found_.begin(), found_.end(),
              [&](const ContourNode* a, const ContourNode* b) { return linked_[a->index] > linked_[b->index]; });
  }

  ContourNode* FirstHolder(ContourNode* parent, ContourNode* node, const Matrix& plane) {
    ContourBoxGrid* grid = Grid(parent);
    if (!grid || !ContourBoxGrid::Placeable(node)) {
      for (ContourNode* child = parent->Down(); child; child = child->Next()) {
        if (ContourInside(node, child, plane)) return child;
      }
      return nullptr;
    }
    try {
      Candidates(
          parent, [&](std::vector<ContourNode*>& out) { grid->Holders(node, out, nestingWork); },
          [&](const ContourNode* c) { return BoxWithin(node, c); });
    } catch (const std::bad_alloc&) {
      DropGrids();
      return FirstHolder(parent, node, plane);
    }
    for (ContourNode* child : found_) {
      if (ContourInside(node, child, plane)) return child;
    }
    return nullptr;
  }

  // Moves the container's children that the node holds under it, in their order.
  void TakeHeld(ContourNode* container, ContourNode* node, const Matrix& plane) {
    ContourBoxGrid* grid = Grid(container);
    if (grid && ContourBoxGrid::Placeable(node)) {
      try {
        Candidates(
            container, [&](std::vector<ContourNode*>& out) { grid->Within(node, out, nestingWork); },
            [&](const ContourNode* c) { return BoxWithin(c, node); });
        for (ContourNode* child : found_) {
          if (ContourInside(child, node, plane)) Move(child, container, node);
        }
        return;
      } catch (const std::bad_alloc&) {
        DropGrids();
      }
    }
    for (ContourNode* child = container->Down(); child;) {
      ContourNode* next = child->Next();
      if (ContourInside(child, node, plane)) Move(child, container, node);
      child = next;
    }
  }

  void Move(ContourNode* child, ContourNode* from, ContourNode* to) {
    child->Unlink();
    if (indexed_) {
      --live_[Slot(from)];
      if (ContourBoxGrid* grid = grids_[Slot(from)].get()) grid->NoteRemoved();
    }
    Link(child, to);
  }

  // Makes the node the parent's first child.
  void Link(ContourNode* node, ContourNode* parent) {
    node->InsertUnder(parent);
    if (!indexed_) return;
    linked_[node->index] = ++clock_;
    ++live_[Slot(parent)];
    if (ContourBoxGrid* grid = grids_[Slot(parent)].get()) {
      try {
        grid->Add(node);
      } catch (const std::bad_alloc&) {
        DropGrids();
      }
    }
  }

  bool indexed_ = false;
  Vector extentMin_, extentMax_;  // of all placeable boxes
  uint64_t clock_ = 0;
  std::vector<uint64_t> linked_;                        // by index: when the contour was last linked
  std::vector<int32_t> live_;                           // by slot: children now under the contour
  std::vector<std::unique_ptr<ContourBoxGrid>> grids_;  // by slot
  std::vector<ContourNode*> found_;
};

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
  ++nestingWork;
  if (b->index < 0) return 1;
  if (a->pointCount <= 0 || !a->points || !BoxWithin(a, b)) return 0;
  return PointInContour(b->points, b->pointCount, a->points[0], plane);
}

ContourNode* BuildContourTree(SceneObject** splines, ContourSet* set, int32_t count) {
  ContourNode* root = new (kNodeMemoryTag) ContourNode();
  if (!root) return nullptr;
  const int32_t entries = EntryCount(splines, set, count);
  if (entries == 0) return root;
  // Every contour is made before any is nested, so that the nesting knows their
  // extent.
  auto* nodes = static_cast<ContourNode**>(MemAllocArray(entries, int32_t(sizeof(ContourNode*)), kNodeMemoryTag));
  if (!nodes) {
    root->Delete(1);
    return nullptr;
  }
  Matrix plane;
  for (int32_t i = 0; i < entries; ++i) {
    nodes[i] = MakeNode(splines, set, i, plane);
    if (!nodes[i]) {
      for (int32_t k = 0; k < i; ++k) nodes[k]->Delete(1);
      MemFree(nodes);
      root->Delete(1);
      return nullptr;
    }
  }
  ContourNesting nesting(nodes, entries);
  for (int32_t i = 0; i < entries; ++i) nesting.Insert(root, nodes[i], plane);
  MemFree(nodes);
  return root;
}

int64_t GetContourNestingWork() {
  return nestingWork;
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
