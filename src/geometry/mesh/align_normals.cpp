#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

#include "geometry/mesh/align_normals.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/mesh/mesh_view.h"
#include "platform/os/sorter.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr int32_t kSideListMemoryTag = 452465;
constexpr int32_t kPolygonBitsMemoryTag = 452466;
constexpr int32_t kPendingMemoryTag = 452467;
// Deeper polygons wait in the pending set, so large meshes do not exhaust the stack.
constexpr int32_t kMaxVisitDepth = 400;

struct Side {
  int32_t low;
  int32_t high;
  int32_t polygon;
};

class SideOrder : public Sorter {
 public:
  int32_t Compare(const void* a, const void* b) override {
    const auto* p = static_cast<const Side*>(a);
    const auto* q = static_cast<const Side*>(b);
    if (p->low != q->low) return p->low < q->low ? -1 : 1;
    if (p->high != q->high) return p->high < q->high ? -1 : 1;
    return 0;
  }
};

class BitSet {
 public:
  BitSet(int64_t bits, int64_t* steps) : words_((bits + 63) / 64, kPolygonBitsMemoryTag), steps_(steps) {}
  bool Valid() const { return words_.get() != nullptr; }
  bool Test(int32_t i) const { return (words_[i >> 6] >> (i & 63)) & 1; }
  void Set(int32_t i) { words_[i >> 6] |= uint64_t(1) << (i & 63); }
  // The first clear bit at or after start below bits; -1 when none.
  int32_t NextClear(int32_t start, int32_t bits) const;

 private:
  MeshScratch<uint64_t> words_;
  int64_t* steps_;
};

// A word at a time.
int32_t BitSet::NextClear(int32_t start, int32_t bits) const {
  int32_t i = start;
  while (i < bits) {
    ++*steps_;
    const uint64_t word = ~words_[i >> 6] & (~uint64_t(0) << (i & 63));
    if (word) {
      const int32_t found = (i & ~63) + std::countr_zero(word);
      return found < bits ? found : -1;
    }
    i = (i & ~63) + 64;
  }
  return -1;
}

// The polygons waiting for their neighbours, handed out in the order a scan
// that goes round from the cursor meets them: those at or after the cursor in
// ascending order, then those before it. Two heaps rather than a scan of a bit
// set, so that a drain costs what is pending, not the size of the mesh (a mesh
// of many small pieces drains once per piece). Each polygon waits at most once.
class PendingQueue {
 public:
  PendingQueue(int32_t capacity, int64_t* steps)
      : first_(capacity, kPendingMemoryTag), second_(capacity, kPendingMemoryTag), steps_(steps) {}
  bool Valid() const { return first_.get() && second_.get(); }
  void SetCursor(int32_t cursor) { cursor_ = cursor; }
  void Add(int32_t polygon);
  // The next polygon, which becomes the cursor; -1 when none waits.
  int32_t Next();

 private:
  struct Heap {
    int32_t* items;
    int32_t count;
  };
  static void Push(Heap& heap, int32_t polygon) {
    heap.items[heap.count++] = polygon;
    std::push_heap(heap.items, heap.items + heap.count, std::greater<int32_t>());
  }

  MeshScratch<int32_t> first_;
  MeshScratch<int32_t> second_;
  Heap ahead_{first_.get(), 0};
  Heap behind_{second_.get(), 0};
  int32_t cursor_ = 0;
  int64_t* steps_;
};

void PendingQueue::Add(int32_t polygon) {
  ++*steps_;
  Push(polygon >= cursor_ ? ahead_ : behind_, polygon);
}

int32_t PendingQueue::Next() {
  // Past the last polygon the scan goes round to the first.
  if (ahead_.count == 0) std::swap(ahead_, behind_);
  if (ahead_.count == 0) return -1;
  ++*steps_;
  std::pop_heap(ahead_.items, ahead_.items + ahead_.count, std::greater<int32_t>());
  cursor_ = ahead_.items[--ahead_.count];
  return cursor_;
}

class Aligner {
 public:
  Aligner(const MeshView& mesh, int64_t* steps)
      : mesh_(mesh),
        polygons_(mesh.triangleCount + mesh.quadrangleCount),
        sides_(3 * int64_t(mesh.triangleCount) + 4 * int64_t(mesh.quadrangleCount), kSideListMemoryTag),
        visited_(polygons_, steps),
        pending_(polygons_, steps),
        steps_(steps) {}

  int32_t Run();

