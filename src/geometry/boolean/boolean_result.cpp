// Building one polygon object of the result: the kept pieces of every triangle,
// the T-junction repair and the assembly into points, triangles and quadrangles.
#include <algorithm>
#include <cstring>

#include "geometry/boolean/boolean_steps.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/os/debug_trace.h"
#include "platform/os/memory.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

// A vertex within this of a side's end (in projection units) is no point of it.
constexpr double kSideMargin = 0.001;

// PlanAssembly writes these states into a piece's pair field and Assemble reads them back. A
// PIECE_PAIR_SECOND piece stands directly after its PIECE_PAIR_FIRST in the result list, so
// neither function needs a link between the two.
enum : int32_t { PIECE_SINGLE = 0, PIECE_PAIR_FIRST = 1, PIECE_PAIR_SECOND = 2, PIECE_DROPPED = -1 };

// Orders by smaller id, then by larger, so (2, 9) comes before (3, 4). The sort in BuildEdgeTable
// and the binary search in FindEdge must use this same order, or lookups miss records that exist.
bool EdgeLess(const BooleanEdge& x, const BooleanEdge& y) {
  return x.smaller != y.smaller ? x.smaller < y.smaller : x.larger < y.larger;
}

bool SameEdge(const BooleanEdge& x, const BooleanEdge& y) {
  return x.smaller == y.smaller && x.larger == y.larger;
}

// Many files give each face its own copies of shared corners. Points at the
// same position count as one for the edge records, so that a vertex cut on a
// side reaches the triangles on both sides of such a seam, as it does where the
// faces share their points; otherwise the repair misses one side and the result
// cracks open there. Null keys (every point its own) when no two coincide.
int32_t BuildPointKeys(BooleanState* state, const BooleanMesh& mesh) {
  // A null key array is a valid outcome, so running out of memory has to be reported through a
  // separate flag.
  int32_t failed = 0;
  state->pointKey = BuildPositionKeys(mesh.points, mesh.pointCount, &failed);
  return !failed;
}

int32_t PointKey(const BooleanState* state, int32_t id) {
  return state->pointKey ? state->pointKey[id] : id;
}

// One record per side of the triangles that are cut (a zero normal leaves a
// triangle out), not per edge of the edge tag: a mesh whose edge list lacks a
// side, or has none, would lose those triangles and open a hole.
int32_t BuildEdgeTable(BooleanState* state, const BooleanMesh& mesh) {
  // Cleared before any early return, because FreeObjectPools walks edgeCount records even when the
  // table was never allocated.
  state->edgeCount = 0;
  if (mesh.triangleCount <= 0) return 1;
  // The size is checked in 64 bits before 3 * triangleCount is computed in 32 bits below.
  if (int64_t(mesh.triangleCount) * 3 > kBooleanMaxElements || !BuildPointKeys(state, mesh)) return 0;
  state->edgeTable =
      static_cast<BooleanEdge*>(MemAllocArray(3 * mesh.triangleCount, int32_t(sizeof(BooleanEdge)), kBooleanEdgeTag));
  if (!state->edgeTable) return 0;
  int32_t count = 0;
  for (int32_t i = 0; i < mesh.triangleCount; ++i) {
    const double* n = mesh.normals + 3 * i;
    if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0) continue;
    const Triangle& t = mesh.triangles[i];
    const int32_t corners[3] = {PointKey(state, t.a), PointKey(state, t.b), PointKey(state, t.c)};
    for (int32_t k = 0; k < 3; ++k) {
      // Corners with keys 7, 3, 5 give the sides (3, 7), (3, 5) and (5, 7). Storing the smaller
      // key first makes both neighbours of a side produce the same record, whichever way each runs
      // along it.
      const int32_t a = corners[k], b = corners[(k + 1) % 3];
      state->edgeTable[count].smaller = std::min(a, b);
      state->edgeTable[count++].larger = std::max(a, b);
    }
  }
  // Sorting brings equal records together, which std::unique needs, and leaves the table ready for
  // the binary search in FindEdge.
  std::sort(state->edgeTable, state->edgeTable + count, EdgeLess);
  // A side shared by two triangles (also across a seam of split points) is one record.
  state->edgeCount = int32_t(std::unique(state->edgeTable, state->edgeTable + count, SameEdge) - state->edgeTable);
  return 1;
}

