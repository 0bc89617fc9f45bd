// The operands' records, their 2 x 2 x 2 grids and the inside test.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "geometry/boolean/boolean_steps.h"
#include "platform/os/memory.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

// Visits the object first and then its subtree, depth first; siblings of the starting object are
// left out. The visitor is passed down as one lvalue, so its captures add up over the whole walk.
// The object must not be null.
template <class Visit>
void ForEachObject(SceneObject* object, Visit&& visit) {
  visit(object);
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) ForEachObject(child, visit);
}

// Pool blocks are sized in 32 bits; a count whose array would not fit is refused.
void* PoolArray(MemoryPool* pool, int64_t count, int64_t elementSize) {
  // Multiplied in 64 bits so that the product cannot wrap before the check. With 24 bytes per
  // element, 89478485 elements still fit. A count of zero also gives null, so callers must deal
  // with empty input first.
  const int64_t bytes = count * elementSize;
  if (count <= 0 || bytes >= INT32_MAX) return nullptr;
  return PoolAlloc(pool, int32_t(bytes), true);
}

bool ValidIndex(int32_t index, int32_t count) {
  return index >= 0 && index < count;
}

void Position(const Vector& p, double out[3]) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

// Unit normal of (P1 - P0) x (P2 - P0); zero for a degenerate triangle, one with a
// point out of range and one whose points are not finite.
void TriangleNormal(const BooleanMesh& mesh, const Triangle& t, double n[3]) {
  // Zero is written before any early return, because a zero normal is the mark by which FillMesh
  // and BinOperand skip a triangle.
  n[0] = n[1] = n[2] = 0.0;
  if (!ValidIndex(t.a, mesh.pointCount) || !ValidIndex(t.b, mesh.pointCount) || !ValidIndex(t.c, mesh.pointCount)) {
    return;
  }
  double p0[3], p1[3], p2[3];
  Position(mesh.points[t.a], p0);
  Position(mesh.points[t.b], p1);
  Position(mesh.points[t.c], p2);
  const double u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const double v[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  // For P0 (0, 0, 0), P1 (2, 0, 0) and P2 (0, 3, 0) this gives (0, 0, 6), hence the normal (0, 0,
  // 1).
  const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  // The negated comparison also catches a NaN length, which a plain test for length <= 0 would let
  // through.
  if (!(length > 0.0) || !std::isfinite(length)) return;
  for (int32_t k = 0; k < 3; ++k) n[k] = c[k] / length;
}

// Fills one record from an object with at least one triangle. Points, triangles and texture data
// are only pointed to, so they must stay in place as long as the record is used; the per-triangle
// arrays come from the pool. Returns 0 when one of them cannot be had.
int32_t FillMesh(BooleanState* state, BooleanMesh* mesh, SceneObject* object, int32_t first) {
  mesh->object = object;
  mesh->points = object->GetPoints();
  mesh->pointCount = object->GetPointCount();
  mesh->triangles = object->GetTriangles();
  mesh->triangleCount = object->GetTriangleCount();
  mesh->firstTriangle = first;
  // With a count of zero every index fails ValidIndex, so all normals become zero and the null
  // pointer is never followed.
  if (!mesh->points) mesh->pointCount = 0;
  mesh->normals = static_cast<double*>(PoolArray(state->pool, mesh->triangleCount, 3 * int64_t(sizeof(double))));
  mesh->visits = static_cast<uint32_t*>(PoolArray(state->pool, mesh->triangleCount, int64_t(sizeof(uint32_t))));
  mesh->bounds = static_cast<float*>(PoolArray(state->pool, mesh->triangleCount, 6 * int64_t(sizeof(float))));
  if (!mesh->normals || !mesh->visits || !mesh->bounds) return 0;
  for (int32_t i = 0; i < mesh->triangleCount; ++i) {
    double* n = mesh->normals + 3 * i;
    TriangleNormal(*mesh, mesh->triangles[i], n);
    // Only triangles with a normal are ever looked at again.
    if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0) continue;
    const Triangle& t = mesh->triangles[i];
    float* b = mesh->bounds + 6 * i;
    for (int32_t k = 0; k < 3; ++k) {
      // Reads x, y and z as an array, which relies on the three lying one after another in Vector.
      const float u = (&mesh->points[t.a].x)[k], v = (&mesh->points[t.b].x)[k], w = (&mesh->points[t.c].x)[k];
      // Minima go to entries 0 to 2 and maxima to 3 to 5, the layout IsPieceKept relies on for its
      // quick rejection.
      b[k] = std::min({u, v, w});
      b[3 + k] = std::max({u, v, w});
    }
  }
  // Texture coordinates only from a tag that covers every point.
  if (auto* uv = static_cast<UVTag*>(object->GetTag(TAG_UV))) {
    if (uv->GetCount() >= mesh->pointCount && uv->GetData()) {
      mesh->uv = static_cast<float*>(uv->GetData());
      mesh->uvXCyclic = uv->xCyclic;
      mesh->uvYCyclic = uv->yCyclic;
    }
  }
  if (Tag* uvw = object->GetTag(TAG_UVW)) {
    if (uvw->GetCount() >= mesh->pointCount && uvw->GetData()) mesh->uvw = static_cast<float*>(uvw->GetData());
  }
  // Maps global triangle numbers back to their record; the local index is the global one minus
  // firstTriangle. With firstTriangle 12, global 15 is local 3. The stored pointers require that
  // the record array is never moved.
  for (int32_t i = 0; i < mesh->triangleCount; ++i) state->triangleMesh[first + i] = mesh;
  return 1;
}

