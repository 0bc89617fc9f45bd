// Cutting one triangle of the object being built along its intersections with the
// other operand's triangles, and the vertex and edge pools the pieces refer to.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "geometry/boolean/boolean_steps.h"
#include "platform/os/memory.h"

namespace vorlan {

namespace {

// Vertices on one edge closer than this (squared, scaled units) are one vertex.
constexpr double kMergeDistance2 = 0.00001;
// Scaled units: 0.0002 world units.
constexpr double kEndSnap = 0.0256;

// The inverse of the affine map with origin P0 and axes P1 - P0, P2 - P0 and n: a
// point maps to (r, s, h), and the triangle is r >= 0, s >= 0, r + s <= 1, h = 0.
struct TriangleFrame {
  double origin[3];
  // Both rows are perpendicular to n, so a point's height above the plane has no effect on r and
  // s.
  double rows[2][3];  // r and s; h is never used
};

void Cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

double Dot(const double a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double Distance(const double a[3], const double b[3]) {
  const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  return std::sqrt(Dot(d, d));
}

// Dividing by det makes rows[0] give 1 for P1 - P0 and 0 for P2 - P0, and rows[1] the reverse. The
// length of n cancels out, since it is in both the row and det.
void BuildFrame(const double p0[3], const double p1[3], const double p2[3], const double n[3], TriangleFrame* f) {
  const double e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const double e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  double e2n[3], ne1[3], e1e2[3];
  Cross(e2, n, e2n);
  Cross(n, e1, ne1);
  Cross(e1, e2, e1e2);
  const double det = Dot(e1, e2n);
  for (int32_t k = 0; k < 3; ++k) {
    f->origin[k] = p0[k];
    f->rows[0][k] = e2n[k] / det;
    f->rows[1][k] = ne1[k] / det;
  }
}

void ToFrame(const TriangleFrame& f, const double p[3], double out[2]) {
  const double d[3] = {p[0] - f.origin[0], p[1] - f.origin[1], p[2] - f.origin[2]};
  out[0] = Dot(f.rows[0], d);
  out[1] = Dot(f.rows[1], d);
}

bool InTriangle(const double rs[2]) {
  // The border counts as inside: (0.5, 0.5) passes and (0.6, 0.5) does not.
  return rs[0] >= 0.0 && rs[1] >= 0.0 && rs[0] + rs[1] <= 1.0;
}

// Whether the segment from p to q reaches the line where coordinate k is 0 within
// the segment, at a point whose other coordinate lies in [0, 1].
bool ReachesAxis(const double p[2], const double q[2], int32_t k) {
  const double d = q[k] - p[k];
  // A segment running along the axis itself is left to the other tests: if both its ends are
  // outside the triangle but it covers the side, it passes the corner (0, 0), which the other
  // coordinate's test finds.
  if (d == 0.0) return false;
  // From (-1, 0.2) to (1, 0.6) with k = 0, d is 2 and u is 0.5; the other coordinate there is 0.4,
  // so the axis is reached.
  const double u = -p[k] / d;
  if (!(u >= 0.0 && u <= 1.0)) return false;
  const double other = p[1 - k] + u * (q[1 - k] - p[1 - k]);
  return other >= 0.0 && other <= 1.0;
}

bool SegmentTouchesTriangle(const TriangleFrame& frame, const double p[3], const double q[3]) {
  double rp[2], rq[2];
  ToFrame(frame, p, rp);
  ToFrame(frame, q, rq);
  // The slanted side r + s = 1 needs no test of its own. A segment that crosses the triangle with
  // both ends outside meets at least two sides, so one of them lies on an axis.
  return InTriangle(rp) || InTriangle(rq) || ReachesAxis(rp, rq, 0) || ReachesAxis(rp, rq, 1);
}

// Barycentric (u towards C, v towards B) of p with respect to the piece; false for
// a piece without area.
bool Barycentric(const double a[3], const double b[3], const double c[3], const double p[3], double* u, double* v) {
  const double v0[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double v1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v2[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
  const double d00 = Dot(v0, v0), d01 = Dot(v0, v1), d02 = Dot(v0, v2), d11 = Dot(v1, v1), d12 = Dot(v1, v2);
  // This is the squared length of the cross product of the two sides, which is 0 when the corners
  // are in line.
  const double denominator = d00 * d11 - d01 * d01;
  if (!(denominator != 0.0) || !std::isfinite(denominator)) return false;
  *u = (d11 * d02 - d01 * d12) / denominator;
  *v = (d00 * d12 - d01 * d02) / denominator;
  return true;
}

bool SegmentMayCutPiece(const double a[3], const double b[3], const double c[3], const double p[3],
                        const double q[3]) {
  double up, vp, uq, vq;
  if (!Barycentric(a, b, c, p, &up, &vp) || !Barycentric(a, b, c, q, &uq, &vq)) return false;
  // Rejects the segment only when both ends are on or beyond the same side. One that runs along a
  // side, with v = 0 at both ends, therefore does not cut. One that passes outside a corner can
  // still get through, and is sorted out by the side parameters in SplitPiece.
  return !((vp <= 0 && vq <= 0) || (up <= 0 && uq <= 0) || (up + vp >= 1 && uq + vq >= 1));
}

// Where the line through p and q crosses the side from s to e, as the parameter
// along the side; -1 when they are parallel. A crossing closer to an end than
// kEndSnap counts as that end, so that no sliver is cut off next to a corner.
// Elsewhere the parameter stays exact: rounding it (to four decimals, say) would
// move the vertex off the other operand's surface by up to 0.00005 of the side
// and leave the two parts' seams apart.
double LineEdgeParameter(const double p[2], const double q[2], const double s[2], const double e[2],
                         double sideLength) {
  const double d[2] = {q[0] - p[0], q[1] - p[1]};
  const double side[2] = {e[0] - s[0], e[1] - s[1]};
  const double denominator = side[0] * d[1] - side[1] * d[0];
  if (denominator == 0.0) return -1.0;
  // For the side from (0, 0) to (1, 0) and a line from (0.25, -1) to (0.25, 1), the denominator is
  // 2 and the numerator 0.5, so t is 0.25.
  const double t = ((p[0] - s[0]) * d[1] - (p[1] - s[1]) * d[0]) / denominator;
  if (!std::isfinite(t)) return -1.0;
  // The test is on length, not on the parameter: on a side of length 10, t = 0.002 is 0.02 from
  // the start and becomes 0, while t = 0.003 is 0.03 away and stays. The exact 0.0 and 1.0 matter,
  // because SplitPiece compares with them.
  if (std::fabs(t) * sideLength < kEndSnap) return 0.0;
  if (std::fabs(1.0 - t) * sideLength < kEndSnap) return 1.0;
  return t;
}

bool Crossed(double t) {
  // Strict at both ends, so a snapped corner and the -1 of a parallel line both count as no
  // crossing.
  return t > 0.0 && t < 1.0;
}

// Answers 0 with state->error set when the list cannot grow. The piece must not be an element of
// the same list, because growing frees the old block before the piece is copied; SplitPiece reads
// from current and appends to next.
int32_t AppendPiece(BooleanState* state, BooleanPieceList* list, const BooleanPiece& piece) {
  if (list->count == list->capacity) {
    // Grows from 0 to 200, then 400, 800 and so on. The capacity survives when a caller resets
    // count to 0, so the two lists are reused from triangle to triangle.
    const int32_t capacity = list->capacity ? list->capacity * 2 : 200;
    if (capacity <= list->capacity) {
      state->error = BOOLEAN_TOO_COMPLEX;
      return 0;
    }
    // The old block is released only after the new one was obtained and filled, so a failed
    // allocation leaves the list as it was.
    auto* grown = static_cast<BooleanPiece*>(MemAllocBlock(capacity * int32_t(sizeof(BooleanPiece)), kBooleanListTag));
    if (!grown) {
      state->error = BOOLEAN_NO_MEMORY;
      return 0;
    }
    if (list->count) std::memcpy(grown, list->pieces, size_t(list->count) * sizeof(BooleanPiece));
    MemFreeBlock(&list->pieces);
    list->pieces = grown;
    list->capacity = capacity;
  }
  list->pieces[list->count++] = piece;
  return 1;
}

// The piece (v0, v1, v2) with e[i] the record of the side opposite v[i].
BooleanPiece Piece(int32_t v0, int32_t v1, int32_t v2, BooleanEdge* e0, BooleanEdge* e1, BooleanEdge* e2) {
  BooleanPiece piece;
  piece.vertex[0] = v0;
  piece.vertex[1] = v1;
  piece.vertex[2] = v2;
  piece.pair = 0;
  piece.edge[0] = e0;
  piece.edge[1] = e1;
  piece.edge[2] = e2;
  return piece;
}

// A new vertex at t along the side from corner `from` to corner `to` of the piece.
int32_t VertexOnSide(BooleanState* state, const int32_t ids[3], const double pos[3][3], int32_t from, int32_t to,
                     double t, BooleanEdge* edge) {
  float uvFrom[2], uvwFrom[3], uvTo[2], uvwTo[3];
  GetBooleanVertexUV(state, ids[from], uvFrom, uvwFrom);
  GetBooleanVertexUV(state, ids[to], uvTo, uvwTo);
  double position[3];
  float uv[2], uvw[3];
  // With t = 0.25 a coordinate going from 0 to 4 becomes 1. The texture values are blended with
  // the same t, so they stay in step with the position.
  for (int32_t k = 0; k < 3; ++k) position[k] = (1.0 - t) * pos[from][k] + t * pos[to][k];
  for (int32_t k = 0; k < 2; ++k) uv[k] = float((1.0 - t) * uvFrom[k] + t * uvTo[k]);
  for (int32_t k = 0; k < 3; ++k) uvw[k] = float((1.0 - t) * uvwFrom[k] + t * uvwTo[k]);
  // Passing the side's record with merging on lets pieces that share the side get the same vertex
  // id, which keeps the cut surface free of gaps there.
  return AddBooleanVertex(state, position, uv, uvw, edge, 1);
}

// Splits one piece by the line; the pieces go to the next list.
int32_t SplitPiece(BooleanState* state, const BooleanPiece& piece, const double p[3], const double q[3],
                   const TriangleFrame& frame) {
  const int32_t* id = piece.vertex;
  double pos[3][3];
  for (int32_t k = 0; k < 3; ++k) GetBooleanVertex(state, id[k], pos[k]);
  // A piece the segment cannot cut still has to go to the next list, or it would vanish from the
  // surface.
  if (!SegmentMayCutPiece(pos[0], pos[1], pos[2], p, q)) return AppendPiece(state, &state->next, piece);
  double rp[2], rq[2], r[3][2];
  // Crossings are worked out in the plane coordinates of the whole triangle, while lengths for the
  // snap are taken from the real positions. The cut follows the endless line through p and q, so
  // it runs right across the piece even if the segment ends inside it.
  ToFrame(frame, p, rp);
  ToFrame(frame, q, rq);
  for (int32_t k = 0; k < 3; ++k) ToFrame(frame, pos[k], r[k]);
  const double tAB = LineEdgeParameter(rp, rq, r[0], r[1], Distance(pos[0], pos[1]));
  const double tBC = LineEdgeParameter(rp, rq, r[1], r[2], Distance(pos[1], pos[2]));
  const double tCA = LineEdgeParameter(rp, rq, r[2], r[0], Distance(pos[2], pos[0]));
  const bool ab = Crossed(tAB), bc = Crossed(tBC), ca = Crossed(tCA);
  // A straight line cannot cross three sides between their corners; only rounding gives this, and
  // the piece then stays whole.
  if (ab && bc && ca) return AppendPiece(state, &state->next, piece);
  const int32_t A = id[0], B = id[1], C = id[2];
  // edge[i] lies opposite vertex[i], so the side BC is entry 0, AC entry 1 and AB entry 2.
  BooleanEdge* eBC = piece.edge[0];
  BooleanEdge* eAC = piece.edge[1];
  BooleanEdge* eAB = piece.edge[2];
  const int32_t nab = ab ? VertexOnSide(state, id, pos, 0, 1, tAB, eAB) : -1;
  const int32_t nbc = bc ? VertexOnSide(state, id, pos, 1, 2, tBC, eBC) : -1;
  const int32_t nca = ca ? VertexOnSide(state, id, pos, 2, 0, tCA, eAC) : -1;
  // A failed VertexOnSide answers -1, the same as a side without a crossing, so the error has to
  // be checked before the ids are used.
  if (state->error) return 0;
  BooleanPiece out[3];
  int32_t count = 0;
  if (ab && bc) {
    // Cutting off corner B leaves a four-sided rest, which the diagonal divides into two
    // triangles. The two halves of a cut side keep the record of the whole side, so a later cut on
    // either half still finds the vertices that its neighbours put there. The pieces in this and
    // the following cases keep the winding of A, B, C.
    BooleanEdge* cut = NewBooleanEdge(state, nab, nbc);
    BooleanEdge* diagonal = NewBooleanEdge(state, A, nbc);
    out[count++] = Piece(A, nab, nbc, cut, diagonal, eAB);
    out[count++] = Piece(A, nbc, C, eBC, eAC, diagonal);
    out[count++] = Piece(nab, B, nbc, eBC, cut, eAB);
  } else if (ab && ca) {
    // Corner A is cut off, and the rest is divided from B to the new vertex on CA.
    BooleanEdge* cut = NewBooleanEdge(state, nab, nca);
    BooleanEdge* diagonal = NewBooleanEdge(state, B, nca);
    out[count++] = Piece(nab, B, nca, diagonal, cut, eAB);
    out[count++] = Piece(nca, B, C, eBC, eAC, diagonal);
    out[count++] = Piece(nab, nca, A, eAC, eAB, cut);
  } else if (bc && ca) {
    // Corner C is cut off, and the rest is divided from A to the new vertex on BC.
    BooleanEdge* cut = NewBooleanEdge(state, nbc, nca);
    BooleanEdge* diagonal = NewBooleanEdge(state, A, nbc);
    out[count++] = Piece(nbc, nca, A, eAC, diagonal, cut);
    out[count++] = Piece(nbc, A, B, eAB, eBC, diagonal);
    out[count++] = Piece(nbc, C, nca, eAC, cut, eBC);
  } else if (ab && tBC != 0.0 && tCA != 1.0) {
    // One side is crossed and the line leaves through the opposite corner C. If it was snapped to
    // A or B instead, it starts and ends on the same side, and the condition sends the piece on
    // uncut.
    BooleanEdge* cut = NewBooleanEdge(state, nab, C);
    out[count++] = Piece(A, nab, C, cut, eAC, eAB);
    out[count++] = Piece(nab, B, C, eBC, cut, eAB);
  } else if (bc && tAB != 1.0 && tCA != 0.0) {
    BooleanEdge* cut = NewBooleanEdge(state, nbc, A);
    out[count++] = Piece(nbc, C, A, eAC, cut, eBC);
    out[count++] = Piece(nbc, A, B, eAB, eBC, cut);
  } else if (ca && tBC != 1.0 && tAB != 0.0) {
    BooleanEdge* cut = NewBooleanEdge(state, nca, B);
    out[count++] = Piece(nca, A, B, eAB, cut, eAC);
    out[count++] = Piece(nca, B, C, eBC, eAC, cut);
  } else {
    out[count++] = piece;
  }
  // NewBooleanEdge answers null when memory runs out, so pieces holding such a record must not
  // reach the list.
  if (state->error) return 0;
  for (int32_t k = 0; k < count; ++k) {
    if (!AppendPiece(state, &state->next, out[k])) return 0;
  }
  return 1;
}

void SplitPiecesByLine(BooleanState* state, const double p[3], const double q[3], const TriangleFrame& frame) {
  // SplitPiece reports failure through state->error, which ends the loop; its return value is not
  // needed here. The caller empties next beforehand and swaps the lists afterwards.
  for (int32_t i = 0; i < state->current.count && !state->error; ++i) {
    SplitPiece(state, state->current.pieces[i], p, q, frame);
  }
}

void TrianglePositions(const BooleanMesh& mesh, int32_t index, double p[3][3]) {
  const Triangle& t = mesh.triangles[index];
  const int32_t ids[3] = {t.a, t.b, t.c};
  for (int32_t k = 0; k < 3; ++k) {
    const Vector& v = mesh.points[ids[k]];
    p[k][0] = v.x;
    p[k][1] = v.y;
    p[k][2] = v.z;
  }
}

// The points where U's sides meet T's plane: U0-U1 and U1-U2, and U0-U2 only
// when exactly one was found. Answers their number (at most 2 are kept).
int32_t IntersectWithPlane(const double u[3][3], const double n[3], const double p0[3], double points[2][3]) {
  int32_t found = 0;
  const int32_t sides[3][2] = {{0, 1}, {1, 2}, {0, 2}};
  for (int32_t s = 0; s < 3; ++s) {
    // With two points the segment is complete. With none, the corners are all on one side of the
    // plane or all in it, and the third side cannot meet it either.
    if (s == 2 && found != 1) break;
    const double* a = u[sides[s][0]];
    const double* b = u[sides[s][1]];
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double h = Dot(n, d);
    // A side parallel to the plane, or lying in it, gives no point. Triangles in the same plane
    // thus answer 0 and do not cut each other.
    if (h == 0.0) continue;
    const double w[3] = {p0[0] - a[0], p0[1] - a[1], p0[2] - a[2]};
    // A side that rises from height -1 to 3 has h = 4 for a unit normal and meets the plane at t =
    // 0.25.
    const double t = Dot(n, w) / h;
    if (!(t >= 0.0 && t <= 1.0)) continue;
    if (found < 2) {
      for (int32_t k = 0; k < 3; ++k) points[found][k] = a[k] + t * d[k];
    }
    ++found;
  }
  return found;
}

}  // namespace

void GetBooleanVertex(const BooleanState* state, int32_t id, double out[3]) {
  const BooleanMesh* mesh = state->building;
  // Ids below pointCount are the mesh's own points and the rest are new vertices: with 8 points,
  // id 10 is new vertex 2. The ids hold only as long as state->building is the same mesh with the
  // same count.
  if (id < mesh->pointCount) {
    const Vector& p = mesh->points[id];
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    return;
  }
  const int32_t index = id - mesh->pointCount;
  const BooleanVertexBlock* block = state->vertexTable[index / kBooleanVertexBlock];
  std::memcpy(out, block->position[index % kBooleanVertexBlock], 3 * sizeof(double));
}

void GetBooleanVertexUV(const BooleanState* state, int32_t id, float uv[2], float uvw[3]) {
  const BooleanMesh* mesh = state->building;
  if (id < mesh->pointCount) {
    // A mesh without texture values reads as zeros, so the blending in VertexOnSide needs no
    // special case. The 64-bit index keeps the multiplied id from overflowing.
    for (int32_t k = 0; k < 2; ++k) uv[k] = mesh->uv ? mesh->uv[2 * int64_t(id) + k] : 0.0f;
    for (int32_t k = 0; k < 3; ++k) uvw[k] = mesh->uvw ? mesh->uvw[3 * int64_t(id) + k] : 0.0f;
    return;
  }
  const int32_t index = id - mesh->pointCount;
  const BooleanVertexBlock* block = state->vertexTable[index / kBooleanVertexBlock];
  std::memcpy(uv, block->uv[index % kBooleanVertexBlock], 2 * sizeof(float));
  std::memcpy(uvw, block->uvw[index % kBooleanVertexBlock], 3 * sizeof(float));
}

// Answers the id of an existing or a new vertex, or -1 with state->error set. Merging needs both
// the flag and an edge record; without either the vertex is always new and is not entered in a
// list.
int32_t AddBooleanVertex(BooleanState* state, const double position[3], const float uv[2], const float uvw[3],
                         BooleanEdge* edge, int32_t merge) {
  if (merge && edge) {
    for (int32_t i = 0; i < edge->count; ++i) {
      double p[3];
      GetBooleanVertex(state, edge->vertices[i], p);
      const double d[3] = {p[0] - position[0], p[1] - position[1], p[2] - position[2]};
      // The limit amounts to about 0.0032 scaled units. The first vertex close enough is taken
      // with its own position and texture values, and those passed in are dropped.
      if (Dot(d, d) < kMergeDistance2) return edge->vertices[i];
    }
  }
  const int32_t pointCount = state->building->pointCount;
  // The sum is formed in 64 bits, so it cannot overflow before it is compared with the limit.
  if (int64_t(pointCount) + state->newVertexCount + 1 > kBooleanMaxElements) {
    state->error = BOOLEAN_TOO_COMPLEX;
    return -1;
  }
  const int32_t index = state->newVertexCount;
  // Vertices are stored in blocks of fixed size that never move; a new block is due whenever the
  // index reaches a multiple of that size.
  if (index % kBooleanVertexBlock == 0) {
    const int32_t slot = index / kBooleanVertexBlock;
    // Only the table of block pointers is copied when it is full, doubling from 16 to 32 and on,
    // while the blocks themselves stay where they are.
    if (slot == state->vertexTableSize) {
      const int32_t size = state->vertexTableSize ? state->vertexTableSize * 2 : 16;
      auto* grown = static_cast<BooleanVertexBlock**>(MemAllocArray(size, int32_t(sizeof(void*)), kBooleanTableTag));
      if (!grown) {
        state->error = BOOLEAN_NO_MEMORY;
        return -1;
      }
      if (slot) std::memcpy(grown, state->vertexTable, size_t(slot) * sizeof(void*));
      MemFreePtr(&state->vertexTable);
      state->vertexTable = grown;
      state->vertexTableSize = size;
    }
    auto* block = static_cast<BooleanVertexBlock*>(MemAllocBlock(int32_t(sizeof(BooleanVertexBlock)), kBooleanVertexTag));
    if (!block) {
      state->error = BOOLEAN_NO_MEMORY;
      return -1;
    }
    // The blocks are also chained from state->vertices in the order they were made, next to the
    // table that finds them by index.
    if (slot) state->vertexTable[slot - 1]->next = block;
    if (!state->vertices) state->vertices = block;
    state->vertexTable[slot] = block;
  }
  BooleanVertexBlock* block = state->vertexTable[index / kBooleanVertexBlock];
  const int32_t k = index % kBooleanVertexBlock;
  std::memcpy(block->position[k], position, 3 * sizeof(double));
  std::memcpy(block->uv[k], uv, 2 * sizeof(float));
  std::memcpy(block->uvw[k], uvw, 3 * sizeof(float));
  block->used = k + 1;
  ++state->newVertexCount;
  const int32_t id = pointCount + index;
  if (merge && edge) {
    // The edge's list starts at 4 entries and doubles. By now the vertex is already stored and
    // counted, so a failure here is signalled by the error code and the -1.
    if (edge->count == edge->capacity) {
      const int32_t capacity = edge->capacity ? edge->capacity * 2 : 4;
      auto* grown = static_cast<int32_t*>(MemAllocArray(capacity, int32_t(sizeof(int32_t)), kBooleanEdgeListTag));
      if (!grown) {
        state->error = BOOLEAN_NO_MEMORY;
        return -1;
      }
      if (edge->count) std::memcpy(grown, edge->vertices, size_t(edge->count) * sizeof(int32_t));
      MemFreePtr(&edge->vertices);
      edge->vertices = grown;
      edge->capacity = capacity;
    }
    edge->vertices[edge->count++] = id;
  }
  return id;
}

// Makes a record without looking for one with the same ends; pieces share an edge by holding the
// same pointer. Records do not move once handed out, since a full block is followed by another one
// at the head of the chain.
BooleanEdge* NewBooleanEdge(BooleanState* state, int32_t a, int32_t b) {
  BooleanEdgeBlock* block = state->newEdges;
  if (!block || block->used == kBooleanEdgeBlock) {
    // The code relies on the block coming zeroed: neither its used count nor the vertex lists of
    // its records are set here.
    block = static_cast<BooleanEdgeBlock*>(MemAllocBlock(int32_t(sizeof(BooleanEdgeBlock)), kBooleanEdgeTag));
    if (!block) {
      state->error = BOOLEAN_NO_MEMORY;
      return nullptr;
    }
    block->next = state->newEdges;
    state->newEdges = block;
  }
  BooleanEdge* edge = &block->edges[block->used++];
  // Storing the ends by size makes the record the same whichever direction the side was walked.
  edge->smaller = std::min(a, b);
  edge->larger = std::max(a, b);
  return edge;
}

// Answers 1 once a triangle of the other operand has met this one; the pieces that IsPieceKept
// accepts are then added to the result here. On 0 nothing was added. An abort or error also
// returns the flag, but with no pieces or only some of them added.
int32_t CutTriangle(BooleanState* state, BooleanMesh* mesh, int32_t index, BooleanEdge* edges[3]) {
  const int32_t other = state->aPass ? 1 : 0;
  // The triangles of both operands are numbered in one sequence, A's before B's, so A's range ends
  // where B's begins.
  const int32_t first = other ? state->firstB : state->firstA;
  const int32_t end = other ? state->endB : state->firstB;
  if (first == end) return 0;
  double p[3][3];
  TrianglePositions(*mesh, index, p);
  const double* n = mesh->normals + 3 * index;
  double low[3], high[3];
  int32_t cellLow[3], cellHigh[3];
  for (int32_t k = 0; k < 3; ++k) {
    low[k] = std::min({p[0][k], p[1][k], p[2][k]});
    high[k] = std::max({p[0][k], p[1][k], p[2][k]});
    cellLow[k] = BooleanCellOf(state, other, k, low[k]);
    cellHigh[k] = BooleanCellOf(state, other, k, high[k]);
    // The grid has two cells along each axis, numbered 0 and 1. A triangle wholly below or above
    // them on one axis cannot meet the other operand; one that only sticks out is limited to the
    // cells there are.
    if ((cellLow[k] < 0 && cellHigh[k] < 0) || (cellLow[k] > 1 && cellHigh[k] > 1)) return 0;
    cellLow[k] = std::max(cellLow[k], 0);
    cellHigh[k] = std::min(cellHigh[k], 1);
  }
  const Triangle& t = mesh->triangles[index];
  state->current.count = 0;
  // The work begins with the whole triangle as the only piece, with edges[i] opposite corner i,
  // the order that Piece expects.
  if (!AppendPiece(state, &state->current, Piece(t.a, t.b, t.c, edges[0], edges[1], edges[2]))) return 0;
  TriangleFrame frame;
  bool framed = false;
  int32_t cut = 0;
  for (int32_t x = cellLow[0]; x <= cellHigh[0]; ++x) {
    for (int32_t y = cellLow[1]; y <= cellHigh[1]; ++y) {
      for (int32_t z = cellLow[2]; z <= cellHigh[2]; ++z) {
        if (IsBooleanAborted(state)) return cut;
        // Cell (1, 0, 1) is entry 1 + 0 + 4 = 5.
        const BooleanCell& cell = state->grid[other][x + 2 * y + 4 * z];
        for (int32_t c = 0; c < cell.count && !state->error; ++c) {
          // The frame is built at the first triangle found, so a triangle that meets only empty
          // cells costs nothing here. The visit marks are renewed at the same moment and hold for
          // the rest of this call.
          if (!framed) {
            BuildFrame(p[0], p[1], p[2], n, &frame);
            ClearBooleanVisits(state, other);
            framed = true;
          }
          const int32_t global = cell.triangles[c];
          BooleanMesh& u = *state->triangleMesh[global];
          // With firstTriangle 100, the global number 107 is triangle 7 of its own mesh.
          const int32_t local = global - u.firstTriangle;
          // A triangle can be listed in several cells; the mark makes sure it cuts only once.
          if (u.visits[local] == state->visitGeneration[other]) continue;
          u.visits[local] = state->visitGeneration[other];
          // All three corners beyond T's box along one axis: U cannot meet T.
          const float* b = u.bounds + 6 * local;
          // The bounds hold the three lows and then the three highs. Boxes that just touch go on
          // to the exact tests.
          if (b[0] > high[0] || b[3] < low[0] || b[1] > high[1] || b[4] < low[1] || b[2] > high[2] ||
              b[5] < low[2]) {
            continue;
          }
          double up[3][3];
          TrianglePositions(u, local, up);
          double points[2][3];
          // Two points are needed for a segment; a single touch or a parallel triangle leaves
          // nothing to cut along.
          if (IntersectWithPlane(up, n, p[0], points) != 2) continue;
          if (!SegmentTouchesTriangle(frame, points[0], points[1])) continue;
          state->next.count = 0;
          SplitPiecesByLine(state, points[0], points[1], frame);
          // The pieces just made become the input for the next triangle, so the cuts add up. The
          // emptied list has to be next before SplitPiecesByLine appends to it.
          std::swap(state->current, state->next);
          // Set even if no piece was divided, so the triangle still goes through the test below
          // instead of being reported as untouched.
          cut = 1;
        }
      }
    }
  }
  // After an error the current list may hold only part of the surface, so none of it is added.
  if (!cut || state->error) return cut;
  for (int32_t i = 0; i < state->current.count && !state->error; ++i) {
    const BooleanPiece& piece = state->current.pieces[i];
    double a[3], b[3], c[3];
    GetBooleanVertex(state, piece.vertex[0], a);
    GetBooleanVertex(state, piece.vertex[1], b);
    GetBooleanVertex(state, piece.vertex[2], c);
    // The decision is made piece by piece, which works because the cuts run along the other
    // operand's surface.
    if (IsPieceKept(state, a, b, c)) AddResultTriangle(state, piece);
  }
  return cut;
}

}  // namespace vorlan