// Takes the ids in either order and maps them to position keys first, as the table holds keys and
// not raw ids. The returned pointer goes into edgeTable and is kept in the pieces, so the table
// must not be re-sorted or reallocated until FreeObjectPools.
BooleanEdge* FindEdge(BooleanState* state, int32_t a, int32_t b) {
  a = PointKey(state, a);
  b = PointKey(state, b);
  BooleanEdge key{std::min(a, b), std::max(a, b), nullptr, 0, 0};
  BooleanEdge* end = state->edgeTable + state->edgeCount;
  BooleanEdge* found = std::lower_bound(state->edgeTable, end, key, EdgeLess);
  return found != end && found->smaller == key.smaller && found->larger == key.larger ? found : nullptr;
}

// Visits at most the first limit pieces in the order they were added, and stops early when the
// visitor returns false. The caller's count is taken before the walk, so a visitor may append:
// with 10 pieces at the start and 2 added on the way, it still sees only the first 10. Appending
// never moves existing pieces, as blocks are linked and not resized.
template <class Visit>
void ForEachResult(BooleanState* state, int32_t limit, Visit&& visit) {
  int32_t n = 0;
  for (BooleanResultBlock* block = state->results; block && n < limit; block = block->next) {
    for (int32_t i = 0; i < block->used && n < limit; ++i, ++n) {
      if (!visit(&block->pieces[i])) return;
    }
  }
}

double Project(const double x[3], const double from[3], const double direction[3]) {
  return (x[0] - from[0]) * direction[0] + (x[1] - from[1]) * direction[1] + (x[2] - from[2]) * direction[2];
}

struct SidePoint {
  int32_t id;
  double projection;
};

// The vertices listed on the side's edge that lie strictly between its ends,
// largest projection first; also the projections of the ends.
int32_t CollectEdgePoints(BooleanState* state, const BooleanEdge* edge, int32_t start, int32_t end,
                          SidePoint** out, double* startD, double* endD) {
  *out = nullptr;
  // The projections stay unwritten on this path, so the caller initialises them and reads them
  // only for a side with points.
  if (!edge || !edge->count) return 0;
  *out = static_cast<SidePoint*>(MemAllocArray(edge->count, int32_t(sizeof(SidePoint)), kBooleanEdgeListTag));
  if (!*out) {
    state->error = BOOLEAN_NO_MEMORY;
    return 0;
  }
  // The direction runs from the edge's smaller key to its larger one, not from start to end.
  // Pieces on both sides of an edge therefore measure a listed vertex identically and sort the
  // list the same way; Fan works out from startD and endD which way its own side runs.
  double pMin[3], pMax[3], direction[3], s[3], e[3];
  GetBooleanVertex(state, edge->smaller, pMin);
  GetBooleanVertex(state, edge->larger, pMax);
  for (int32_t k = 0; k < 3; ++k) direction[k] = pMax[k] - pMin[k];
  GetBooleanVertex(state, start, s);
  GetBooleanVertex(state, end, e);
  *startD = Project(s, pMin, direction);
  *endD = Project(e, pMin, direction);
  // The side may cover only part of the edge and may run against it, so its own two projections,
  // in either order, bound the vertices taken.
  const double low = std::min(*startD, *endD), high = std::max(*startD, *endD);
  int32_t count = 0;
  for (int32_t i = 0; i < edge->count; ++i) {
    double x[3];
    GetBooleanVertex(state, edge->vertices[i], x);
    const double d = Project(x, pMin, direction);
    if (d - low > kSideMargin && high - d > kSideMargin) (*out)[count++] = {edge->vertices[i], d};
  }
  std::sort(*out, *out + count, [](const SidePoint& x, const SidePoint& y) { return x.projection > y.projection; });
  return count;
}

