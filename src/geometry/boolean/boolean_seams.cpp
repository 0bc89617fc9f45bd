// Closing the seam between the part built from A and the part built from B. Each
// part is cut on its own, so each part's seam has vertices where its own sides
// cross the other operand, and the other part has none there: T-junctions that
// leave the result open. Every vertex on one part's open boundary that lies on a
// side of the other part's open boundary is put into that side.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/boolean/boolean_steps.h"
#include "geometry/polygon/polygon_creation.h"
#include "platform/os/memory.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

// Scaled units: a vertex this close to a side lies on it (0.0005 world units).
constexpr double kSeamTolerance = 0.064;

template <class T>
struct Array {
  T* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  ~Array() { MemFreePtr(&items); }
  bool Add(const T& item) {
    if (count == capacity) {
      const int32_t grown = capacity ? capacity * 2 : 64;
      if (grown <= capacity) return false;
      auto* next = static_cast<T*>(MemAllocArray(grown, int32_t(sizeof(T)), kBooleanTableTag));
      if (!next) return false;
      if (count) std::memcpy(static_cast<void*>(next), items, size_t(count) * sizeof(T));
      MemFreePtr(&items);
      items = next;
      capacity = grown;
    }
    items[count++] = item;
    return true;
  }
};

// One side of one polygon: from corner `from` to the next corner.
struct PolygonSide {
  int32_t a;
  int32_t b;
  int32_t polygon;  // triangles first, then quadrangles
  int32_t corner;
};

struct Insertion {
  int32_t side;  // index into the object's sides
  double u;      // along the side
  Vector position;
};

int32_t CornerCount(SceneObject* object, int32_t polygon) {
  return polygon < object->GetTriangleCount() ? 3 : 4;
}

int32_t Corner(SceneObject* object, int32_t polygon, int32_t k) {
  const int32_t triangles = object->GetTriangleCount();
  if (polygon < triangles) {
    const Triangle& t = object->GetTriangles()[polygon];
    return k == 0 ? t.a : k == 1 ? t.b : t.c;
  }
  const Quadrangle& q = object->GetQuadrangles()[polygon - triangles];
  return k == 0 ? q.a : k == 1 ? q.b : k == 2 ? q.c : q.d;
}

bool SideLess(const PolygonSide& x, const PolygonSide& y) {
  return x.a != y.a ? x.a < y.a : x.b < y.b;
}

// Every side of every polygon, and which of them have no partner running the
// other way (the object's open boundary).
bool CollectSides(SceneObject* object, Array<PolygonSide>* sides, Array<uint8_t>* open) {
  const int32_t polygons = object->GetTriangleCount() + object->GetQuadrangleCount();
  for (int32_t p = 0; p < polygons; ++p) {
    const int32_t n = CornerCount(object, p);
    for (int32_t k = 0; k < n; ++k) {
      if (!sides->Add({Corner(object, p, k), Corner(object, p, (k + 1) % n), p, k})) return false;
    }
  }
  // Faces with their own copies of shared corners meet along a side as faces
  // sharing their points do.
  int32_t failed = 0;
  int32_t* keys = BuildPositionKeys(object->GetPoints(), object->GetPointCount(), &failed);
  if (failed) return false;
  auto key = [keys](int32_t id) { return keys ? keys[id] : id; };
  auto* sorted = static_cast<PolygonSide*>(MemAllocArray(sides->count, int32_t(sizeof(PolygonSide)), kBooleanTableTag));
  bool ok = sorted || !sides->count;
  for (int32_t i = 0; i < sides->count && ok; ++i) {
    sorted[i] = {key(sides->items[i].a), key(sides->items[i].b), 0, 0};
  }
  if (ok) std::sort(sorted, sorted + sides->count, SideLess);
  for (int32_t i = 0; i < sides->count && ok; ++i) {
    const PolygonSide reverse{key(sides->items[i].b), key(sides->items[i].a), 0, 0};
    ok = open->Add(std::binary_search(sorted, sorted + sides->count, reverse, SideLess) ? 0 : 1);
  }
  MemFreePtr(&sorted);
  MemFreePtr(&keys);
  return ok;
}

