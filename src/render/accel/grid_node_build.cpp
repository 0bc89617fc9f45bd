// A node's grid, built at the first query that enters the node: one pass over
// its faces, spheres and child nodes counts per cell and keeps the entries,
// which then fill one packed block of the cell table and its lists.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/math/box.h"
#include "platform/os/memory.h"
#include "platform/os/memory_pool.h"
#include "render/accel/grid_node.h"
#include "render/context/render_context.h"
#include "render/convert/render_object.h"
#include "render/prepare/face_normals.h"
#include "render/prepare/mesh_records.h"
#include "render/prepare/preparation_tasks.h"

namespace vorlan {

namespace {

// Tag of the per-worker scratch block.
constexpr int32_t kGridScratchTag = 5236;
// About 20 to 50 microseconds of pauses: longer than most single grids take
// to build, far shorter than a wake-up on a busy machine.
constexpr int32_t kBuildSpins = 2000;
constexpr int32_t kSpinsPerTry = 64;

inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// A face counts like this many items towards the resolution. Faces lie on
// surfaces, which cross only about n^(2/3) of a grid's n cells: at one cell a
// face each such cell listed about n^(1/3) faces (10 for a 1,000-face sphere),
// and every ray that leaves a mesh's surface tests the faces of the cells it
// starts in. Four items give 1.6 times the cells along each axis.
constexpr int32_t kFaceWeight = 4;
// A child node counts like this many items towards the resolution.
constexpr int32_t kChildWeight = 10;
// Beyond this many cells a face counts once: four times the cells of a mesh of
// millions of faces (ten cells an item on a flat one) would cost more memory
// than the tests they save, and bring its table four times nearer the block
// limit, where the picture would fail.
constexpr int64_t kMostWeightedCells = int64_t(1) << 24;
// Spheres below this radius stay out of the grids; the rasteriser ignores them too.
constexpr float kMinSphereRadius = 0.00001f;

// The box of corners enlarged on each axis by 0.0005 of its extent on both
// sides, made in locals (the compiler cannot tell the outputs from the corners).
template <int32_t count>
void EnlargedBox(const Vector* corners, Vector* lo, Vector* hi) {
  Vector l, h;
  BoxInit(l, h);
  // Unrolled: the loop's copies of the six bounds cost more than the bounds.
#pragma GCC unroll 4
  for (int32_t k = 0; k < count; ++k) BoxExtend(l, h, corners[k].x, corners[k].y, corners[k].z);
  const float gx = 0.0005f * (h.x - l.x), gy = 0.0005f * (h.y - l.y), gz = 0.0005f * (h.z - l.z);
  *lo = Vector(l.x - gx, l.y - gy, l.z - gz);
  *hi = Vector(h.x + gx, h.y + gy, h.z + gz);
}

}  // namespace

struct GridNode::Fill {
  struct Entry {
    int32_t cell, item;
  };
  // The build's working memory is the worker's grid scratch, kept from build
  // to build (a block per build cost pool calls under the memory lock and,
  // for the entries, fresh pages): the corner terms (one a cell corner along
  // each axis), the counts and the entries.
  RenderContext* context = nullptr;
  double* terms = nullptr;
  // Every entry of a face or sphere in the order it was made, so that the
  // lists are filled without classifying the items a second time.
  Entry* entries = nullptr;
  int64_t entryCount = 0;
  int64_t entryCapacity = 0;
  // Child boxes cost nothing to place again: they are not kept but measured
  // (cells of their ranges), counted into the cell words and then placed
  // straight into the lists, after the objects as before. The root of a large
  // scene has hundreds of thousands of them, whose kept entries cost more in
  // fresh pages than in placing.
  enum class Pass { kMeasure, kCount, kPlace } pass = Pass::kMeasure;
  int64_t childCells = 0;
  // Per cell; null while a grid that counts in its table is measured.
  int32_t* counts = nullptr;
  int32_t* table = nullptr;

  // Takes the scratch for the terms of a grid of the node's resolution, its
  // counts (when it has any) and about `hint` entries; 0 without memory.
  int32_t Take(const GridNode& node, bool withCounts, int64_t hint) {
    termsDoubles = int64_t(node.nx) + node.ny + node.nz + 3;
    countWords = withCounts ? (int64_t(node.nx) * node.ny * node.nz + 1) / 2 * 2 : 0;
    if (!Place(hint, false)) return 0;
    if (withCounts) {
      counts = reinterpret_cast<int32_t*>(terms + termsDoubles);
      std::memset(counts, 0, size_t(countWords) * sizeof(int32_t));
    }
    return 1;
  }
  // Room for `more` entries; the scratch (the terms with it) may move. 0 when
  // it cannot grow.
  int32_t Reserve(int64_t more) {
    if (entryCount + more <= entryCapacity) return 1;
    return Place(std::max(entryCapacity * 2 + 64, entryCount + more), true);
  }
  // Within the room reserved.
  void Enter(const GridNode& node, int32_t x, int32_t y, int32_t z, int32_t item) {
    const int32_t index = z + node.nz * (y + node.ny * x);
    if (counts) ++counts[index];
    entries[entryCount++] = Entry{index, item};
  }

 private:
  int64_t termsDoubles = 0;
  int64_t countWords = 0;

