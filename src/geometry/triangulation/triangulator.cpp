/*
 * Turns an outline with holes into triangles, working on plane coordinates and point indices. Init
 * drives the steps in a fixed order: copy and check the contours, project them, find the turning
 * points with their bounding edges, choose a partner for them, index the diagonals, then walk the
 * pieces and triangulate them one by one. The steps share tables indexed by kept point, so a step
 * relies on what the earlier ones filled in. Triangle indices switch to the caller's numbering
 * only at the very end, and GetTriangles then moves the result out of the object.
 */
#include "geometry/triangulation/triangulator.h"

#include <cmath>
#include <cstring>

#include "geometry/outline_normal.h"
#include "geometry/triangulation/triangulator_debug.h"
#include "platform/os/debug_trace.h"
#include "platform/os/memory.h"

namespace vorlan {
namespace {

constexpr int32_t kMemoryTag = 923130;
// Turns the plane axes so that outline edges rarely come out horizontal.
constexpr double kPlaneAngle = 22.43123542;
constexpr int32_t kFirstRecordCapacity = 50;
// Limits the work per reflex point on outlines with very many of them.
constexpr int32_t kMaxCandidates = 1000;

// Answers null for a count of zero as well as for one beyond int32. Callers read null as failure,
// so they must not ask for an empty array. The 64-bit count lets a product such as 3 *
// triangleCapacity_ arrive whole and be refused here.
template <class T>
T* AllocArray(int64_t count) {
  if (count <= 0 || count > INT32_MAX) return nullptr;
  return static_cast<T*>(MemAllocArray(int32_t(count), int32_t(sizeof(T)), kMemoryTag));
}

}  // namespace

// The ends are answered exactly, without arithmetic, so two edges that meet at height y give the
// very same x; the == ties in FindBoundingEdges depend on that. In between it interpolates: the
// edge (0, 0) - (4, 2) at y = 1 gives 0 + 1 * 4 / 2 = 2.
double EdgeXAtY(double ax, double ay, double bx, double by, double y) {
  if (y == ay) return ax;
  if (y == by) return bx;
  if (ay == by) {
    DebugTrace("TRIANG-ERROR 1");
    return ax;
  }
  return ax + (y - ay) * (bx - ax) / (by - ay);
}

Triangulator::~Triangulator() {
  FreeTables();
  MemFreePtr(&triangles_);
}

void Triangulator::FreeTables() {
  MemFreePtr(&input_);
  MemFreePtr(&x_);
  MemFreePtr(&y_);
  MemFreePtr(&source_);
  MemFreePtr(&contourFirst_);
  MemFreePtr(&contourSize_);
  MemFreePtr(&startUsed_);
  MemFreePtr(&inPiece_);
  MemFreePtr(&piece_);
  MemFreePtr(&stack_);
  MemFreePtr(&records_);
  MemFreePtr(&diagonalStart_);
  MemFreePtr(&diagonalEnd_);
}

void Triangulator::GetTriangles(int32_t** triangles, int32_t* count) {
  *triangles = triangles_;
  *count = triangleCount_;
  // Ownership has moved to the caller; a pointer left here would be freed again by the destructor
  // or the next Init.
  triangles_ = nullptr;
  triangleCount_ = 0;
}

// Keeps the contours of 3 points or more; the counts are checked before anything
// is indexed, since importers pass them from files.
int32_t Triangulator::TakeInput(const Vector* points, int32_t count, const int32_t* contourCounts,
                                int32_t contourCount) {
  if (count < 0 || contourCount < 0 || (contourCount > 0 && !contourCounts)) return 0;
  // Summed in 64 bits, so large counts cannot wrap round to a value that happens to equal count.
  int64_t sum = 0;
  for (int32_t c = 0; c < contourCount; ++c) {
    if (contourCounts[c] < 0) return 0;
    sum += contourCounts[c];
  }
  if (sum != count || (count > 0 && !points)) return 0;
  n_ = 0;
  contours_ = 0;
  // Without a usable outline the holes mean nothing, so this is a success with n_ = 0, even if
  // later contours are long enough. Past this line kept is at least 3 and no array is empty.
  if (contourCount == 0 || contourCounts[0] < 3) return 1;
  int32_t kept = 0;
  for (int32_t c = 0; c < contourCount; ++c) {
    if (contourCounts[c] >= 3) kept += contourCounts[c];
  }
  input_ = AllocArray<Vector>(kept);
  x_ = AllocArray<double>(kept);
  y_ = AllocArray<double>(kept);
  source_ = AllocArray<int32_t>(kept);
  // Stored per point rather than per contour, so Next and Prev can wrap around without searching
  // for the contour.
  contourFirst_ = AllocArray<int32_t>(kept);
  contourSize_ = AllocArray<int32_t>(kept);
  if (!input_ || !x_ || !y_ || !source_ || !contourFirst_ || !contourSize_) return 0;
  // from counts the caller's points and n_ the kept ones. With counts 4, 2, 3 the last contour
  // starts at from = 6 and n_ = 4, so source_[4] = 6.
  int32_t from = 0;
  for (int32_t c = 0; c < contourCount; ++c) {
    const int32_t size = contourCounts[c];
    if (size >= 3) {
      for (int32_t j = 0; j < size; ++j) {
        input_[n_ + j] = points[from + j];
        source_[n_ + j] = from + j;
        contourFirst_[n_ + j] = n_;
        contourSize_[n_ + j] = size;
      }
      n_ += size;
      ++contours_;
    }
    from += size;
  }
  return 1;
}

// The first contour's points turn clockwise in the plane's (x, y), its holes the
// other way.
void Triangulator::ProjectToPlane() {
  // Only the outline decides the plane. Hole points are projected onto it as they are, and the p.z
  // of each point is dropped.
  const Vector normal = ComputeOutlineNormal(input_, contourSize_[0]);
  Vector a, b;
  MakePerpendicularAxes(normal.x, normal.y, normal.z, a, b);
  // The library takes the angle in radians: 22.43 less three full turns is about 3.58.
  const float c = float(std::cos(kPlaneAngle));
  const float s = float(std::sin(kPlaneAngle));
  const Vector v1(a.x, a.y, a.z);
  const Vector v2(-b.x, -b.y, -b.z);
  plane_ = Matrix(input_[0], Vector(c * v1.x + s * v2.x, c * v1.y + s * v2.y, c * v1.z + s * v2.z),
                  Vector(c * v2.x - s * v1.x, c * v2.y - s * v1.y, c * v2.z - s * v1.z), normal);
  Matrix inverse;
  MatrixInvert(inverse, plane_);
  for (int32_t i = 0; i < n_; ++i) {
    Vector p;
    Vector::MulMatrixTo(p, input_[i], inverse);
    x_[i] = p.x;
    y_[i] = p.y;
  }
}

int32_t Triangulator::Next(int32_t i) const {
  return i + 1 == contourFirst_[i] + contourSize_[i] ? contourFirst_[i] : i + 1;
}

int32_t Triangulator::Prev(int32_t i) const {
  return i == contourFirst_[i] ? contourFirst_[i] + contourSize_[i] - 1 : i - 1;
}

// Walks past points level with i to the first one at another height: 1 if that is higher, 0 if
// lower. A contour that is level all round also answers 0, since the loop ends after one full
// turn.
int32_t Triangulator::NeighbourAbove(int32_t i, bool forward) const {
  int32_t j = i;
  for (int32_t k = 0; k < contourSize_[i]; ++k) {
    j = forward ? Next(j) : Prev(j);
    if (y_[j] != y_[i]) return y_[j] > y_[i];
  }
  return 0;
}

namespace {
// Positive when c lies to the left of the ray from b towards a, which means the path a, b, c turns
// clockwise. For a (1, 0), b (0, 0), c (0, 1) it is 1 * 1 - 0 * 0 = 1. As the outline runs
// clockwise, its convex corners are positive and its reflex ones negative.
double TurnValue(const double* x, const double* y, int32_t a, int32_t b, int32_t c) {
  return (x[a] - x[b]) * (y[c] - y[b]) - (y[a] - y[b]) * (x[c] - x[b]);
}
}  // namespace

int32_t Triangulator::IsLeftTurn(int32_t a, int32_t b, int32_t c) const {
  return TurnValue(x_, y_, a, b, c) > 0;
}

int32_t Triangulator::IsLeftOrOn(int32_t a, int32_t b, int32_t c) const {
  return TurnValue(x_, y_, a, b, c) >= 0;
}

int32_t Triangulator::IsCollinear(int32_t a, int32_t b, int32_t c) const {
  return (y_[a] - y_[b]) * (x_[c] - x_[b]) == (y_[c] - y_[b]) * (x_[a] - x_[b]);
}

// Capacity runs 50, 100, 200 and so on. The old table is freed only after the copy, so a failed
// allocation leaves the records intact.
int32_t Triangulator::AddRecord(const SplitMergeRecord& record) {
  if (recordCount_ == recordCapacity_) {
    const int64_t capacity = recordCapacity_ ? int64_t(recordCapacity_) * 2 : kFirstRecordCapacity;
    SplitMergeRecord* grown = AllocArray<SplitMergeRecord>(capacity);
    if (!grown) return 0;
    if (recordCount_) std::memcpy(grown, records_, size_t(recordCount_) * sizeof(SplitMergeRecord));
    MemFreePtr(&records_);
    records_ = grown;
    recordCapacity_ = int32_t(capacity);
  }
  records_[recordCount_++] = record;
  return 1;
}

// Every reflex point whose neighbours lie both above or both below it gets the
// nearest edges left and right of it on its horizontal line.
int32_t Triangulator::FindBoundingEdges() {
  for (int32_t v = 0; v < n_; ++v) {
    const int32_t above = NeighbourAbove(v, true);
    // Drops points the contour passes through on its way up or down, and corners that are convex
    // or straight; only the remaining ones break a piece's monotony in y.
    if (above != NeighbourAbove(v, false) || IsLeftOrOn(Prev(v), v, Next(v))) continue;
    const double vx = x_[v], vy = y_[v];
    int32_t left = -1, right = -1;
    double leftX = 0, rightX = 0;
    for (int32_t e0 = 0; e0 < n_; ++e0) {
      const int32_t e1 = Next(e0);
      if (e0 == v || e1 == v) continue;
      const double y0 = y_[e0], y1 = y_[e1];
      // Edges wholly above or below the line cannot bound v, and one lying on the line has no
      // single crossing.
      if ((y0 > vy && y1 > vy) || (y0 < vy && y1 < vy) || (y0 == vy && y1 == vy)) continue;
      // An edge that only touches the line counts if it leaves on the side away from v's
      // neighbours, where the diagonal will go. With the neighbours above and vy = 3, an edge from
      // 3 to 1 counts and one from 3 to 7 does not.
      if (y0 == vy || y1 == vy) {
        const double other = y0 == vy ? y1 : y0;
        if (above ? !(other < vy) : !(other > vy)) continue;
      }
      const double cx = EdgeXAtY(x_[e0], y0, x_[e1], y1, vy);
      if (cx < vx) {
        bool take = left < 0 || cx > leftX;
        if (!take && cx == leftX) {
          // Two edges share the crossing point. One that has v on its inner side replaces one that
          // does not; otherwise the edge reaching further towards v wins. The right side below
          // mirrors this.
          const int32_t c0 = left, c1 = Next(left);
          if (!IsLeftTurn(v, c0, c1) && IsLeftTurn(v, e0, e1)) {
            take = true;
          } else {
            take = std::fmax(x_[e0], x_[e1]) > std::fmax(x_[c0], x_[c1]);
          }
        }
        if (take) left = e0, leftX = cx;
      } else if (cx > vx) {
        bool take = right < 0 || cx < rightX;
        if (!take && cx == rightX) {
          const int32_t c0 = right, c1 = Next(right);
          if (!IsLeftTurn(v, c0, c1) && IsLeftTurn(v, e0, e1)) {
            take = true;
          } else {
            take = std::fmin(x_[c0], x_[c1]) > std::fmin(x_[e0], x_[e1]);
          }
        }
        if (take) right = e0, rightX = cx;
      }
    }
    if (left < 0 || right < 0) {
      DebugTrace("TRIANG-ERROR 3 (overlaps)");
      continue;
    }
    // The predecessor is kept because it names the edge running into v, just as v names the edge
    // running out.
    if (!AddRecord({v, left, right, Prev(v), 0, -1})) return 0;
  }
  return 1;
}

// A split point pairs with the nearest merge point between the same edges, else
// with the nearest end of its edges on the far side.
void Triangulator::PlaceDiagonals() {
  int32_t candidates[kMaxCandidates];
  for (int32_t r = 0; r < recordCount_; ++r) {
    SplitMergeRecord& rec = records_[r];
    // Already the partner of an earlier record, so that diagonal serves this point too.
    if (rec.used) continue;
    const int32_t v = rec.point;
    const int32_t above = NeighbourAbove(v, true);
    int32_t found = 0;
    for (int32_t q = 0; q < recordCount_ && found < kMaxCandidates; ++q) {
      const SplitMergeRecord& other = records_[q];
      const int32_t p = other.point;
      if (p == v || p == Next(v) || p == Prev(v)) continue;
      // Tests whether an edge is one of the other point's own two edges or one of its bounding
      // edges. If both of v's bounding edges pass, the two points face the same gap between edges.
      const auto among = [&other](int32_t edge) {
        return edge == other.point || edge == other.predecessor || edge == other.leftEdge ||
               edge == other.rightEdge;
      };
      if (!among(rec.leftEdge) || !among(rec.rightEdge)) continue;
      const int32_t otherAbove = NeighbourAbove(p, true);
      // The partner must open the other way and lie on the side v's diagonal has to reach: below v
      // when v's neighbours are above, above it otherwise.
      if (otherAbove == above || int32_t(y_[v] <= y_[p]) != otherAbove) continue;
      candidates[found++] = q;
    }
    if (found) {
      int32_t best = candidates[0];
      for (int32_t k = 1; k < found; ++k) {
        const int32_t p = records_[candidates[k]].point, b = records_[best].point;
        const double dy = std::fabs(y_[p] - y_[v]), bestDy = std::fabs(y_[b] - y_[v]);
        if (dy < bestDy || (dy == bestDy && std::fabs(x_[p] - x_[v]) < std::fabs(x_[b] - x_[v]))) {
          best = candidates[k];
        }
      }
      rec.partner = records_[best].point;
      records_[best].used = 1;
    } else {
      // With the neighbours above, vy = 5 and ends at heights 2, 8, 4 and 9, only 2 and 4 lie on
      // the far side, and 4 wins with a height difference of 1.
      const int32_t ends[4] = {rec.leftEdge, Next(rec.leftEdge), rec.rightEdge, Next(rec.rightEdge)};
      double bestDy = 0;
      for (const int32_t p : ends) {
        if (above ? !(y_[p] < y_[v]) : !(y_[p] > y_[v])) continue;
        const double dy = std::fabs(y_[p] - y_[v]);
        if (rec.partner < 0 || dy < bestDy) rec.partner = p, bestDy = dy;
      }
      if (rec.partner < 0) DebugTrace("TRIANG-ERROR 4");
    }
    rec.used = 1;
  }
}

// The diagonals at each point, in table order, so that the walk need not scan
// the whole table at every step.
int32_t Triangulator::IndexDiagonals() {
  // Counts go one slot too far, so the running sum turns them into start offsets. This needs the
  // array to begin as zeros. For n_ = 5 and one diagonal 1 - 3 the sums are 0, 0, 1, 1, 2, 2:
  // point 1 owns entry 0 and point 3 owns entry 1.
  diagonalStart_ = AllocArray<int32_t>(int64_t(n_) + 1);
  if (!diagonalStart_) return 0;
  int32_t total = 0;
  for (int32_t r = 0; r < recordCount_; ++r) {
    if (records_[r].partner < 0) continue;
    ++diagonalStart_[records_[r].point + 1];
    ++diagonalStart_[records_[r].partner + 1];
    total += 2;
  }
  for (int32_t i = 0; i < n_; ++i) diagonalStart_[i + 1] += diagonalStart_[i];
  // An empty diagonalEnd_ would look like a failed allocation. It may stay null, because every
  // range in diagonalStart_ is empty and the walk never reads it.
  if (total == 0) return 1;
  diagonalEnd_ = AllocArray<int32_t>(total);
  int32_t* fill = AllocArray<int32_t>(n_);
  if (!diagonalEnd_ || !fill) {
    MemFreePtr(&fill);
    return 0;
  }
  for (int32_t r = 0; r < recordCount_; ++r) {
    const int32_t a = records_[r].point, b = records_[r].partner;
    if (b < 0) continue;
    diagonalEnd_[diagonalStart_[a] + fill[a]++] = b;
    diagonalEnd_[diagonalStart_[b] + fill[b]++] = a;
  }
  MemFreePtr(&fill);
  return 1;
}

// Arriving at f from e, picks the sharper clockwise turn, which keeps the walk on the smallest
// piece. With e (-1, 0), f (0, 0), c (1, -1) and d (0, -1) both turn clockwise, and d wins as the
// sharper one.
int32_t Triangulator::ChooseTurn(int32_t e, int32_t f, int32_t c, int32_t d) const {
  const int32_t keep = IsLeftTurn(e, f, c);
  const int32_t take = IsLeftTurn(e, f, d);
  if (keep != take) return keep ? c : d;
  return IsLeftTurn(f, c, d) ? d : c;
}

// Walks the boundary and the diagonals into closed pieces; every boundary edge
// starts exactly one walk step.
void Triangulator::TracePieces() {
  // Triangles still free in triangles_. A piece of m points needs m - 2, and one that would
  // overrun the array is skipped.
  int32_t budget = triangleCapacity_;
  int32_t starts = 0;
  int32_t first = 0;
  while (starts < n_) {
    while (startUsed_[first]) ++first;
    int32_t e = first;
    startUsed_[e] = 1;
    ++starts;
    int32_t f = Next(e);
    int32_t m = 0;
    piece_[m++] = e;
    piece_[m++] = f;
    inPiece_[e] = inPiece_[f] = 1;
    for (;;) {
      int32_t c = Next(f);
      for (int32_t k = diagonalStart_[f]; k < diagonalStart_[f + 1]; ++k) {
        if (diagonalEnd_[k] != e) c = ChooseTurn(e, f, c, diagonalEnd_[k]);
      }
      // Marked before the test for closure, since the closing step can itself be a boundary edge;
      // left unmarked, it would start the same piece again.
      if (c == Next(f) && !startUsed_[f]) {
        startUsed_[f] = 1;
        ++starts;
      }
      if (c == piece_[0]) break;
      // A point may occur once per piece. This ends walks that would circle without reaching their
      // start, and keeps m within the n_ entries of piece_.
      if (inPiece_[c]) {
        DebugTrace("TRIANG-ERROR 7 (wrong contour direction)");
        break;
      }
      piece_[m++] = c;
      inPiece_[c] = 1;
      e = f;
      f = c;
    }
    for (int32_t k = 0; k < m; ++k) inPiece_[piece_[k]] = 0;
    if (m < 3) continue;
    if (m - 2 > budget) {
      DebugTrace("TRIANG-ERROR 6 (wrong contour direction)");
      continue;
    }
    TriangulateMonotonePiece(piece_, m);
    budget -= m - 2;
  }
}

// Stores the corners clockwise in the plane, like the outline, by swapping the last two if needed:
// (0, 0), (1, 0), (0, 1) is stored as (0, 0), (0, 1), (1, 0).
void Triangulator::EmitTriangle(int32_t a, int32_t b, int32_t c) {
  if (pieceAllowance_ <= 0) {
    DebugTrace("TRIANG-ERROR 2");
    return;
  }
  --pieceAllowance_;
  int32_t* t = triangles_ + 3 * triangleCount_++;
  t[0] = a;
  if (IsLeftTurn(a, b, c)) {
    t[1] = b, t[2] = c;
  } else {
    t[1] = c, t[2] = b;
  }
}

// Merges the two chains from the top down; a stack keeps the points of one chain
// that still wait for their triangles.
void Triangulator::TriangulateMonotonePiece(const int32_t* piece, int32_t m) {
  const int32_t before = triangleCount_;
  pieceAllowance_ = m - 2;
  int32_t top = 0;
  for (int32_t k = 1; k < m; ++k) {
    if (y_[piece[k]] > y_[piece[top]]) top = k;
  }
  int32_t forward = top + 1 == m ? 0 : top + 1;
  int32_t backward = top == 0 ? m - 1 : top - 1;
  int32_t size = 0;
  // Stack entries are positions in the piece, so adjacency is easy to test.
  stack_[size++] = top;
  int32_t chainBackward = 0;
  for (int32_t step = 1; step < m; ++step) {
    int32_t g;
    int32_t gBackward;
    // Takes the higher of the two chains' next points, so points arrive in falling y; on equal
    // height the backward chain goes first.
    if (y_[piece[backward]] >= y_[piece[forward]]) {
      g = backward, gBackward = 1;
      backward = backward == 0 ? m - 1 : backward - 1;
    } else {
      g = forward, gBackward = 0;
      forward = forward + 1 == m ? 0 : forward + 1;
    }
    const int32_t pg = piece[g];
    // The lowest point sees everything still waiting, so the whole stack fans out to it.
    if (step == m - 1) {
      for (int32_t k = 0; k + 1 < size; ++k) EmitTriangle(piece[stack_[k]], piece[stack_[k + 1]], pg);
      break;
    }
    const int32_t last = stack_[size - 1];
    const bool adjacent = g == (last + 1) % m || last == (g + 1) % m;
    if (adjacent) {
      // Only the first step finds a single entry here, the top, which belongs to both chains; the
      // first point taken decides whose chain the stack holds.
      if (size == 1) chainBackward = gBackward;
      while (size >= 2) {
        const int32_t t1 = piece[stack_[size - 1]], t2 = piece[stack_[size - 2]];
        // The corner at t1 must bulge outwards for the triangle to lie inside the piece, and that
        // is the opposite turn on each chain. Points in one line still give a flat triangle, so
        // the count can reach m - 2.
        if (IsLeftTurn(pg, t1, t2) != chainBackward && !IsCollinear(pg, t1, t2)) break;
        EmitTriangle(t1, t2, pg);
        --size;
      }
    } else {
      // g is on the other chain and sees all waiting points. Afterwards only the last of them and
      // g can still take part in triangles, and the stack now follows g's chain.
      for (int32_t k = 0; k + 1 < size; ++k) EmitTriangle(piece[stack_[k]], piece[stack_[k + 1]], pg);
      stack_[0] = last;
      size = 1;
      chainBackward = !chainBackward;
    }
    if (size >= m) {
      DebugTrace("DAMN");
      continue;
    }
    stack_[size++] = g;
  }
  if (triangleCount_ - before < m - 2) DebugTrace("HGS");
}

void Triangulator::DrawDiagonals(TriangulatorDebugView* view) const {
  view->SetColor(0.5f, 0.0f, 0.0f);
  for (int32_t i = 0; i < n_; ++i) view->DrawLine(input_[i], input_[Next(i)]);
  view->SetColor(0.0f, 1.0f, 0.0f);
  for (int32_t r = 0; r < recordCount_; ++r) view->DrawPoint(input_[records_[r].point]);
  view->SetColor(0.0f, 0.0f, 1.0f);
  for (int32_t r = 0; r < recordCount_; ++r) {
    if (records_[r].partner >= 0) view->DrawLine(input_[records_[r].point], input_[records_[r].partner]);
  }
}

void Triangulator::DrawTriangles(TriangulatorDebugView* view) const {
  view->SetColor(0.1f, 0.5f, 0.1f);
  for (int32_t t = 0; t < triangleCount_; ++t) {
    const Vector& a = input_[triangles_[3 * t]];
    const Vector& b = input_[triangles_[3 * t + 1]];
    const Vector& c = input_[triangles_[3 * t + 2]];
    view->DrawLine(a, b);
    view->DrawLine(b, c);
    view->DrawLine(c, a);
    view->DrawPoint(Vector((a.x + b.x + c.x) / 3.0f, (a.y + b.y + c.y) / 3.0f, (a.z + b.z + c.z) / 3.0f));
  }
  view->Finish();
}

int32_t Triangulator::Init(const Vector* points, int32_t count, const int32_t* contourCounts,
                           int32_t contourCount) {
  FreeTables();
  MemFreePtr(&triangles_);
  triangleCount_ = 0;
  // Must be reset along with the freed table, or AddRecord would write through a null pointer.
  recordCount_ = recordCapacity_ = 0;
  if (!TakeInput(points, count, contourCounts, contourCount)) {
    FreeTables();
    return 0;
  }
  if (n_ < 3) return 1;
  ProjectToPlane();
  if (!FindBoundingEdges()) {
    FreeTables();
    return 0;
  }
  PlaceDiagonals();
  TriangulatorDebugView* view = GetTriangulatorDebugView();
  if (view) DrawDiagonals(view);

  // A simple outline gives n - 2 triangles, and a hole adds its point count plus 2. A square with
  // a square hole has 8 + 2 * 2 - 4 = 8.
  triangleCapacity_ = n_ + 2 * contours_ - 4;
  triangles_ = AllocArray<int32_t>(int64_t(triangleCapacity_) * 3);
  startUsed_ = AllocArray<uint8_t>(n_);
  inPiece_ = AllocArray<uint8_t>(n_);
  piece_ = AllocArray<int32_t>(n_);
  stack_ = AllocArray<int32_t>(n_);
  if (!triangles_ || !startUsed_ || !inPiece_ || !piece_ || !stack_ || !IndexDiagonals()) {
    FreeTables();
    MemFreePtr(&triangles_);
    return 0;
  }
  TracePieces();
  if (triangleCount_ != triangleCapacity_) DebugTrace("TRIANG-ERROR 5");
  // Has to run before the renumbering below, because input_ is indexed by kept points.
  if (view) DrawTriangles(view);
  // Back to the caller's numbering (short contours were left out).
  for (int32_t k = 0; k < 3 * triangleCount_; ++k) triangles_[k] = source_[triangles_[k]];
  return 1;
}

int32_t TriangulateWithHoles(const Vector* points, int32_t count, const int32_t* contourCounts,
                             int32_t contourCount, int32_t** triangles, int32_t* triangleCount) {
  *triangles = nullptr;
  *triangleCount = 0;
  // The tables die with this local object; the triangles survive because GetTriangles takes them
  // out first.
  Triangulator triangulator;
  if (!triangulator.Init(points, count, contourCounts, contourCount)) return 0;
  triangulator.GetTriangles(triangles, triangleCount);
  return 1;
}

int32_t TriangulateOutline(int32_t count, const Vector* points, int32_t* triangleCount, int32_t** triangles) {
  return TriangulateWithHoles(points, count, &count, 1, triangles, triangleCount);
}

}  // namespace vorlan