template <class Visit>
bool ForEachPolygonObject(SceneObject* object, Visit&& visit) {
  if (object->GetPoints() && !visit(object)) return false;
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    if (!ForEachPolygonObject(child, visit)) return false;
  }
  return true;
}

// The points on the open boundary of every object of a part, sorted by x.
bool CollectBoundaryPoints(SceneObject* part, Array<Vector>* points) {
  const bool ok = ForEachPolygonObject(part, [&](SceneObject* object) {
    Array<PolygonSide> sides;
    Array<uint8_t> open;
    if (!CollectSides(object, &sides, &open)) return false;
    const Vector* p = object->GetPoints();
    for (int32_t i = 0; i < sides.count; ++i) {
      if (open.items[i] && !points->Add(p[sides.items[i].a])) return false;
    }
    return true;
  });
  std::sort(points->items, points->items + points->count, [](const Vector& x, const Vector& y) { return x.x < y.x; });
  return ok;
}

// The boundary points of the other part that lie strictly inside an open side.
bool FindInsertions(SceneObject* object, const Array<PolygonSide>& sides, const Array<uint8_t>& open,
                    const Array<Vector>& others, Array<Insertion>* out) {
  const Vector* p = object->GetPoints();
  for (int32_t i = 0; i < sides.count; ++i) {
    if (!open.items[i]) continue;
    const Vector& s = p[sides.items[i].a];
    const Vector& e = p[sides.items[i].b];
    const double d[3] = {double(e.x) - s.x, double(e.y) - s.y, double(e.z) - s.z};
    const double length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Far from the origin the points' own precision is coarser than the tolerance.
    const double magnitude = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z), std::fabs(e.x),
                                       std::fabs(e.y), std::fabs(e.z)});
    const double tolerance = kSeamTolerance + magnitude * 1e-6;
    if (!(length2 > 4.0 * tolerance * tolerance) || !std::isfinite(length2)) continue;
    const double length = std::sqrt(length2);
    const float low = float(std::min(s.x, e.x) - tolerance);
    const float high = float(std::max(s.x, e.x) + tolerance);
    const Vector* first = std::lower_bound(others.items, others.items + others.count, low,
                                           [](const Vector& v, float x) { return v.x < x; });
    for (const Vector* v = first; v < others.items + others.count && v->x <= high; ++v) {
      const double w[3] = {double(v->x) - s.x, double(v->y) - s.y, double(v->z) - s.z};
      const double u = (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / length2;
      if (u * length <= tolerance || (1.0 - u) * length <= tolerance) continue;
      const double off[3] = {w[0] - u * d[0], w[1] - u * d[1], w[2] - u * d[2]};
      if (off[0] * off[0] + off[1] * off[1] + off[2] * off[2] > tolerance * tolerance) continue;
      if (!out->Add({i, u, *v})) return false;
    }
  }
  std::sort(out->items, out->items + out->count, [](const Insertion& x, const Insertion& y) {
    return x.side != y.side ? x.side < y.side : x.u < y.u;
  });
  return true;
}

// The polygons of an object rebuilt with the inserted points: a triangle with
// points on one side fans from the opposite corner, with points on more sides from
// a new centre point; a quadrangle with points is first split along a-c. One pass
// counts, the second writes.
class SeamRebuild {
 public:
  SeamRebuild(SceneObject* object, const Array<PolygonSide>& sides, const Array<Insertion>& insertions)
      : object_(object), sides_(sides), insertions_(insertions) {}
  ~SeamRebuild() {
    MemFreePtr(&first_);
    MemFreePtr(&sideOf_);
    MemFreePtr(&oldTriangles_);
    MemFreePtr(&oldQuadrangles_);
  }