  // Lays out the scratch for `capacity` entries, taking a larger block when
  // needed; keep: carry the counts and entries over.
  int32_t Place(int64_t capacity, bool keep) {
    const int64_t front = termsDoubles * int64_t(sizeof(double)) + countWords * int64_t(sizeof(int32_t));
    const int64_t bytes = front + capacity * int64_t(sizeof(Entry));
    if (bytes >= kMaxBlockSize) return 0;
    if (context->gridScratchBytes < bytes) {
      auto* block = static_cast<uint8_t*>(MemAlloc(int32_t(bytes), kGridScratchTag));
      if (!block) return 0;
      if (keep) std::memcpy(block, context->gridScratch, size_t(front + entryCount * int64_t(sizeof(Entry))));
      MemFreePtr(&context->gridScratch);
      context->gridScratch = block;
      context->gridScratchBytes = int32_t(bytes);
    }
    terms = reinterpret_cast<double*>(context->gridScratch);
    if (counts) counts = reinterpret_cast<int32_t*>(terms + termsDoubles);
    entries = reinterpret_cast<Entry*>(context->gridScratch + front);
    entryCapacity = (context->gridScratchBytes - front) / int64_t(sizeof(Entry));
    return 1;
  }
};

namespace {

// A value over the cell corners of a range that is a sum of one term per axis
// minus a constant (a plane's n.p - d, a sphere's |p - c|^2 - r^2), with the
// terms kept per corner column, row and slab in the fill's scratch.
struct CornerTerms {
  double* ax;
  double* ay;
  double* az;
  bool finite = false;  // every term a finite number (set for faces)

  double At(int32_t i, int32_t j, int32_t k) const { return ax[i] + ay[j] + az[k]; }
  // Corner c (bit 0 x, 1 y, 2 z) of the cell at (i, j, k) of the range.
  double Corner(int32_t i, int32_t j, int32_t k, int32_t c) const { return At(i + (c & 1), j + ((c >> 1) & 1), k + (c >> 2)); }
};

// Cell corner coordinates of a range along one axis.
float CornerCoordinate(float lo, float cellSize, int32_t k) { return lo + float(k) * cellSize; }

// GridNode::CellRange along one axis, inline for the per-face path.
int32_t CellOf(float p, float lo, float extent, int32_t n) {
  const float c = (p - lo) / extent * float(n);
  if (!(c >= 1.0f)) return 0;
  return c >= float(n - 1) ? n - 1 : int32_t(c);
}

}  // namespace

// Both face and sphere walk the cell range of a box and classify the corners,
// each corner's value summed only when the classification asks for it.
template <class Classify>
static int32_t WalkRange(GridNode* node, GridNode::Fill* fill, int32_t item, const Vector& boxMin,
                         const Vector& boxMax, const Classify& classify) {
  const int32_t x0 = CellOf(boxMin.x, node->min.x, node->size.x, node->nx);
  const int32_t y0 = CellOf(boxMin.y, node->min.y, node->size.y, node->ny);
  const int32_t z0 = CellOf(boxMin.z, node->min.z, node->size.z, node->nz);
  const int32_t x1 = CellOf(boxMax.x, node->min.x, node->size.x, node->nx);
  const int32_t y1 = CellOf(boxMax.y, node->min.y, node->size.y, node->ny);
  const int32_t z1 = CellOf(boxMax.z, node->min.z, node->size.z, node->nz);
  if (x1 < x0 || y1 < y0 || z1 < z0) return 1;  // a box that is not a number
  // Room for an entry in every cell of the range first, so that the scratch
  // does not move under the terms during the walk.
  if (!fill->Reserve(int64_t(x1 - x0 + 1) * (y1 - y0 + 1) * (z1 - z0 + 1))) return 0;
  const int32_t cx = x1 - x0 + 2, cy = y1 - y0 + 2, cz = z1 - z0 + 2;
  CornerTerms terms;
  terms.ax = fill->terms;
  terms.ay = terms.ax + cx;
  terms.az = terms.ay + cy;
  classify.Terms(node, x0, y0, z0, cx, cy, cz, &terms);
  for (int32_t z = z0; z <= z1; ++z) {
    for (int32_t y = y0; y <= y1; ++y) {
      for (int32_t x = x0; x <= x1; ++x) {
        if (classify.Enters(node, x, y, z, terms, x - x0, y - y0, z - z0)) fill->Enter(*node, x, y, z, item);
      }
    }
  }
  return 1;
}

namespace {

struct FaceClassify {
  const float* plane;