// Takes in all finite points of the operand's records, whether or not a triangle uses them. A
// point with one bad coordinate is left out entirely, so it cannot spoil the other axes.
void ComputeBox(BooleanState* state, int32_t operand, int32_t first, int32_t end) {
  double low[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, high[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (int32_t r = first; r < end; ++r) {
    const BooleanMesh& mesh = state->meshes[r];
    for (int32_t i = 0; i < mesh.pointCount; ++i) {
      double p[3];
      Position(mesh.points[i], p);
      if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
      for (int32_t k = 0; k < 3; ++k) {
        low[k] = std::min(low[k], p[k]);
        high[k] = std::max(high[k], p[k]);
      }
    }
  }
  // Without points the box stays inverted, so that everything lies outside it.
  const bool empty = low[0] > high[0];
  float* minimum = &state->boxMin[operand].x;
  float* maximum = &state->boxMax[operand].x;
  for (int32_t k = 0; k < 3; ++k) {
    minimum[k] = empty ? FLT_MAX : float(low[k]);
    maximum[k] = empty ? -FLT_MAX : float(high[k]);
  }
}

// The x and y ranges of both boxes become the part where they overlap (or the
// part of the other range up to this one's end).
void CommonRange(BooleanState* state, int32_t axis) {
  // Used for x and y but not for z, where each operand keeps its own range: the inside test shoots
  // its ray along z and needs all the surface below the point.
  float* a0 = &state->boxMin[0].x + axis;
  float* a1 = &state->boxMax[0].x + axis;
  float* b0 = &state->boxMin[1].x + axis;
  float* b1 = &state->boxMax[1].x + axis;
  // With A from -100 to 100 and B from 0 to 200, A's end lies in B and both ranges become 0 to
  // 100. The second case is the mirror image with B's end in A. Disjoint ranges match neither case
  // and stay as they are.
  if (*b0 <= *a1 && *a1 <= *b1) {
    const float low = *b0, high = *a1;
    *a0 = *b0 = low;
    *a1 = *b1 = high;
  } else if (*a0 <= *b1 && *b1 <= *a1) {
    const float low = *a0, high = *b1;
    *a0 = *b0 = low;
    *a1 = *b1 = high;
  }
}

// The float nearest the value that lies not above (below) it.
float FloatDown(double value) {
  // The cast rounds to the nearest float, which may lie on the wrong side. For 0.1 it gives about
  // 0.1000000015, so FloatDown steps to the float before it, while FloatUp keeps it.
  const float f = float(value);
  return double(f) > value ? std::nextafter(f, -FLT_MAX) : f;
}
float FloatUp(double value) {
  const float f = float(value);
  return double(f) < value ? std::nextafter(f, FLT_MAX) : f;
}

// Grows the box by 0.2 percent about its centre and sets boxSize, by which BooleanCellOf divides.
// It must therefore run after CommonRange and before any binning.
void EnlargeBox(BooleanState* state, int32_t operand) {
  float* minimum = &state->boxMin[operand].x;
  float* maximum = &state->boxMax[operand].x;
  float* size = &state->boxSize[operand].x;
  for (int32_t k = 0; k < 3; ++k) {
    // An inverted box is not touched, so IsPieceKept still finds every finite point outside it.
    if (minimum[k] <= maximum[k]) {
      const double centre = (double(minimum[k]) + maximum[k]) * 0.5;
      // A range from -100 to 100 has half 100.2 afterwards and so a size of about 200.4.
      const double half = (double(maximum[k]) - minimum[k]) * 0.5 * 1.002;
      // Rounded outwards: where the common range is as thin as the jitter
      // (faces of A and B touching), the enlargement is below the floats'
      // precision, and rounding inwards would put the faces outside the box.
      minimum[k] = FloatDown(centre - half);
      maximum[k] = FloatUp(centre + half);
    }
    size[k] = maximum[k] - minimum[k];
  }
}

// Each cell list doubles when full; the old list goes back to the pool.
int32_t AppendToCell(BooleanState* state, BooleanCell* cell, int32_t global) {
  if (cell->count == cell->capacity) {
    const int32_t capacity = cell->capacity ? cell->capacity * 2 : 4;
    auto* grown = static_cast<int32_t*>(PoolArray(state->pool, capacity, int64_t(sizeof(int32_t))));
    // Failing here leaves the old list and its count intact, since nothing has been replaced yet.
    if (!grown) return 0;
    if (cell->count) std::memcpy(grown, cell->triangles, size_t(cell->count) * sizeof(int32_t));
    // The pool is told the old block's size, so this has to come before capacity is overwritten.
    if (cell->triangles) PoolFree(state->pool, &cell->triangles, cell->capacity * int32_t(sizeof(int32_t)));
    cell->triangles = grown;
    cell->capacity = capacity;
  }
  cell->triangles[cell->count++] = global;
  return 1;
}

// Finds the range of cells each triangle's bounds touch and hands it to BinTriangle, which drops
// cells the plane misses. Returns 0 when aborted or when a cell list cannot grow.
int32_t BinOperand(BooleanState* state, int32_t operand, int32_t first, int32_t end) {
  for (int32_t r = first; r < end; ++r) {
    const BooleanMesh& mesh = state->meshes[r];
    for (int32_t i = 0; i < mesh.triangleCount; ++i) {
      if (IsBooleanAborted(state)) return 0;
      ++state->progressCounter;
      if (i % 5 == 0 && state->progressTotal > 0) {
        // Scales to 50, not 100: 30 of 120 triangles report 12. The product is formed in 64 bits
        // because 50 times the counter leaves 32 bits above 42949672.
        SetBooleanProgress(state, int32_t(int64_t(state->progressCounter) * 50 / state->progressTotal));
      }
      const double* n = mesh.normals + 3 * i;
      // Must precede the reads below: a zero normal can mean that a point index is out of range.
      if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0) continue;
      const Triangle& t = mesh.triangles[i];
      int32_t low[3], high[3];
      bool inGrid = true;
      for (int32_t k = 0; k < 3; ++k) {
        const double a = (&mesh.points[t.a].x)[k], b = (&mesh.points[t.b].x)[k], c = (&mesh.points[t.c].x)[k];
        const double centre = (std::min({a, b, c}) + std::max({a, b, c})) * 0.5;
        // Widened by 0.1 percent and to at least 0.001, so that a triangle on the border between
        // cells is entered on both sides. A span of 10 to 30 becomes 9.99 to 30.01; a flat one at
        // 5 becomes 4.999 to 5.001.
        const double half = std::max((std::max({a, b, c}) - std::min({a, b, c})) * 0.5 * 1.001, 0.001);
        low[k] = BooleanCellOf(state, operand, k, centre - half);
        high[k] = BooleanCellOf(state, operand, k, centre + half);
        inGrid = inGrid && high[k] >= 0 && low[k] <= 1;
      }
      if (!inGrid) continue;
      // Clamped to the two cells per axis, since BinTriangle uses these as indices into the slices
      // and the grid. A range of -2 to 2 becomes 0 to 1.
      for (int32_t k = 0; k < 3; ++k) {
        low[k] = std::max(low[k], 0);
        high[k] = std::min(high[k], 1);
      }
      if (!BinTriangle(state, operand, mesh.firstTriangle + i, low, high)) return 0;
    }
  }
  return 1;
}

int32_t Sign(double value) {
  return value > 0.0 ? 1 : value < 0.0 ? -1 : 0;
}

// The side of (x, y) against the line through the side's two ends, taken in one
// order whichever triangle the side belongs to, so that every triangle sharing
// the side (also through split points at the same positions) gets the same
// answer. On the line itself the point counts as moved by (e, e * e) for a tiny
// e: a ray through a side or a corner then meets exactly one of the triangles
// around it, not none or two, which would turn inside into outside.
int32_t SideOf(double x, double y, const Vector& p, const Vector& q) {
  // Orders the ends by x, then by y, so that p to q and q to p compute the very same product with
  // the same rounding; the last line turns the sign back for the caller's direction.
  const bool ordered = p.x != q.x ? p.x < q.x : p.y < q.y;
  const Vector& low = ordered ? p : q;
  const Vector& high = ordered ? q : p;
  const double dx = double(high.x) - low.x, dy = double(high.y) - low.y;
  int32_t side = Sign(dx * (y - low.y) - dy * (x - low.x));
  // Moving the point by (e, e * e) changes the product by dx * e * e - dy * e, so dy decides
  // unless it is zero. For the side from (0, 0) to (0, 2) and the point (0, 1) the answer is -1,
  // as if the point lay slightly to the right.
  if (!side) side = dy != 0.0 ? -Sign(dy) : Sign(dx);
  return ordered ? side : -side;
}

// Whether the ray down through (x, y) meets the triangle's projection.
bool RayMeetsTriangle(double x, double y, const Vector& u0, const Vector& u1, const Vector& u2) {
  // Twice the signed area in the xy plane. It is zero for a triangle seen edge on, which a
  // vertical ray cannot cross at a single point.
  const double area =
      (double(u1.x) - u0.x) * (double(u2.y) - u0.y) - (double(u2.x) - u0.x) * (double(u1.y) - u0.y);
  if (area == 0.0) return false;
  const int32_t turn = Sign(area);
  // Comparing with the turn makes the test work for either winding. For (0, 0), (4, 0), (0, 4) and
  // the point (1, 1) the area is 16 and all three sides give 1, so the ray meets it.
  return SideOf(x, y, u0, u1) == turn && SideOf(x, y, u1, u2) == turn && SideOf(x, y, u2, u0) == turn;
}

}  // namespace