// Emits the triangles of a repair: the first replaces the repaired triangle's ids.
class RepairOutput {
 public:
  // The piece must stay in place while this object lives, as the first Emit writes straight into
  // it.
  RepairOutput(BooleanState* state, BooleanPiece* piece) : state_(state), piece_(piece) {}
  void Emit(int32_t a, int32_t b, int32_t c) {
    if (first_) {
      piece_->vertex[0] = a;
      piece_->vertex[1] = b;
      piece_->vertex[2] = c;
      first_ = false;
      return;
    }
    // Added triangles carry no edges, and they land behind the limit of the running ForEachResult,
    // so they are not repaired again. A failed append shows up only in state->error.
    BooleanPiece added{{a, b, c}, PIECE_SINGLE, {nullptr, nullptr, nullptr}};
    AddResultTriangle(state_, added);
  }
  // The side s->e with its points towards the apex x, keeping the orientation.
  void Fan(int32_t s, int32_t e, int32_t x, const SidePoint* q, int32_t k, double sD, double eD) {
    // The points come largest projection first. When the side runs with the edge, q[0] is
    // therefore the one nearest e and the fan is built from e back to s; otherwise q[0] is nearest
    // s and it runs forward. Both branches keep the turn s, e, x. With k points either gives k + 1
    // triangles.
    if (sD <= eD) {
      Emit(e, x, q[0].id);
      for (int32_t i = 1; i < k; ++i) Emit(q[i - 1].id, x, q[i].id);
      Emit(q[k - 1].id, x, s);
    } else {
      Emit(s, q[0].id, x);
      for (int32_t i = 1; i < k; ++i) Emit(q[i - 1].id, q[i].id, x);
      Emit(q[k - 1].id, e, x);
    }
  }

 private:
  BooleanState* state_;
  BooleanPiece* piece_;
  bool first_ = true;
};

// Averages position and texture coordinates of the three corners and registers the result as a new
// vertex. The caller treats a negative id as failure.
int32_t AddCentroid(BooleanState* state, const int32_t ids[3]) {
  double position[3] = {};
  float uv[2] = {}, uvw[3] = {};
  for (int32_t v = 0; v < 3; ++v) {
    double p[3];
    float cornerUv[2], cornerUvw[3];
    GetBooleanVertex(state, ids[v], p);
    GetBooleanVertexUV(state, ids[v], cornerUv, cornerUvw);
    for (int32_t k = 0; k < 3; ++k) position[k] += p[k] / 3.0;
    for (int32_t k = 0; k < 2; ++k) uv[k] += cornerUv[k] / 3.0f;
    for (int32_t k = 0; k < 3; ++k) uvw[k] += cornerUvw[k] / 3.0f;
  }
  return AddBooleanVertex(state, position, uv, uvw, nullptr, 0);
}

// PlanAssembly fills this and Assemble sizes and numbers the new object from it. BuildResultMesh
// frees the number array, whether or not assembly succeeded.
struct Assembly {
  int32_t* number = nullptr;  // new index per vertex id, -1 while unused
  int32_t used = 0;
  int32_t triangles = 0;
  int32_t quadrangles = 0;
};

// Drops triangles with two equal ids and joins each triangle with its predecessor
// into a quadrangle where they continue one another, as the halves of an untouched
// quadrangle do.
int32_t PlanAssembly(BooleanState* state, Assembly* plan) {
  const int64_t total = int64_t(state->building->pointCount) + state->newVertexCount;
  plan->number = static_cast<int32_t*>(MemAllocArray(int32_t(total), int32_t(sizeof(int32_t)), kBooleanTableTag));
  if (!plan->number) return 0;
  // Filling every byte with 0xff sets each entry to -1.
  std::memset(plan->number, 0xff, size_t(total) * sizeof(int32_t));
  BooleanPiece* previous = nullptr;
  ForEachResult(state, state->resultCount, [&](BooleanPiece* piece) {
    const int32_t* v = piece->vertex;
    // The dropped piece still becomes the predecessor, and its state keeps the next triangle from
    // joining across it. Its vertices are not marked, so a point used nowhere else disappears from
    // the result. A fan over a vertex listed twice on an edge yields such triangles.
    if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) {
      piece->pair = PIECE_DROPPED;
      previous = piece;
      return true;
    }
    for (int32_t k = 0; k < 3; ++k) plan->number[v[k]] = 0;
    ++plan->triangles;
    piece->pair = PIECE_SINGLE;
    // The halves (4, 5, 6) and (4, 6, 7) share the diagonal 4-6 and become the quadrangle (4, 5,
    // 6, 7). Requiring PIECE_SINGLE keeps a piece that already closed a pair from being joined
    // again.
    if (previous && previous->pair == PIECE_SINGLE && previous->vertex[0] == v[0] && previous->vertex[2] == v[1]) {
      previous->pair = PIECE_PAIR_FIRST;
      piece->pair = PIECE_PAIR_SECOND;
      // Both halves have been counted as triangles by now, the current one just above.
      plan->triangles -= 2;
      ++plan->quadrangles;
    }
    previous = piece;
    return true;
  });
  // Turns the marks into consecutive indices in id order: if only ids 0, 2 and 5 are used, they
  // become 0, 1 and 2. Points of the source mesh thus keep their relative order and come before
  // the new vertices.
  for (int64_t id = 0; id < total; ++id) {
    if (plan->number[id] == 0) plan->number[id] = plan->used++;
  }
  return 1;
}