  void Terms(const GridNode* node, int32_t x0, int32_t y0, int32_t z0, int32_t cx, int32_t cy, int32_t cz,
             CornerTerms* t) const {
    double sum = 0.0;  // not finite when a term is not
    for (int32_t k = 0; k < cx; ++k) sum += t->ax[k] = double(plane[0]) * CornerCoordinate(node->min.x, node->cellSize.x, x0 + k);
    for (int32_t k = 0; k < cy; ++k) sum += t->ay[k] = double(plane[1]) * CornerCoordinate(node->min.y, node->cellSize.y, y0 + k);
    for (int32_t k = 0; k < cz; ++k) {
      sum += t->az[k] = double(plane[2]) * CornerCoordinate(node->min.z, node->cellSize.z, z0 + k) - double(plane[3]);
    }
    t->finite = std::isfinite(sum);
  }
  // A cell with all eight corners strictly on one side of the plane is left out;
  // corners on the plane (or not numbers) count for neither side.
  bool Enters(const GridNode*, int32_t, int32_t, int32_t, const CornerTerms& t, int32_t i, int32_t j, int32_t k) const {
    if (t.finite) {
      // Rounding keeps the order of sums, so the corner of the least (most)
      // term on each axis has the least (most) value of the eight as summed.
      const double lo = std::min(t.ax[i], t.ax[i + 1]) + std::min(t.ay[j], t.ay[j + 1]) + std::min(t.az[k], t.az[k + 1]);
      const double hi = std::max(t.ax[i], t.ax[i + 1]) + std::max(t.ay[j], t.ay[j + 1]) + std::max(t.az[k], t.az[k + 1]);
      return !(lo > 0.0) && !(hi < 0.0);
    }
    // The first corner off the first one's side decides.
    const double first = t.Corner(i, j, k, 0);
    if (!(first > 0.0) && !(first < 0.0)) return true;
    const bool above = first > 0.0;
    for (int32_t c = 1; c < 8; ++c) {
      const double v = t.Corner(i, j, k, c);
      if (above ? !(v > 0.0) : !(v < 0.0)) return true;
    }
    return false;
  }
};

struct SphereClassify {
  Vector centre;
  float radius;