int32_t BooleanCellOf(const BooleanState* state, int32_t operand, int32_t axis, double value) {
  const double minimum = (&state->boxMin[operand].x)[axis];
  const double size = (&state->boxSize[operand].x)[axis];
  double q = 2.0 * (value - minimum) / size;
  // A flat box puts what lies on it into cell 0; anything else far out stays out.
  if (q != q) return 0;
  // Clamped before the cast, because converting a double that does not fit into an int32_t is
  // undefined.
  q = std::min(std::max(q, -2.0), 2.0);
  return int32_t(q);
}

// Starts a new round by raising the generation instead of wiping the marks: a triangle counts as
// visited only if its mark equals the current number. On wrapping to 0 the marks are wiped and
// counting restarts at 1, since old marks could otherwise match a reused number.
void ClearBooleanVisits(BooleanState* state, int32_t operand) {
  if (++state->visitGeneration[operand] != 0) return;
  state->visitGeneration[operand] = 1;
  const int32_t first = operand ? state->firstB : state->firstA;
  const int32_t end = operand ? state->endB : state->firstB;
  for (int32_t r = first; r < end; ++r) {
    BooleanMesh& mesh = state->meshes[r];
    std::memset(mesh.visits, 0, size_t(mesh.triangleCount) * sizeof(uint32_t));
  }
}