  bool Run() {
    basePoints_ = object_->GetPointCount();
    oldTriangleCount_ = object_->GetTriangleCount();
    oldQuadrangleCount_ = object_->GetQuadrangleCount();
    const int32_t polygons = oldTriangleCount_ + oldQuadrangleCount_;
    first_ = static_cast<int32_t*>(MemAllocArray(sides_.count, int32_t(sizeof(int32_t)), kBooleanTableTag));
    sideOf_ = static_cast<int32_t*>(MemAllocArray(polygons, int32_t(sizeof(int32_t)), kBooleanTableTag));
    oldTriangles_ = Copy(object_->GetTriangles(), oldTriangleCount_);
    oldQuadrangles_ = Copy(object_->GetQuadrangles(), oldQuadrangleCount_);
    if (!first_ || !sideOf_ || (oldTriangleCount_ && !oldTriangles_) || (oldQuadrangleCount_ && !oldQuadrangles_)) {
      return false;
    }
    // Where each side's points start among the insertions (-1: none), and each
    // polygon's first side.
    std::memset(first_, 0xff, size_t(sides_.count) * sizeof(int32_t));
    for (int32_t i = insertions_.count - 1; i >= 0; --i) first_[insertions_.items[i].side] = i;
    for (int32_t i = sides_.count - 1; i >= 0; --i) sideOf_[sides_.items[i].polygon] = i;
    for (int32_t p = 0; p < polygons; ++p) Emit(p);
    const int64_t points = int64_t(basePoints_) + insertions_.count + centres_;
    if (points > kBooleanMaxElements ||
        !ResizePolygonObject(object_, int32_t(points), -1, triangleCount_, quadrangleCount_)) {
      return false;
    }
    write_ = true;
    triangles_ = object_->GetTriangles();
    quadrangles_ = object_->GetQuadrangles();
    triangleCount_ = quadrangleCount_ = 0;
    Vector* p = object_->GetPoints();
    for (int32_t i = 0; i < insertions_.count; ++i) {
      const Insertion& insertion = insertions_.items[i];
      p[basePoints_ + i] = insertion.position;
      InterpolateUv(basePoints_ + i, sides_.items[insertion.side].a, sides_.items[insertion.side].b, insertion.u);
    }
    nextCentre_ = basePoints_ + insertions_.count;
    for (int32_t polygon = 0; polygon < polygons; ++polygon) Emit(polygon);
    return BuildEdges(object_) != 0;
  }

 private:
  template <class T>
  static T* Copy(const T* items, int32_t count) {
    if (!items || count <= 0) return nullptr;
    auto* copy = static_cast<T*>(MemAllocArray(count, int32_t(sizeof(T)), kBooleanTableTag));
    if (copy) std::memcpy(copy, items, size_t(count) * sizeof(T));
    return copy;
  }

  // Texture coordinates of the new point, u along a->b (or the mean of three).
  void BlendUv(int32_t to, const int32_t* from, const double* weights, int32_t n) {
    for (int32_t type : {TAG_UV, TAG_UVW}) {
      Tag* tag = object_->GetTag(type);
      if (!tag || tag->GetCount() <= to || !tag->GetData()) continue;
      const int32_t size = type == TAG_UV ? 2 : 3;
      auto* v = static_cast<float*>(tag->GetData());
      for (int32_t k = 0; k < size; ++k) {
        double value = 0;
        for (int32_t i = 0; i < n; ++i) value += weights[i] * v[size * int64_t(from[i]) + k];
        v[size * int64_t(to) + k] = float(value);
      }
    }
  }
  void InterpolateUv(int32_t to, int32_t a, int32_t b, double u) {
    const int32_t from[2] = {a, b};
    const double weights[2] = {1.0 - u, u};
    BlendUv(to, from, weights, 2);
  }

  void AddTriangle(int32_t a, int32_t b, int32_t c) {
    if (write_) triangles_[triangleCount_] = {a, b, c};
    ++triangleCount_;
  }

  bool HasPoints(int32_t side) const { return side >= 0 && first_[side] >= 0; }