  void Terms(const GridNode* node, int32_t x0, int32_t y0, int32_t z0, int32_t cx, int32_t cy, int32_t cz,
             CornerTerms* t) const {
    auto square = [](double d) { return d * d; };
    for (int32_t k = 0; k < cx; ++k) t->ax[k] = square(CornerCoordinate(node->min.x, node->cellSize.x, x0 + k) - double(centre.x));
    for (int32_t k = 0; k < cy; ++k) t->ay[k] = square(CornerCoordinate(node->min.y, node->cellSize.y, y0 + k) - double(centre.y));
    for (int32_t k = 0; k < cz; ++k) {
      t->az[k] = square(CornerCoordinate(node->min.z, node->cellSize.z, z0 + k) - double(centre.z)) -
                 double(radius) * radius;
    }
  }
  // Cells wholly inside the sphere hold none of its surface; the others near
  // enough to its centre get it.
  bool Enters(const GridNode* node, int32_t x, int32_t y, int32_t z, const CornerTerms& t, int32_t i, int32_t j,
              int32_t k) const {
    bool inside = true;
    for (int32_t c = 0; c < 8 && inside; ++c) inside = t.Corner(i, j, k, c) < 0.0;
    if (inside) return false;
    const Vector& s = node->cellSize;
    const double dx = node->min.x + (x + 0.5) * s.x - centre.x;
    const double dy = node->min.y + (y + 0.5) * s.y - centre.y;
    const double dz = node->min.z + (z + 0.5) * s.z - centre.z;
    const double reach = radius + std::sqrt(double(s.x) * s.x + double(s.y) * s.y + double(s.z) * s.z);
    return dx * dx + dy * dy + dz * dz <= reach * reach;
  }
};

}  // namespace

int32_t GridNode::InsertFace(Fill* fill, int32_t element, const float* plane, const Vector& boxMin,
                             const Vector& boxMax) {
  return WalkRange(this, fill, element, boxMin, boxMax, FaceClassify{plane});
}

int32_t GridNode::InsertSphere(Fill* fill, int32_t element, const Vector& centre, float radius) {
  if (!(radius >= kMinSphereRadius)) return 1;
  Vector lo, hi;
  const Vector corners[2] = {Vector(centre.x - radius, centre.y - radius, centre.z - radius),
                             Vector(centre.x + radius, centre.y + radius, centre.z + radius)};
  EnlargedBox<2>(corners, &lo, &hi);
  return WalkRange(this, fill, element, lo, hi, SphereClassify{centre, radius});
}

void GridNode::InsertChild(Fill* fill, int32_t item, const Vector& boxMin, const Vector& boxMax) {
  int32_t x0, y0, z0, x1, y1, z1;
  CellRange(boxMin, &x0, &y0, &z0);
  CellRange(boxMax, &x1, &y1, &z1);
  if (fill->pass == Fill::Pass::kMeasure) {
    if (x1 >= x0 && y1 >= y0 && z1 >= z0) fill->childCells += int64_t(x1 - x0 + 1) * (y1 - y0 + 1) * (z1 - z0 + 1);
    return;
  }
  // A child covers whole runs of z cells: the row's first cell once per run.
  const bool counting = fill->pass == Fill::Pass::kCount;
  for (int32_t x = x0; x <= x1; ++x) {
    for (int32_t y = y0; y <= y1; ++y) {
      const int32_t row = nz * (y + ny * x);
      if (counting) {
        for (int32_t z = z0; z <= z1; ++z) ++fill->counts[row + z];
        continue;
      }
      for (int32_t z = z0; z <= z1; ++z) {
        int32_t* list = fill->table + fill->table[row + z];
        list[1 + list[0]++] = item;
      }
    }
  }
}

namespace {

// Enters one object's faces or sphere; 0 on failure. Runs under the node's
// lock, after its meshes' deferred records were made (MakeMembersRecords).
// A node of one mesh (localMesh) names a face by its index in it.
int32_t EnterObject(GridNode* node, GridNode::Fill* fill, RenderObject& object) {
  if (object.kind == RENDER_MESH) {
    Vector corners[4], lo, hi;
    const bool local = node->localMesh >= 0;
    const int32_t triangleItems = local ? 0 : object.firstTriangleIndex;
    const int32_t quadrangleItems = local ? object.triangleCount : object.firstQuadrangleIndex;
    for (int32_t f = 0; f < object.triangleCount; ++f) {
      const Triangle& t = object.triangles[f];
      corners[0] = object.points[t.a];
      corners[1] = object.points[t.b];
      corners[2] = object.points[t.c];
      EnlargedBox<3>(corners, &lo, &hi);
      if (!node->InsertFace(fill, triangleItems + f, object.trianglePlanes + kTrianglePlaneReals * f, lo, hi)) {
        return 0;
      }
    }
    for (int32_t f = 0; f < object.quadrangleCount; ++f) {
      const Quadrangle& q = object.quadrangles[f];
      corners[0] = object.points[q.a];
      corners[1] = object.points[q.b];
      corners[2] = object.points[q.c];
      corners[3] = object.points[q.d];
      EnlargedBox<4>(corners, &lo, &hi);
      if (!node->InsertFace(fill, quadrangleItems + f, object.quadranglePlanes + kQuadranglePlaneReals * f, lo, hi)) {
        return 0;
      }
    }
  } else if (object.kind == RENDER_SPHERE) {
    if (!node->InsertSphere(fill, object.firstTriangleIndex, object.centre, object.halfSize.x)) return 0;
  }
  return 1;
}

// Calls child with the index of each child node, ascending.
template <class Child>
void ForEachChild(const GridNode* node, const RenderContext* context, const Child& child) {
  if (node->listed) {
    for (int32_t c = 0; c < node->childCount; ++c) child(node->children[c]);
    return;
  }
  for (int32_t i = 0; i < context->gridNodeCount; ++i) {
    if (context->gridNodes[i].parent == node) child(i);
  }
}

// Calls object with the scene index of each of the node's objects, then child
// with the index of each child node, ascending; stops when object answers false.
template <class Object, class Child>
bool ForEachItem(const GridNode* node, const RenderContext* context, const Object& object, const Child& child) {
  const RenderSceneData& scene = context->scene;
  if (node->listed) {
    for (int32_t m = 0; m < node->memberCount; ++m) {
      if (!object(node->members[m])) return false;
    }
  } else {
    for (int32_t k = 0; k < scene.objectCount; ++k) {
      if (scene.objects[k].gridNode == node && !object(k)) return false;
    }
  }
  ForEachChild(node, context, child);
  return true;
}

void EnterChild(GridNode* node, GridNode::Fill* fill, RenderContext* context, int32_t i) {
  const GridNode& box = context->gridNodes[i];
  node->InsertChild(fill, GridNode::kChildItem + i, box.min, box.max);
}

// Enters every item of the node; 0 on failure or a break request.
int32_t EnterItems(GridNode* node, GridNode::Fill* fill, RenderContext* context) {
  auto object = [&](int32_t k) {
    return EnterObject(node, fill, context->scene.objects[k]) && !context->TestBreak();
  };
  return ForEachItem(node, context, object, [&](int32_t i) { EnterChild(node, fill, context, i); }) ? 1 : 0;
}

// The child boxes again, into the lists after the objects' entries.
void PlaceChildren(GridNode* node, GridNode::Fill* fill, RenderContext* context) {
  ForEachChild(node, context, [&](int32_t i) { EnterChild(node, fill, context, i); });
}

// The deferred records of the node's meshes, made before their faces are
// counted: a mesh whose split waited gets its faces with them.
int32_t MakeMembersRecords(const GridNode* node, RenderContext* context) {
  auto object = [&](int32_t k) {
    RenderObject& o = context->scene.objects[k];
    return o.kind != RENDER_MESH || MakeDeferredMeshRecords(context->scene.pool, context->elementTable, &o);
  };
  return ForEachItem(node, context, object, [](int32_t) {}) ? 1 : 0;
}

// The node's own faces and its children.
int64_t CountItems(const GridNode* node, const RenderContext* context, int32_t* children) {
  int64_t faces = 0;
  auto object = [&](int32_t k) {
    const RenderObject& o = context->scene.objects[k];
    if (o.kind == RENDER_MESH) faces += o.triangleCount + o.quadrangleCount;
    return true;
  };
  ForEachItem(node, context, object, [](int32_t) {});
  *children = 0;
  ForEachChild(node, context, [&](int32_t) { ++*children; });
  return faces;
}

bool MayHaveBall(const GridNode& node) { return node.listed && node.memberCount == 1 && node.childCount == 0; }

bool OfOneMesh(const GridNode& node, const RenderContext* context) {
  return MayHaveBall(node) && context->scene.objects[node.members[0]].kind == RENDER_MESH;
}

// The ball of a node that holds one mesh and nothing else, centred on the box;
// under the node's lock, once.
void SetMeshBall(GridNode* node, const RenderContext* context) {
  if (!MayHaveBall(*node)) return;
  const RenderObject& mesh = context->scene.objects[node->members[0]];
  if (mesh.kind != RENDER_MESH || mesh.pointCount <= 0 || !mesh.points) return;
  const Vector c(0.5f * (node->min.x + node->max.x), 0.5f * (node->min.y + node->max.y),
                 0.5f * (node->min.z + node->max.z));
  double reach = 0.0;
  for (int32_t k = 0; k < mesh.pointCount; ++k) {
    const Vector& p = mesh.points[k];
    const double dx = double(p.x) - c.x, dy = double(p.y) - c.y, dz = double(p.z) - c.z;
    reach = std::max(reach, dx * dx + dy * dy + dz * dz);
  }
  reach = std::sqrt(reach);
  // The face tests' float plane records and areas accept points within about
  // 1e-6 of a face's size outside it; the margin is far beyond that.
  const double far = std::max({std::fabs(double(c.x)), std::fabs(double(c.y)), std::fabs(double(c.z))});
  const double radius = reach * 1.001 + 1e-5 * (far + reach);
  if (!std::isfinite(radius) || radius <= 0.0) return;
  node->ballCentre = c;
  node->ballRadius = float(radius);
}

// Small grid tables are cut from the building worker's own stretch of the
// frame pool: ten thousand small grids built by eight workers would otherwise
// queue at the memory lock once each.
constexpr int32_t kTableStretchBytes = 64 * 1024;
constexpr int32_t kLargestStretchTable = 4 * 1024;

int32_t* TakeTable(RenderContext* context, MemoryPool* pool, int32_t bytes) {
  const int32_t rounded = MemoryPool::RoundSize(bytes);
  if (rounded > kLargestStretchTable) return static_cast<int32_t*>(PoolAlloc(pool, bytes, false));
  if (context->gridTablesLeft < rounded) {
    // The rest of the old stretch stays unused until the frame pool goes.
    context->gridTables = static_cast<char*>(PoolAlloc(pool, kTableStretchBytes, false));
    context->gridTablesLeft = context->gridTables ? kTableStretchBytes : 0;
    if (!context->gridTables) return nullptr;
  }
  auto* table = reinterpret_cast<int32_t*>(context->gridTables);
  context->gridTables += rounded;
  context->gridTablesLeft -= rounded;
  return table;
}

// The unused end of a table taken for `mostBytes` of which `usedBytes` are used.
void GiveBackTableRest(RenderContext* context, MemoryPool* pool, int32_t* table, int32_t mostBytes, int32_t usedBytes) {
  const int32_t rounded = MemoryPool::RoundSize(mostBytes);
  char* rest = reinterpret_cast<char*>(table) + usedBytes;
  if (rounded > kLargestStretchTable) {
    void* block = rest;
    PoolFree(pool, &block, rounded - usedBytes);
  } else if (reinterpret_cast<char*>(table) + rounded == context->gridTables) {
    context->gridTables = rest;
    context->gridTablesLeft += rounded - usedBytes;
  }
}

}  // namespace

void GridNode::KnowBall(const RenderContext* context) {
  if (!MayHaveBall(*this) || ballKnown.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> guard(buildLock);
  if (ballKnown.load(std::memory_order_relaxed)) return;
  SetMeshBall(this, context);
  ballKnown.store(true, std::memory_order_release);
}

int32_t GridNode::Build(RenderContext* context) {
  // Another worker's build of this node takes microseconds: spin on it a
  // while before sleeping on the lock, since on a loaded machine a thread put
  // to sleep waits milliseconds for a processor when it is woken. A small node
  // without meshes is then built here as well: its builder may be the one the
  // system has put aside.
  // The lock is tried only now and then: each try takes its cache line from
  // the builder, whose own writes may lie on it.
  for (int32_t spin = 0;; ++spin) {
    if (spin % kSpinsPerTry == 0 && buildLock.try_lock()) break;
    if (cells.load(std::memory_order_acquire)) return 1;
    if (spin == kBuildSpins) {
      if (MayBuildTwice(*this, context->scene)) return BuildTwice(context) ? 1 : 0;
      buildLock.lock();
      break;
    }
    SpinPause();
  }
  std::lock_guard<std::mutex> guard(buildLock, std::adopt_lock);
  return BuildLocked(context);
}

int32_t GridNode::TryBuild(RenderContext* context) {
  if (cells.load(std::memory_order_acquire)) return 1;
  if (!buildLock.try_lock()) return -1;
  std::lock_guard<std::mutex> guard(buildLock, std::adopt_lock);
  return BuildLocked(context);
}

namespace {

// A node with the box and lists of `node`, on which a build lays out its
// grid, so that a build that is not published writes nothing of the node.
void CopyBoxAndLists(const GridNode& node, GridNode* layout) {
  layout->min = node.min;
  layout->max = node.max;
  layout->size = node.size;
  layout->volume = node.volume;
  layout->parent = node.parent;
  layout->members = node.members;
  layout->children = node.children;
  layout->memberCount = node.memberCount;
  layout->childCount = node.childCount;
  layout->listed = node.listed;
}

// The node a build lays its grid out on, one per thread and kept: making one
// per build (its lock and atomics) cost more than a sphere's grid.
GridNode& LayoutNode() {
  thread_local GridNode layout;
  return layout;
}

// Gives back the table of a build whose twin published first. A table cut
// from the worker's stretch goes back only while it is the stretch's last.
void GiveBackTable(RenderContext* context, int32_t* table, int32_t ownBytes) {
  if (ownBytes <= 0) return;
  if (ownBytes > kLargestStretchTable) {
    void* block = table;
    PoolFree(context->scene.pool, &block, ownBytes);
  } else if (reinterpret_cast<char*>(table) + ownBytes == context->gridTables) {
    context->gridTables -= ownBytes;
    context->gridTablesLeft += ownBytes;
  }
}

// Nodes of more items than this are waited for: their second build would
// take about as long as the first one's rest.
constexpr int32_t kMostItemsBuiltTwice = 64;

}  // namespace

void ChooseNodeResolution(int64_t faces, int32_t children, float sx, float sy, float sz, int32_t* nx, int32_t* ny,
                          int32_t* nz) {
  auto items = [&](int64_t faceWeight) {
    return int32_t(std::min<int64_t>(faces * faceWeight + int64_t(children) * kChildWeight, INT32_MAX));
  };
  ChooseGridResolution(items(kFaceWeight), sx, sy, sz, nx, ny, nz);
  if (int64_t(*nx) * *ny * *nz > kMostWeightedCells) ChooseGridResolution(items(1), sx, sy, sz, nx, ny, nz);
}

bool MayBuildTwice(const GridNode& node, const RenderSceneData& scene) {
  return node.listed && node.memberCount + node.childCount <= kMostItemsBuiltTwice && !GridListsMeshes(node, scene);
}

int32_t GridNode::BuildLocked(RenderContext* context) {
  if (cells.load(std::memory_order_acquire)) return 1;
  if (!MakeMembersRecords(this, context)) return 0;
  // A node without lists finds its items by its own address: laid out in place
  // (it is never built twice).
  GridNode* layout = listed ? &LayoutNode() : this;
  if (listed) CopyBoxAndLists(*this, layout);
  int32_t ownBytes = 0;
  int32_t* table = layout->LayOutCells(context, &ownBytes);
  if (!table) return 0;
  if (!ballKnown.load(std::memory_order_relaxed)) {
    SetMeshBall(this, context);
    ballKnown.store(true, std::memory_order_release);
  }
  return Publish(*layout, table, ownBytes, context) ? 1 : 0;
}

int32_t GridNode::BuildTwice(RenderContext* context) {
  if (cells.load(std::memory_order_acquire)) return 2;
  GridNode& layout = LayoutNode();
  CopyBoxAndLists(*this, &layout);
  int32_t ownBytes = 0;
  int32_t* table = layout.LayOutCells(context, &ownBytes);
  if (!table) return 0;
  return Publish(layout, table, ownBytes, context);
}

int32_t GridNode::Publish(const GridNode& layout, int32_t* table, int32_t ownBytes, RenderContext* context) {
  bool expected = false;
  if (!claimed.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
    GiveBackTable(context, table, ownBytes);
    // The other build stores its cells right after its claim.
    for (int32_t spin = 0; !cells.load(std::memory_order_acquire); ++spin) {
      if (spin < kBuildSpins) {
        SpinPause();
      } else {
        std::this_thread::yield();
      }
    }
    return 2;
  }
  if (&layout != this) {
    nx = layout.nx;
    ny = layout.ny;
    nz = layout.nz;
    cellSize = layout.cellSize;
    cellsPerUnit = layout.cellsPerUnit;
    localMesh = layout.localMesh;
  }
  cells.store(table, std::memory_order_release);
  return 1;
}

int32_t* GridNode::LayOutCells(RenderContext* context, int32_t* ownBytes) {
  *ownBytes = 0;
  localMesh = OfOneMesh(*this, context) ? members[0] : -1;
  int32_t children = 0;
  const int64_t faces = CountItems(this, context, &children);
  ChooseNodeResolution(faces, children, size.x, size.y, size.z, &nx, &ny, &nz);
  cellSize = Vector(size.x / float(nx), size.y / float(ny), size.z / float(nz));
  cellsPerUnit = Vector(float(nx) / size.x, float(ny) / size.y, float(nz) / size.z);
  const int64_t cellCount = int64_t(nx) * ny * nz;
  if (cellCount * int64_t(sizeof(int32_t)) >= kMaxBlockSize) return nullptr;

  // A grid whose counts would be a system block of their own (fresh pages each
  // time: a megabyte for the root of 10,000 nodes) counts in the cell words of
  // the table block instead. Its items are classified and its child ranges
  // measured first; the block is taken for the most the lists can need, and
  // what they leave goes back to the pool. Smaller grids, the many of a large
  // scene, count in the worker's scratch as they classify, and take the table
  // at its size: each returned rest would lengthen the frame pool's free list,
  // which every allocation searches.
  const bool countInTable = cellCount * int64_t(sizeof(int32_t)) + kBlockHeaderBytes > kMemPoolLimit;
  Fill fill;
  fill.context = context;
  fill.pass = countInTable ? Fill::Pass::kMeasure : Fill::Pass::kCount;
  // About two cells a face; a hint only, kept modest for nodes of many faces.
  if (!fill.Take(*this, !countInTable, std::min<int64_t>(faces * 2, int64_t(1) << 22))) return nullptr;
  const int32_t ok = EnterItems(this, &fill, context);
  int32_t* counts = fill.counts;  // where growing the entries left them
  int64_t most = cellCount;
  if (countInTable) {
    const int64_t entries = fill.entryCount + fill.childCells;
    most += entries + std::min(cellCount, entries);
  } else {
    for (int64_t c = 0; ok && c < cellCount; ++c) most += counts[c] ? counts[c] + 1 : 0;
  }
  MemoryPool* pool = context->scene.pool;
  const int32_t mostBytes = most * int64_t(sizeof(int32_t)) < kMaxBlockSize ? int32_t(most * int64_t(sizeof(int32_t))) : 0;
  if (!ok || !mostBytes) return nullptr;
  // A one-mesh grid is laid out in the scratch after the entries first, and
  // takes a table of its own only when no block built before holds its words.
  bool shared = localMesh >= 0 && !countInTable && context->sharedGrids && fill.Reserve((most + 1) / 2);
  if (shared) counts = fill.counts;
  int32_t* table = shared ? reinterpret_cast<int32_t*>(fill.entries + fill.entryCount) : TakeTable(context, pool, mostBytes);
  if (!table) return nullptr;
  if (!shared) *ownBytes = MemoryPool::RoundSize(mostBytes);
  if (countInTable) {
    std::memset(table, 0, size_t(cellCount) * sizeof(int32_t));
    for (int64_t e = 0; e < fill.entryCount; ++e) ++table[fill.entries[e].cell];
    fill.counts = counts = table;
    fill.pass = Fill::Pass::kCount;
    PlaceChildren(this, &fill, context);
  }
  // The first list starts after the cell words, so no list has offset 0.
  int64_t words = cellCount;
  for (int64_t c = 0; c < cellCount; ++c) {
    const int32_t n = counts[c];
    table[c] = n ? int32_t(words) : 0;
    if (!n) continue;
    table[words] = 0;
    words += n + 1;
  }
  if (countInTable) {
    const int32_t usedBytes = MemoryPool::RoundSize(int32_t(words * int64_t(sizeof(int32_t))));
    if (usedBytes < MemoryPool::RoundSize(mostBytes)) {
      GiveBackTableRest(context, pool, table, mostBytes, usedBytes);
      *ownBytes = usedBytes;
    }
  }
  for (int64_t e = 0; e < fill.entryCount; ++e) {
    int32_t* list = table + table[fill.entries[e].cell];
    list[1 + list[0]++] = fill.entries[e].item;
  }
  fill.table = table;
  fill.pass = Fill::Pass::kPlace;
  PlaceChildren(this, &fill, context);
  if (shared) {
    SharedGridBlocks& blocks = *context->sharedGrids;
    const uint64_t key = SharedGridBlocks::Key(table, words);
    const int32_t* same = blocks.Find(key, table, words);
    if (!same) {
      int32_t* own = TakeTable(context, pool, mostBytes);
      if (!own) return nullptr;
      std::memcpy(own, table, size_t(words) * sizeof(int32_t));
      blocks.Add(key, own, words);
      same = own;
    }
    // Only read from here on, by every node that shares it.
    table = const_cast<int32_t*>(same);
  }
  return table;
}

uint64_t SharedGridBlocks::Key(const int32_t* table, int64_t words) {
  // A few words spread over the block: Find compares the whole block anyway.
  uint64_t key = 0x9e3779b97f4a7c15ull ^ uint64_t(words);
  const int64_t step = std::max<int64_t>(words / 16, 1);
  for (int64_t w = 0; w < words; w += step) key = (key ^ uint32_t(table[w])) * 0xff51afd7ed558ccdull;
  return key ^ uint32_t(table[words - 1]);
}

const int32_t* SharedGridBlocks::Find(uint64_t key, const int32_t* table, int64_t words) const {
  const int32_t n = count.load(std::memory_order_acquire);
  for (int32_t i = 0; i < n; ++i) {
    const Entry& e = entries[i];
    if (e.key == key && e.words == words && std::memcmp(e.table, table, size_t(words) * sizeof(int32_t)) == 0) {
      return e.table;
    }
  }
  return nullptr;
}

void SharedGridBlocks::Add(uint64_t key, const int32_t* table, int64_t words) {
  std::lock_guard<std::mutex> guard(addLock);
  const int32_t n = count.load(std::memory_order_relaxed);
  if (n >= kMaxBlocks) return;
  entries[n] = Entry{key, words, table};
  count.store(n + 1, std::memory_order_release);
}

namespace {

// Nodes with child nodes are entered by many rays, and grids without faces
// are one small build each. A node of faces is left to the first query that
// enters it: in a large scene many are never entered, and theirs are the
// costly grids (building all of them ahead doubled the CPU time of a
// 10,000-mesh picture).
// Nodes taken from the shared counter at a time.
constexpr int32_t kAheadBatch = 16;
static_assert(GridsAhead::kMaxHands == kMaxRenderWorkers, "a batch slot for every worker");
// Nodes for each further worker until a batch has been timed.
constexpr int32_t kNodesPerAheadWorkerUntilTimed = 4096;

// A further worker pays for its wake-up and the shared counter only when its
// share of the nodes takes longer than one wake: the nodes built in a wake,
// at least one batch. The time of a node is this picture's, from the first
// batch the building thread (or a worker) built: a preview's grids or another
// scene's say nothing about these.
int64_t NodesPerAheadWorker(const GridsAhead& ahead) {
  const int64_t perNode = ahead.nodeNanos.load(std::memory_order_relaxed);
  if (perNode <= 0) return kNodesPerAheadWorkerUntilTimed;
  return std::max<int64_t>(kAheadBatch, ThreadWakeNanos() / perNode);
}

bool WorthBuildingAhead(const GridNode& node, const RenderContext* context) {
  return !node.listed || node.childCount > 0 || !GridListsMeshes(node, context->scene);
}

// The batches other workers are still on once nothing is left to hand out:
// their nodes not begun are built here, and the small ones being built are
// built a second time beside their builder, which a loaded machine may have
// put aside for milliseconds (the first build to finish publishes). A larger
// node is left to its builder.
void FinishBatchesUnderWay(RenderContext* context, GridsAhead* ahead) {
  GridNode* nodes = context->gridNodes;
  for (int32_t hand = 0; hand < GridsAhead::kMaxHands; ++hand) {
    const int32_t first = hand == context->workerIndex ? -1 : ahead->batchOf[hand].load(std::memory_order_relaxed);
    for (int32_t i = std::max(first, 0); first >= 0 && i < std::min(first + kAheadBatch, context->gridNodeCount); ++i) {
      GridNode& node = nodes[i];
      if (context->TestBreak()) return;
      if (!WorthBuildingAhead(node, context) || node.cells.load(std::memory_order_acquire)) continue;
      int32_t result = node.TryBuild(context);
      if (result < 0 && MayBuildTwice(node, context->scene)) result = node.BuildTwice(context);
      if (result == 0) return;
    }
  }
}

// Takes batches until none is left; false after a failure or a break request.
bool BuildBatches(RenderContext* context, GridsAhead* ahead, std::atomic<int32_t>* batchOf) {
  GridNode* nodes = context->gridNodes;
  for (;;) {
    const int32_t first = ahead->handedOut.fetch_add(kAheadBatch, std::memory_order_relaxed);
    if (first >= context->gridNodeCount) return true;
    if (batchOf) batchOf->store(first, std::memory_order_relaxed);
    const bool timed = ahead->nodeNanos.load(std::memory_order_relaxed) > 0;
    const auto start = std::chrono::steady_clock::now();
    int32_t built = 0;
    for (int32_t i = first; i < std::min(first + kAheadBatch, context->gridNodeCount); ++i) {
      if (context->TestBreak()) return false;
      // Nodes built already (by a query) cost nothing here and are not timed;
      // the root is the calling thread's.
      if (i == 0 && context->workerIndex != 0) continue;
      if (!WorthBuildingAhead(nodes[i], context) || nodes[i].cells.load(std::memory_order_acquire)) continue;
      // A node another worker is building is left to it: waiting for it here
      // would only idle this one.
      const int32_t result = nodes[i].TryBuild(context);
      if (result == 0) return false;
      if (result > 0) ++built;
    }
    if (!timed && 2 * built >= kAheadBatch) {
      const int64_t nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
      int32_t unknown = 0;
      ahead->nodeNanos.compare_exchange_strong(unknown, int32_t(std::clamp<int64_t>(nanos / built, 1, INT32_MAX)),
                                               std::memory_order_relaxed);
    }
  }
}

}  // namespace

bool GridListsMeshes(const GridNode& node, const RenderSceneData& scene) {
  if (!node.listed) return true;
  for (int32_t m = 0; m < node.memberCount; ++m) {
    if (scene.objects[node.members[m]].kind == RENDER_MESH) return true;
  }
  return false;
}

void BuildGridsAhead(RenderContext* context) {
  GridsAhead* ahead = context->gridsAhead;
  if (!context->gridNodes || !ahead) return;
  // A further worker joins only for each full share of nodes: below that it
  // costs more in waking and in the shared counter than it saves (10,000 grids
  // of single spheres take about 8 ms on one worker, and four or more workers
  // made them slower than one). The others start their lines at once and
  // build what they meet.
  if (int64_t(context->workerIndex) * NodesPerAheadWorker(*ahead) >= context->gridNodeCount) return;
  const int32_t hand = context->workerIndex;
  // The root, the largest grid and the one every query enters first, is built
  // by the calling thread before it takes batches: a helper that took it in
  // the first batch and was put aside held every worker's first query.
  GridNode& root = context->gridNodes[0];
  if (hand == 0 && WorthBuildingAhead(root, context) && !root.cells.load(std::memory_order_acquire) &&
      root.TryBuild(context) == 0) {
    return;
  }
  std::atomic<int32_t>* batchOf = hand >= 0 && hand < GridsAhead::kMaxHands ? &ahead->batchOf[hand] : nullptr;
  const bool done = BuildBatches(context, ahead, batchOf);
  if (batchOf) batchOf->store(-1, std::memory_order_relaxed);
  if (done && hand == 0) FinishBatchesUnderWay(context, ahead);
}

}  // namespace vorlan