// Counts first and fills second, so that the arrays get their final size before pointers into them
// are stored. Both walks must skip the same objects in the same order. Triangles are numbered
// through, A before B: with 12 and 20 of them, A has 0 to 11 and B 12 to 31.
int32_t BuildBooleanMeshes(BooleanState* state, int32_t mode) {
  int32_t records[2] = {0, 0};
  int64_t triangles[2] = {0, 0};
  SceneObject* copies[2] = {state->copyA, state->copyB};
  for (int32_t o = 0; o < 2; ++o) {
    ForEachObject(copies[o], [&](SceneObject* object) {
      const int32_t count = object->GetTriangleCount();
      if (count <= 0) return;
      ++records[o];
      triangles[o] += count;
    });
  }
  const int64_t total = triangles[0] + triangles[1];
  if (total > kBooleanMaxElements) {
    state->error = BOOLEAN_TOO_COMPLEX;
    return 0;
  }
  // Records from firstA up to firstB belong to A, those from firstB up to endB to B.
  state->firstA = 0;
  state->firstB = records[0];
  state->endB = records[0] + records[1];
  state->progressTotal = int32_t(mode == BOOLEAN_WITHOUT ? triangles[0] : total);
  // Nothing to work on is a success; going on would fail, because PoolArray returns null for a
  // count of zero.
  if (state->endB == 0) return 1;
  state->meshes = static_cast<BooleanMesh*>(PoolArray(state->pool, state->endB, int64_t(sizeof(BooleanMesh))));
  state->triangleMesh = static_cast<BooleanMesh**>(PoolArray(state->pool, total, int64_t(sizeof(BooleanMesh*))));
  if (!state->meshes || !state->triangleMesh) return 0;
  int32_t record = 0, first = 0, ok = 1;
  for (SceneObject* copy : copies) {
    ForEachObject(copy, [&](SceneObject* object) {
      // The walk cannot be stopped from inside, so after a failure the remaining objects are
      // passed over here.
      if (!ok || object->GetTriangleCount() <= 0) return;
      BooleanMesh* mesh = &state->meshes[record++];
      ok = FillMesh(state, mesh, object, first);
      first += mesh->triangleCount;
    });
  }
  return ok;
}