// A tag of the type sized to the count replaces the ones CopyTo brought along.
Tag* FreshTag(SceneObject* object, int32_t type, int32_t count) {
  while (object->GetTag(type)) object->KillTag(type, 0);
  return object->MakeTag(type, count, nullptr);
}

SceneObject* Assemble(BooleanState* state, const Assembly& plan) {
  const BooleanMesh& mesh = *state->building;
  PolygonObject* object = CreatePolygonObject(mesh.object->GetName(), plan.used, 0, plan.triangles, plan.quadrangles);
  if (!object) return nullptr;
  float* uv = nullptr;
  float* uvw = nullptr;
  // Copying comes before the texture tags are made, since the copied ones are sized for the source
  // mesh and FreshTag has to replace them.
  bool ok = mesh.object->CopyTo(object, nullptr, COPY_SHOWN_TAGS_ONLY) != 0;
  if (ok && mesh.uvw) {
    Tag* tag = FreshTag(object, TAG_UVW, plan.used);
    ok = tag != nullptr;
    if (ok) uvw = static_cast<float*>(tag->GetData());
  }
  if (ok && mesh.uv) {
    auto* tag = static_cast<UVTag*>(FreshTag(object, TAG_UV, plan.used));
    ok = tag != nullptr;
    if (ok) {
      tag->xCyclic = mesh.uvXCyclic;
      tag->yCyclic = mesh.uvYCyclic;
      uv = static_cast<float*>(tag->GetData());
    }
  }
  if (!ok) {
    object->Delete(1);
    return nullptr;
  }
  Vector* points = object->GetPoints();
  // Ids below pointCount are points of the source mesh and the rest are vertices added during
  // cutting and repair; GetBooleanVertex is asked for both alike.
  const int64_t total = int64_t(mesh.pointCount) + state->newVertexCount;
  for (int64_t id = 0; id < total; ++id) {
    const int32_t n = plan.number[id];
    if (n < 0) continue;
    double p[3];
    float vertexUv[2], vertexUvw[3];
    GetBooleanVertex(state, int32_t(id), p);
    GetBooleanVertexUV(state, int32_t(id), vertexUv, vertexUvw);
    points[n] = Vector(float(p[0]), float(p[1]), float(p[2]));
    if (uv) std::memcpy(uv + 2 * int64_t(n), vertexUv, sizeof vertexUv);
    if (uvw) std::memcpy(uvw + 3 * int64_t(n), vertexUvw, sizeof vertexUvw);
  }
  Triangle* triangles = object->GetTriangles();
  Quadrangle* quadrangles = object->GetQuadrangles();
  int32_t t = 0, q = 0;
  const BooleanPiece* pending = nullptr;
  // Walks the same pieces in the same order as PlanAssembly, so t and q end exactly at the counts
  // the object was created with. Dropped pieces match no branch.
  ForEachResult(state, state->resultCount, [&](BooleanPiece* piece) {
    const int32_t* v = piece->vertex;
    if (piece->pair == PIECE_SINGLE) {
      triangles[t++] = {plan.number[v[0]], plan.number[v[1]], plan.number[v[2]]};
    } else if (piece->pair == PIECE_PAIR_FIRST) {
      pending = piece;
    } else if (piece->pair == PIECE_PAIR_SECOND) {
      // The first half supplies a, b and c, and the second adds its last corner as d.
      const int32_t* f = pending->vertex;
      quadrangles[q++] = {plan.number[f[0]], plan.number[f[1]], plan.number[f[2]], plan.number[v[2]]};
    }
    return true;
  });
  if (!BuildEdges(object)) {
    object->Delete(1);
    return nullptr;
  }
  return object;
}

}  // namespace