  // The triangle c[0..2] whose sides run along the object's sides side[0..2]
  // (-1: a diagonal, which has no points).
  void EmitTriangle(const int32_t c[3], const int32_t side[3]) {
    int32_t withPoints = 0, only = 0;
    for (int32_t k = 0; k < 3; ++k) {
      if (HasPoints(side[k])) {
        ++withPoints;
        only = k;
      }
    }
    if (withPoints == 0) {
      AddTriangle(c[0], c[1], c[2]);
      return;
    }
    int32_t apex = c[(only + 2) % 3];
    if (withPoints > 1) {
      ++centres_;
      if (write_) {
        apex = nextCentre_++;
        Vector* p = object_->GetPoints();
        Vector centre;
        for (int32_t k = 0; k < 3; ++k) centre.Add(p[c[k]]);
        centre.Scale(1.0f / 3.0f);
        p[apex] = centre;
        const double thirds[3] = {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0};
        BlendUv(apex, c, thirds, 3);
      }
    }
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t from = c[k], to = c[(k + 1) % 3];
      if (!HasPoints(side[k])) {
        if (withPoints > 1) AddTriangle(from, to, apex);
        continue;
      }
      // The side's points in order from its start towards its end.
      int32_t previous = from;
      for (int32_t i = first_[side[k]]; i < insertions_.count && insertions_.items[i].side == side[k]; ++i) {
        AddTriangle(previous, basePoints_ + i, apex);
        previous = basePoints_ + i;
      }
      AddTriangle(previous, to, apex);
    }
  }

  void Emit(int32_t polygon) {
    const bool triangle = polygon < oldTriangleCount_;
    const int32_t n = triangle ? 3 : 4;
    int32_t c[4], s[4];
    bool any = false;
    if (triangle) {
      const Triangle& t = oldTriangles_[polygon];
      c[0] = t.a, c[1] = t.b, c[2] = t.c;
    } else {
      const Quadrangle& q = oldQuadrangles_[polygon - oldTriangleCount_];
      c[0] = q.a, c[1] = q.b, c[2] = q.c, c[3] = q.d;
    }
    for (int32_t k = 0; k < n; ++k) {
      s[k] = sideOf_[polygon] + k;
      any = any || HasPoints(s[k]);
    }
    if (triangle) {
      EmitTriangle(c, s);
    } else if (!any) {
      if (write_) quadrangles_[quadrangleCount_] = {c[0], c[1], c[2], c[3]};
      ++quadrangleCount_;
    } else {
      const int32_t c1[3] = {c[0], c[1], c[2]}, s1[3] = {s[0], s[1], -1};
      const int32_t c2[3] = {c[0], c[2], c[3]}, s2[3] = {-1, s[2], s[3]};
      EmitTriangle(c1, s1);
      EmitTriangle(c2, s2);
    }
  }

  SceneObject* object_;
  const Array<PolygonSide>& sides_;
  const Array<Insertion>& insertions_;
  int32_t* first_ = nullptr;
  int32_t* sideOf_ = nullptr;
  Triangle* oldTriangles_ = nullptr;
  Quadrangle* oldQuadrangles_ = nullptr;
  int32_t oldTriangleCount_ = 0;
  int32_t oldQuadrangleCount_ = 0;
  int32_t basePoints_ = 0;
  bool write_ = false;
  Triangle* triangles_ = nullptr;
  Quadrangle* quadrangles_ = nullptr;
  int32_t triangleCount_ = 0;
  int32_t quadrangleCount_ = 0;
  int32_t centres_ = 0;
  int32_t nextCentre_ = 0;
};

// Puts the other part's boundary points into the open sides of every object.
bool InsertSeamPoints(SceneObject* part, const Array<Vector>& others) {
  return ForEachPolygonObject(part, [&](SceneObject* object) {
    Array<PolygonSide> sides;
    Array<uint8_t> open;
    Array<Insertion> insertions;
    if (!CollectSides(object, &sides, &open) || !FindInsertions(object, sides, open, others, &insertions)) {
      return false;
    }
    if (!insertions.count) return true;
    SeamRebuild rebuild(object, sides, insertions);
    return rebuild.Run();
  });
}

}  // namespace

int32_t CloseSeams(BooleanState* state, SceneObject* partA, SceneObject* partB) {
  Array<Vector> pointsA, pointsB;
  if (!CollectBoundaryPoints(partA, &pointsA) || !CollectBoundaryPoints(partB, &pointsB) ||
      !InsertSeamPoints(partA, pointsB) || !InsertSeamPoints(partB, pointsA)) {
    state->error = BOOLEAN_NO_MEMORY;
    return 0;
  }
  return 1;
}

}  // namespace vorlan