// Needs the records from BuildBooleanMeshes. Both boxes must exist before their ranges are joined,
// and the final boxes and sizes must stand before the first triangle is binned.
int32_t BuildBooleanGrids(BooleanState* state) {
  ComputeBox(state, 0, state->firstA, state->firstB);
  ComputeBox(state, 1, state->firstB, state->endB);
  CommonRange(state, 0);
  CommonRange(state, 1);
  EnlargeBox(state, 0);
  EnlargeBox(state, 1);
  if (!BinOperand(state, 0, state->firstA, state->firstB) || !BinOperand(state, 1, state->firstB, state->endB)) {
    return 0;
  }
  return 1;
}

// Enters the triangle into each cell of the given range whose eight corners do not all lie
// strictly on one side of its plane. This may keep a cell the triangle itself misses, but drops
// none that it reaches.
int32_t BinTriangle(BooleanState* state, int32_t operand, int32_t global, const int32_t low[3],
                    const int32_t high[3]) {
  const BooleanMesh& mesh = *state->triangleMesh[global];
  const int32_t local = global - mesh.firstTriangle;
  const double* n = mesh.normals + 3 * local;
  const Vector& p0 = mesh.points[mesh.triangles[local].a];
  const double offset = n[0] * p0.x + n[1] * p0.y + n[2] * p0.z;
  const double half[3] = {state->boxSize[operand].x * 0.5, state->boxSize[operand].y * 0.5,
                          state->boxSize[operand].z * 0.5};
  const float* boxLow = &state->boxMin[operand].x;
  for (int32_t k = low[2]; k <= high[2] + 1; ++k) {
    if (IsBooleanAborted(state)) return 0;
    // Two slices are enough, because a layer of cells needs only the corners directly above and
    // below it. Corner layers 0, 1 and 2 use slices 0, 1 and 0 again.
    int8_t(*slice)[3] = state->signSlices[k & 1];
    for (int32_t i = low[0]; i <= high[0] + 1; ++i) {
      for (int32_t j = low[1]; j <= high[1] + 1; ++j) {
        const double corner[3] = {boxLow[0] + i * half[0], boxLow[1] + j * half[1], boxLow[2] + k * half[2]};
        slice[i][j] = int8_t(Sign(n[0] * corner[0] + n[1] * corner[1] + n[2] * corner[2] - offset));
      }
    }
    // The lowest corner layer has no layer beneath it yet, so no cell is complete.
    if (k == low[2]) continue;
    int8_t(*below)[3] = state->signSlices[(k - 1) & 1];
    for (int32_t x = low[0]; x <= high[0]; ++x) {
      for (int32_t y = low[1]; y <= high[1]; ++y) {
        if (IsBooleanAborted(state)) return 0;
        int32_t positive = 0, negative = 0;
        for (int32_t dx = 0; dx < 2; ++dx) {
          for (int32_t dy = 0; dy < 2; ++dy) {
            for (int8_t s : {slice[x + dx][y + dy], below[x + dx][y + dy]}) {
              positive += s > 0;
              negative += s < 0;
            }
          }
        }
        // A corner exactly on the plane has sign 0 and counts for neither side, so a plane that
        // merely touches a cell keeps it.
        if (positive == 8 || negative == 8) continue;
        // The layer of cells lies below corner layer k, hence k - 1. Cell (1, 0, 1) has index 5.
        if (!AppendToCell(state, &state->grid[operand][x + 2 * y + 4 * (k - 1)], global)) {
          state->error = BOOLEAN_NO_MEMORY;
          return 0;
        }
      }
    }
  }
  return 1;
}