 private:
  int32_t* Corners(int32_t polygon) const {
    return polygon < mesh_.triangleCount ? &mesh_.triangles[polygon].a
                                         : &mesh_.quadrangles[polygon - mesh_.triangleCount].a;
  }
  int32_t CornerCount(int32_t polygon) const { return polygon < mesh_.triangleCount ? 3 : 4; }
  int32_t SideCount() const { return 3 * mesh_.triangleCount + 4 * mesh_.quadrangleCount; }
  void BuildSides();
  void Visit(int32_t polygon, int32_t from, int32_t to, int32_t depth);
  void Propagate(int32_t from, int32_t to, int32_t polygon, int32_t depth);

  const MeshView& mesh_;
  int32_t polygons_;
  MeshScratch<Side> sides_;
  BitSet visited_;
  PendingQueue pending_;
  SideOrder order_;
  int64_t* steps_;
};

void Aligner::BuildSides() {
  int32_t n = 0;
  for (int32_t p = 0; p < polygons_; ++p) {
    const int32_t* c = Corners(p);
    const int32_t count = CornerCount(p);
    for (int32_t k = 0; k < count; ++k) {
      const int32_t a = c[k];
      const int32_t b = c[(k + 1) % count];
      sides_[n++] = Side{std::min(a, b), std::max(a, b), p};
    }
  }
  order_.Sort(sides_.get(), n, int32_t(sizeof(Side)));
}

void Aligner::Visit(int32_t polygon, int32_t from, int32_t to, int32_t depth) {
  ++*steps_;
  visited_.Set(polygon);
  int32_t* c = Corners(polygon);
  const int32_t count = CornerCount(polygon);
  // A seed (from = to) keeps its orientation; a neighbour that runs along the
  // shared side the same way faces the other way and is turned.
  for (int32_t k = 0; from != to && k < count; ++k) {
    if (c[k] == from && c[(k + 1) % count] == to) {
      // (a, b, c) becomes (c, b, a), (a, b, c, d) becomes (a, d, c, b).
      if (count == 3) {
        std::swap(c[0], c[2]);
      } else {
        std::swap(c[1], c[3]);
      }
      break;
    }
  }
  if (depth > kMaxVisitDepth) {
    pending_.Add(polygon);
    return;
  }
  for (int32_t k = 0; k < count; ++k) Propagate(c[k], c[(k + 1) % count], polygon, depth);
}

void Aligner::Propagate(int32_t from, int32_t to, int32_t polygon, int32_t depth) {
  const Side key{std::min(from, to), std::max(from, to), 0};
  const int32_t total = SideCount();
  auto* first = static_cast<Side*>(order_.Find(&key, sides_.get(), total, int32_t(sizeof(Side))));
  if (!first) return;
  int32_t neighbours[2] = {-1, -1};
  int32_t found = 0;
  int32_t run = 0;
  for (const Side* s = first; s < sides_.get() + total && order_.Compare(&key, s) == 0; ++s) {
    // More than two polygons on one side carry no orientation across it.
    if (++run > 2) return;
    if (s->polygon != polygon && found < 2) neighbours[found++] = s->polygon;
  }
  for (int32_t i = 0; i < found; ++i) {
    if (!visited_.Test(neighbours[i])) Visit(neighbours[i], from, to, depth + 1);
  }
}

int32_t Aligner::Run() {
  if (polygons_ == 0) return 1;
  if (!sides_.get() || !visited_.Valid() || !pending_.Valid()) return 0;
  BuildSides();
  int32_t seed = 0;
  while ((seed = visited_.NextClear(seed, polygons_)) >= 0) {
    pending_.SetCursor(seed);
    Visit(seed, 0, 0, 0);
    if (visited_.NextClear(seed, polygons_) < 0) break;
    for (int32_t p = pending_.Next(); p >= 0; p = pending_.Next()) Visit(p, 0, 0, 0);
  }
  return 1;
}

}  // namespace

int32_t AlignMeshNormals(SceneObject* object, int64_t* steps) {
  int64_t ignored = 0;
  if (!IsPolygonMesh(object)) return 1;
  const MeshView mesh = ViewMesh(object);
  return Aligner(mesh, steps ? steps : &ignored).Run();
}

int32_t AlignPolygonNormals(SceneObject* object, int32_t recurse) {
  if (!object) return 0;
  if (!AlignMeshNormals(object, nullptr)) return 0;
  if (!recurse) return 1;
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    if (!AlignPolygonNormals(child, 1)) return 0;
  }
  return 1;
}

}  // namespace vorlan