// Returns an array the caller must free, giving each point the lowest index found at its position.
// For positions P, Q, P, Q the keys are 0, 1, 0, 1. Null with failed at 0 means that each point is
// its own key. Coordinates are compared exactly, so points differing in the last bit stay
// separate.
int32_t* BuildPositionKeys(const Vector* points, int32_t count, int32_t* failed) {
  *failed = 0;
  if (!points || count < 2) return nullptr;
  auto* order = static_cast<int32_t*>(MemAllocArray(count, int32_t(sizeof(int32_t)), kBooleanTableTag));
  if (!order) {
    *failed = 1;
    return nullptr;
  }
  for (int32_t i = 0; i < count; ++i) order[i] = i;
  auto less = [points](int32_t x, int32_t y) {
    const Vector &p = points[x], &q = points[y];
    if (p.x != q.x) return p.x < q.x;
    if (p.y != q.y) return p.y < q.y;
    if (p.z != q.z) return p.z < q.z;
    // Breaking ties by index puts the lowest index at the front of each run, where the key is
    // taken from.
    return x < y;
  };
  auto same = [points](int32_t x, int32_t y) {
    return points[x].x == points[y].x && points[x].y == points[y].y && points[x].z == points[y].z;
  };
  std::sort(order, order + count, less);
  bool shared = false;
  for (int32_t i = 1; i < count && !shared; ++i) shared = same(order[i - 1], order[i]);
  int32_t* keys = nullptr;
  if (shared) {
    keys = static_cast<int32_t*>(MemAllocArray(count, int32_t(sizeof(int32_t)), kBooleanTableTag));
    if (keys) {
      // The lowest index of each run of equal positions comes first in it.
      int32_t key = order[0];
      for (int32_t i = 0; i < count; ++i) {
        if (i > 0 && !same(order[i - 1], order[i])) key = order[i];
        keys[order[i]] = key;
      }
    } else {
      *failed = 1;
    }
  }
  MemFreePtr(&order);
  return keys;
}

// Appends a copy of the piece to the last block and opens a new block when that is full. On
// failure it sets state->error, returns 0 and leaves the list as it was.
int32_t AddResultTriangle(BooleanState* state, const BooleanPiece& piece) {
  if (int64_t(state->resultCount) + 1 > kBooleanMaxElements) {
    state->error = BOOLEAN_TOO_COMPLEX;
    return 0;
  }
  BooleanResultBlock* block = state->resultTail;
  if (!block || block->used == kBooleanResultBlock) {
    block = static_cast<BooleanResultBlock*>(MemAllocBlock(int32_t(sizeof(BooleanResultBlock)), kBooleanResultTag));
    if (!block) {
      state->error = BOOLEAN_NO_MEMORY;
      return 0;
    }
    if (state->resultTail) {
      state->resultTail->next = block;
    } else {
      state->results = block;
    }
    state->resultTail = block;
  }
  block->pieces[block->used++] = piece;
  ++state->resultCount;
  return 1;
}

// Splits one piece so that the vertices listed on its sides become corners. Points on one side fan
// to the opposite corner. With points on several sides, each side is joined to a new centroid:
// counts of 2, 0 and 1 give 3 + 1 + 2 = 6 triangles, the first replacing the piece and five
// appended.
void RepairTJunctions(BooleanState* state, BooleanPiece* piece) {
  // Copied because the first Emit overwrites piece->vertex while the corners are still needed.
  const int32_t ids[3] = {piece->vertex[0], piece->vertex[1], piece->vertex[2]};
  // Sides b->c, c->a, a->b, each opposite one corner.
  const int32_t starts[3] = {ids[1], ids[2], ids[0]};
  const int32_t ends[3] = {ids[2], ids[0], ids[1]};
  SidePoint* points[3] = {};
  int32_t counts[3];
  double startD[3] = {}, endD[3] = {};
  int32_t sides = 0;
  for (int32_t k = 0; k < 3; ++k) {
    counts[k] = CollectEdgePoints(state, piece->edge[k], starts[k], ends[k], &points[k], &startD[k], &endD[k]);
    sides += counts[k] > 0;
  }
  RepairOutput output(state, piece);
  if (state->error || !sides) {
    // Nothing to repair.
  } else if (sides == 1) {
    for (int32_t k = 0; k < 3; ++k) {
      if (counts[k]) output.Fan(starts[k], ends[k], ids[k], points[k], counts[k], startD[k], endD[k]);
    }
  } else {
    const int32_t centroid = AddCentroid(state, ids);
    for (int32_t k = 0; k < 3 && centroid >= 0 && !state->error; ++k) {
      if (counts[k]) {
        output.Fan(starts[k], ends[k], centroid, points[k], counts[k], startD[k], endD[k]);
      } else {
        // A side without points still needs its triangle to the centroid, or a third of the piece
        // would be left uncovered.
        output.Emit(starts[k], ends[k], centroid);
      }
    }
  }
  for (SidePoint*& p : points) MemFreePtr(&p);
}