// Decides for a whole piece by its centroid, so the piece must already be cut where the other
// operand's surface crosses it. A ray runs down from the centroid and an odd number of crossings
// means inside. It writes visit marks in the state, so calls on the same state must not overlap.
int32_t IsPieceKept(BooleanState* state, const double a[3], const double b[3], const double c[3]) {
  // A's pieces are tested against B, and B's against A.
  const int32_t operand = state->aPass ? 1 : 0;
  const float* low = &state->boxMin[operand].x;
  const float* high = &state->boxMax[operand].x;
  bool inside = false;
  bool outsideBox = false;
  for (const double* p : {a, b, c}) {
    // One corner beyond the box is enough to treat the piece as outside without shooting the ray.
    for (int32_t k = 0; k < 3; ++k) outsideBox = outsideBox || p[k] < low[k] || p[k] > high[k];
  }
  const double x = (a[0] + b[0] + c[0]) / 3.0, y = (a[1] + b[1] + c[1]) / 3.0, z = (a[2] + b[2] + c[2]) / 3.0;
  const int32_t cx = BooleanCellOf(state, operand, 0, x), cy = BooleanCellOf(state, operand, 1, y),
                cz = BooleanCellOf(state, operand, 2, z);
  const auto inRange = [](int32_t cell) { return cell == 0 || cell == 1; };
  if (!outsideBox && inRange(cx) && inRange(cy) && inRange(cz)) {
    // A triangle can be listed in several cells of the column; without fresh marks it would be
    // counted twice and flip the parity.
    ClearBooleanVisits(state, operand);
    const uint32_t generation = state->visitGeneration[operand];
    int32_t crossings = 0;
    // The ray goes down, so only the centroid's own cell and the one below it in the same column
    // matter.
    for (int32_t cz2 = 0; cz2 <= cz; ++cz2) {
      const BooleanCell& cell = state->grid[operand][cx + 2 * cy + 4 * cz2];
      for (int32_t n = 0; n < cell.count; ++n) {
        const int32_t global = cell.triangles[n];
        BooleanMesh& mesh = *state->triangleMesh[global];
        const int32_t local = global - mesh.firstTriangle;
        if (mesh.visits[local] == generation) continue;
        mesh.visits[local] = generation;
        const float* bounds = mesh.bounds + 6 * local;
        if (x < bounds[0] || x > bounds[3] || y < bounds[1] || y > bounds[4]) continue;
        const double* normal = mesh.normals + 3 * local;
        // Skips triangles wholly above the point, and vertical ones, whose zero normal z would be
        // the divisor below.
        if (z < bounds[2] || normal[2] == 0.0) continue;
        const Triangle& t = mesh.triangles[local];
        const Vector& u0 = mesh.points[t.a];
        const Vector& u1 = mesh.points[t.b];
        const Vector& u2 = mesh.points[t.c];
        // The plane's height at (x, y). With u0 (0, 0, 5), normal (0.6, 0, 0.8) and x = 4 it is 5
        // - 3 = 2.
        const double height = u0.z + (normal[0] * (u0.x - x) + normal[1] * (u0.y - y)) / normal[2];
        if (height > z) continue;
        if (RayMeetsTriangle(x, y, u0, u1, u2)) ++crossings;
      }
    }
    inside = (crossings & 1) != 0;
  }
  return state->keepOutside ? !inside : inside;
}

}  // namespace vorlan
