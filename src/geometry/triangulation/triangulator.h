#pragma once
// Fills a closed planar outline, optionally with holes, with triangles on its own
// points. Diagonals from the reflex turning points cut the region into pieces that
// are monotone in the plane's y, and each piece is triangulated along its two
// chains. Problems inside the method only go to DebugTrace; the answer then holds
// fewer triangles, so callers must use the returned count.
#include <cstdint>

#include "platform/math/matrix.h"

namespace vorlan {

class TriangulatorDebugView;

// Triangles are three point indices each, wound like the first contour: their
// normal (b - a) x (c - a) follows its Newell normal. The contours' points follow
// each other in the array; the first contour is the outline, the others its
// holes (running against it). 1 on success (possibly with no triangles), 0 when
// memory runs out or the counts do not describe the points (negative, or a sum
// other than count); on 0 nothing is handed out. Contours of fewer than 3 points
// are left out. The caller frees the triangles with MemFree.
int32_t TriangulateWithHoles(const Vector* points, int32_t count, const int32_t* contourCounts,
                             int32_t contourCount, int32_t** triangles, int32_t* triangleCount);
// The same for one contour holding all points.
int32_t TriangulateOutline(int32_t count, const Vector* points, int32_t* triangleCount, int32_t** triangles);

// x of the edge a-b at height y; a horizontal edge answers a.x.
double EdgeXAtY(double ax, double ay, double bx, double by, double y);

class Triangulator {
 public:
  Triangulator() = default;
  ~Triangulator();
  Triangulator(const Triangulator&) = delete;
  Triangulator& operator=(const Triangulator&) = delete;

  // Runs the whole method; 0 only for lying counts or a failed allocation.
  int32_t Init(const Vector* points, int32_t count, const int32_t* contourCounts, int32_t contourCount);
  // Hands the triangles (indices into the caller's points) to the caller.
  void GetTriangles(int32_t** triangles, int32_t* count);

  struct SplitMergeRecord {
    int32_t point;
    int32_t leftEdge;   // edges are named by their start point
    int32_t rightEdge;
    int32_t predecessor;
    int32_t used;
    int32_t partner;  // other end of the diagonal, -1 for none
  };

 private:
  int32_t TakeInput(const Vector* points, int32_t count, const int32_t* contourCounts, int32_t contourCount);
  void ProjectToPlane();
  int32_t Next(int32_t i) const;
  int32_t Prev(int32_t i) const;
  int32_t NeighbourAbove(int32_t i, bool forward) const;
  int32_t IsLeftTurn(int32_t a, int32_t b, int32_t c) const;
  int32_t IsLeftOrOn(int32_t a, int32_t b, int32_t c) const;
  int32_t IsCollinear(int32_t a, int32_t b, int32_t c) const;
  int32_t FindBoundingEdges();
  int32_t AddRecord(const SplitMergeRecord& record);
  void PlaceDiagonals();
  int32_t IndexDiagonals();
  int32_t ChooseTurn(int32_t e, int32_t f, int32_t c, int32_t d) const;
  void TracePieces();
  void TriangulateMonotonePiece(const int32_t* piece, int32_t m);
  void EmitTriangle(int32_t a, int32_t b, int32_t c);
  void DrawDiagonals(TriangulatorDebugView* view) const;
  void DrawTriangles(TriangulatorDebugView* view) const;
  void FreeTables();

  Vector* input_ = nullptr;        // kept points in input coordinates (debug drawing)
  double* x_ = nullptr;            // plane coordinates
  double* y_ = nullptr;
  int32_t* source_ = nullptr;      // kept point -> caller's index
  int32_t* contourFirst_ = nullptr;
  int32_t* contourSize_ = nullptr;
  uint8_t* startUsed_ = nullptr;
  uint8_t* inPiece_ = nullptr;
  int32_t* piece_ = nullptr;
  int32_t* stack_ = nullptr;
  SplitMergeRecord* records_ = nullptr;
  int32_t* diagonalStart_ = nullptr;  // per point, into diagonalEnd_ (n + 1 entries)
  int32_t* diagonalEnd_ = nullptr;
  int32_t recordCapacity_ = 0;
  int32_t recordCount_ = 0;
  int32_t n_ = 0;
  int32_t contours_ = 0;
  int32_t* triangles_ = nullptr;
  int32_t triangleCapacity_ = 0;
  int32_t triangleCount_ = 0;
  int32_t pieceAllowance_ = 0;
  Matrix plane_;
};

}  // namespace vorlan