// Releases everything built for one object and resets the counters, so the same state can serve
// the next one. The vertex lists belong to the edge records and must go before the table or block
// holding them.
void FreeObjectPools(BooleanState* state) {
  for (int32_t i = 0; i < state->edgeCount; ++i) MemFreePtr(&state->edgeTable[i].vertices);
  MemFreePtr(&state->edgeTable);
  MemFreePtr(&state->pointKey);
  state->edgeCount = 0;
  while (BooleanEdgeBlock* block = state->newEdges) {
    for (int32_t i = 0; i < block->used; ++i) MemFreePtr(&block->edges[i].vertices);
    state->newEdges = block->next;
    MemFreeBlock(&block);
  }
  while (BooleanResultBlock* block = state->results) {
    state->results = block->next;
    MemFreeBlock(&block);
  }
  state->resultTail = nullptr;
  while (BooleanVertexBlock* block = state->vertices) {
    state->vertices = block->next;
    MemFreeBlock(&block);
  }
  MemFreePtr(&state->vertexTable);
  state->vertexTableSize = 0;
  state->newVertexCount = 0;
  state->resultCount = 0;
}

// Runs the steps in a fixed order: edge table, cutting, repair, plan, assembly. The pools are
// freed at the end, so pieces and edge pointers do not outlive the call. A null result with
// state->error unset means that nothing was left to build.
SceneObject* BuildResultMesh(BooleanState* state, BooleanMesh* mesh) {
  state->building = mesh;
  state->newVertexCount = 0;
  state->resultCount = 0;
  if (!BuildEdgeTable(state, *mesh)) {
    state->error = BOOLEAN_NO_MEMORY;
    return nullptr;
  }
  for (int32_t i = 0; i < mesh->triangleCount && !IsBooleanAborted(state); ++i) {
    ++state->progressCounter;
    if (i % 5 == 0 && state->progressTotal > 0) {
      // This stage reports the range from 50 upwards: a counter of 20 out of 200 gives 55. The
      // counter is not reset here, so it carries on over successive objects.
      SetBooleanProgress(state, 50 + int32_t(int64_t(state->progressCounter) * 50 / state->progressTotal));
    }
    const double* n = mesh->normals + 3 * i;
    // This must match the test in BuildEdgeTable, which records no sides for such triangles.
    if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0) continue;
    const Triangle& t = mesh->triangles[i];
    // Each edge sits at the index of the corner opposite it: b-c, c-a, a-b. RepairTJunctions pairs
    // piece->edge with its sides in this order.
    BooleanEdge* edges[3] = {FindEdge(state, t.b, t.c), FindEdge(state, t.a, t.c), FindEdge(state, t.a, t.b)};
    if (!edges[0] || !edges[1] || !edges[2]) {
      DebugTrace("Boolean: a side of triangle %d is missing from the edges", int(i));
      continue;
    }
    if (CutTriangle(state, mesh, i, edges) || state->error) continue;
    double a[3], b[3], c[3];
    GetBooleanVertex(state, t.a, a);
    GetBooleanVertex(state, t.b, b);
    GetBooleanVertex(state, t.c, c);
    // A triangle that CutTriangle did not take over is kept or left out whole. It keeps its
    // original ids and its edges, so vertices that a neighbour's cut puts on a shared side still
    // reach it in the repair.
    if (IsPieceKept(state, a, b, c)) AddResultTriangle(state, BooleanPiece{{t.a, t.b, t.c}, 0, {edges[0], edges[1], edges[2]}});
  }
  // Repair waits for the whole cutting loop, because a side's vertex list is complete only when
  // the triangles on both sides of it have been handled.
  ForEachResult(state, state->resultCount, [&](BooleanPiece* piece) {
    if (IsBooleanAborted(state)) return false;
    RepairTJunctions(state, piece);
    return true;
  });
  SceneObject* built = nullptr;
  Assembly plan;
  if (!state->error) {
    if (!PlanAssembly(state, &plan)) {
      state->error = BOOLEAN_NO_MEMORY;
    } else if (plan.used > 2 && plan.triangles + plan.quadrangles > 0) {
      built = Assemble(state, plan);
      if (!built) state->error = BOOLEAN_NO_MEMORY;
    }
  }
  MemFreePtr(&plan.number);
  FreeObjectPools(state);
  return built;
}

}  // namespace vorlan
