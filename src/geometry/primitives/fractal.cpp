/*
 * Turns a start value into a square terrain mesh with edges, quadrangles and a UV tag. CmdFractal
 * takes its settings from fractalDefaults after the dialog and hands the mesh to FinishCreate.
 * MakeFractalMesh obtains the height buffer and the mesh first, lets FractalHeights fill the
 * buffer recursively, then clamps and scales the heights into the points. The buffer lives only
 * until the points are written.
 */
#include "geometry/primitives/fractal.h"

#include <algorithm>
#include <cmath>

#include "geometry/mesh/mesh_append.h"
#include "geometry/polygon/command_defaults.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_commands.h"
#include "geometry/primitives/primitive_dialogs.h"
#include "platform/os/memory.h"
#include "platform/os/mouse_cursor.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

constexpr int32_t kTagFractalHeights = 6300;
// At 10 the grid has 1025 x 1025 = 1050625 points and the height buffer takes 2101250 bytes, so
// the int32_t products below stay in range.
constexpr int32_t kMaxSubdivisions = 10;

class FractalHeights {
 public:
  // For start values from -1 to 1 the sequence begins within 1.82 of zero, and squaring less 1.5
  // then keeps it between -1.5 and 1.8124.
  FractalHeights(int16_t* heights, int32_t s, float startValue)
      : h_(heights), s_(s), n_(1 << s), r_(1.82 * startValue) {}

  int16_t& At(int32_t x, int32_t y) { return h_[y * (n_ + 1) + x]; }

  // Sets the centre and the four side midpoints, then descends into the quarters. The order is
  // part of the result: each Height call uses up one sequence value, and a midpoint on a side
  // shared by two squares is overwritten by the one visited later. Recursion ends at squares two
  // cells wide, whose midpoints are neighbouring grid points.
  void Subdivide(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t d) {
    const double c00 = At(x0, y0), c10 = At(x1, y0), c11 = At(x1, y1), c01 = At(x0, y1);
    const int32_t xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
    At(xm, ym) = Height(d, (c00 + c10 + c11 + c01) / 4);
    At(xm, y0) = Height(d, (c00 + c10) / 2);
    At(x1, ym) = Height(d, (c10 + c11) / 2);
    At(xm, y1) = Height(d, (c01 + c11) / 2);
    At(x0, ym) = Height(d, (c00 + c01) / 2);
    if (d + 1 < s_) {
      Subdivide(x0, y0, xm, ym, d + 1);
      Subdivide(xm, y0, x1, ym, d + 1);
      Subdivide(x0, ym, xm, y1, d + 1);
      Subdivide(xm, ym, x1, y1, d + 1);
    }
  }

 private:
  // The next value of the sequence decides the sign of a displacement that
  // halves with every level.
  int16_t Height(int32_t d, double mean) {
    r_ = r_ * r_ - 1.5;
    // Odd k raises, even k lowers; a negative odd k leaves -1, which also counts as true. The size
    // is 5000 at depth 0, 2500 at depth 1 and so on, so the sum stays below 10000 and fits
    // int16_t.
    const int64_t k = int64_t(100.0 * r_);
    const int32_t e = std::max(1, s_ - d);
    const double size = 5000.0 * double(1 << e) / double(n_);
    return int16_t(std::trunc((k % 2 ? size : -size) + mean));
  }

  int16_t* h_;
  int32_t s_;
  int32_t n_;
  double r_;
};

}  // namespace

PolygonObject* MakeFractalMesh(const char* name, int32_t s, float L, float H, float startValue) {
  if (s < 1 || s > kMaxSubdivisions) return nullptr;
  const int32_t n = 1 << s;
  const int32_t side = n + 1;
  auto* heights = static_cast<int16_t*>(MemAlloc(side * side * int32_t(sizeof(int16_t)), kTagFractalHeights));
  if (!heights) return nullptr;
  // Subdivide reads the four outer corners but never writes them, so this fill fixes them at
  // ground level.
  std::fill(heights, heights + side * side, int16_t(0));
  PolygonObject* grid = CreatePolygonObject(name, side * side, 2 * n * side, 0, n * n);
  Tag* uvTag = grid ? grid->MakeTag(TAG_UV, side * side, nullptr) : nullptr;
  if (!uvTag || !grid->SetSmoothing(1, 0.0f)) {
    if (grid) grid->Delete(1);
    MemFree(heights);
    return nullptr;
  }
  FractalHeights fractal(heights, s, startValue);
  fractal.Subdivide(0, 0, n, n, 0);
  int32_t top = 0;
  for (int32_t i = 0; i < side * side; ++i) {
    heights[i] = std::max<int16_t>(heights[i], 0);
    top = std::max<int32_t>(top, heights[i]);
  }
  // An all-flat landscape keeps a scale: every point then lies at -H/2.
  const float scale = H / float(top ? top : 1);
  Vector* p = grid->GetPoints();
  auto* uv = static_cast<UVCoord*>(uvTag->GetData());
  for (int32_t i = 0; i <= n; ++i) {
    for (int32_t j = 0; j <= n; ++j) {
      const int32_t k = i * side + j;
      p[k] = Vector(j * L / n - L / 2, fractal.At(j, i) * scale - H / 2, i * L / n - L / 2);
      uv[k] = {float(j) / n, 1.0f - float(i) / n};
    }
  }
  // Not before this point, as fractal.At reads the buffer while the points are set.
  MemFree(heights);
  Edge* e = grid->GetEdges();
  Quadrangle* q = grid->GetQuadrangles();
  // Must append exactly the numbers reserved above: n * side edges in each direction and n * n
  // quadrangles. For s = 1 that is 6 + 6 edges and 4 quadrangles, the first being 0, 3, 4, 1.
  for (int32_t i = 0; i <= n; ++i) {
    for (int32_t j = 0; j <= n; ++j) {
      const int32_t k = i * side + j;
      if (j < n) AppendEdge(e, k, k + 1);
      if (i < n) AppendEdge(e, k, k + side);
      if (i < n && j < n) AppendQuadrangle(q, k, k + side, k + side + 1, k + 1);
    }
  }
  return grid;
}

int32_t CmdFractal(Document* document, DialogWindow* parent) {
  if (!document || !RunFractalDialog(document, parent)) return 0;
  const FractalDefaults& r = fractalDefaults;
  SetMouseCursor(MOUSE_BUSY);
  const int32_t made =
      FinishCreate(document, MakeFractalMesh(r.name, r.subdivisions, r.length, r.height, r.startValue), 1);
  SetMouseCursor(MOUSE_ARROW);
  return made;
}

}  // namespace vorlan
