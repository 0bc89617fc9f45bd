/*
 * Samples a rational B-spline patch into a grid of quadrangles. ReadNurbPatch checks orders and
 * counts, takes memory, reads the control points and lays out edges and faces before it fills in
 * the points. The basis values come from NurbSpan, computed once for each sample column and once
 * for each sample row, and Combine blends the control points with them. The knots must be made
 * uniform before a span is computed, since the samples run from 0 to 1. NurbBasis gives the same
 * values by plain recursion.
 */
#include "filters/quickdraw3d/nurb_patch.h"

#include <algorithm>
#include <cstring>

#include "filters/quickdraw3d/quickdraw3d_reader.h"
#include "geometry/mesh/mesh_append.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/os/memory.h"
#include "scene/polygon_elements.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr int32_t kControlPointsTag = 5425;
constexpr int32_t kKnotsTag = 2343;
constexpr int32_t kMaxOrder = 16;
constexpr int64_t kElementLimit = 1000000000;
constexpr float kSmoothingAngle = 1.5620697f;  // 89.5 degrees

// One step of the recursion from the values of order k - 1 at i and i + 1.
float BasisStep(float t, int32_t i, int32_t k, const float* knots, float lower, float upper) {
  float value = 0.0f;
  // Repeated knots give a width of 0, and the term is dropped instead of divided by zero. With
  // knots 0 0 1 1, k = 2 and i = 0, left is 0 and the value is (1 - t) * upper.
  const float left = knots[i + k - 1] - knots[i];
  if (left > 0.0f) value += (t - knots[i]) / left * lower;
  const float right = knots[i + k] - knots[i + 1];
  if (right > 0.0f) value += (knots[i + k] - t) / right * upper;
  return value;
}

// Owns its floats until the scope ends, so the early returns of ReadNurbPatch need not free them.
// A count of 0 still asks for one float, so null data means failure; sizes beyond 31 bits are
// refused before the cast.
struct FloatBlock {
  explicit FloatBlock(int64_t count, int32_t tag)
      : data(count * 4 <= 0x7fffffff ? static_cast<float*>(MemAlloc(int32_t(std::max<int64_t>(count, 1) * 4), tag))
                                     : nullptr) {}
  ~FloatBlock() { MemFree(data); }
  float* data;
};

}  // namespace

float NurbBasis(float t, int32_t i, int32_t k, const float* knots) {
  // At an inner knot two neighbouring intervals both yield 1. With knots 0 0 0.5 1 1 and k = 2,
  // index 1 at t = 0.5 therefore gets 2; Combine's division by the total takes the factor out
  // again.
  if (k <= 1) return knots[i] <= t && t <= knots[i + 1] ? 1.0f : 0.0f;
  return BasisStep(t, i, k, knots, NurbBasis(t, i, k - 1, knots), NurbBasis(t, i + 1, k - 1, knots));
}

void MakeUniformKnots(float* knots, int32_t n, int32_t k) {
  for (int32_t i = 0; i < k; ++i) knots[i] = 0.0f;
  // For n = 5 and k = 3 the entries are 0 0 0 1 2 3 3 3 before the division and 0 0 0 1/3 2/3 1 1
  // 1 after it.
  for (int32_t i = k; i < n; ++i) knots[i] = float(i - k + 1);
  for (int32_t i = n; i < n + k; ++i) knots[i] = float(n - k + 1);
  // Kept apart because the loop divides this entry too. It is n - k + 1, so at least 1 while k <=
  // n.
  const float last = knots[n + k - 1];
  for (int32_t i = 0; i < n + k; ++i) knots[i] /= last;
}

// Bottom-up over the span: the recursion's values without its repeated terms.
void NurbSpan::Compute(float t, int32_t count, int32_t k, const float* knots) {
  values.clear();
  int32_t last = -1;
  first = -1;
  // The knots never decrease, so the matching indices are neighbours. With knots 0 0 0.5 1 1, k =
  // 2 and t = 0.25, they are 0 and 1.
  for (int32_t j = 0; j < count; ++j) {
    if (knots[j] <= t && t <= knots[j + k]) {
      if (first < 0) first = j;
      last = j;
    }
  }
  if (first < 0) return;
  // An order-k value at last draws on order-1 values up to last + k - 1, hence the extra entries:
  // first 0, last 1 and k 2 give a width of 3.
  const int32_t width = last - first + k;
  std::vector<float> level(size_t(width), 0.0f);
  for (int32_t j = 0; j < width; ++j) {
    const int32_t i = first + j;
    level[j] = knots[i] <= t && t <= knots[i + 1] ? 1.0f : 0.0f;
  }
  for (int32_t order = 2; order <= k; ++order) {
    // Works in place and must go upwards, so that level[j + 1] still holds the lower order when it
    // is read. Each order leaves one valid entry fewer at the end.
    for (int32_t j = 0; j + order <= width; ++j) level[j] = BasisStep(t, first + j, order, knots, level[j], level[j + 1]);
  }
  values.assign(level.begin(), level.begin() + (last - first + 1));
}

void NurbPatch::Combine(Vector& out, const NurbSpan& row, const NurbSpan& column) const {
  const int32_t columns = lastColumn + 1;
  float total = 0.0f, x = 0.0f, y = 0.0f, z = 0.0f;
  for (size_t a = 0; a < row.values.size(); ++a) {
    const int32_t i = row.first + int32_t(a);
    for (size_t b = 0; b < column.values.size(); ++b) {
      const int32_t l = column.first + int32_t(b);
      // Four floats per point, row after row: with 4 columns, row 2 and column 1 start at float
      // 36.
      const float* p = controlPoints + 4 * (int64_t(i) * columns + l);
      const float weight = row.values[a] * column.values[b] * p[3];
      total += weight;
      x += weight * p[0];
      y += weight * p[1];
      z += weight * p[2];
    }
  }
  // A total of 0, as from an empty span, gives a default Vector instead of a division by zero.
  out = total != 0.0f ? Vector(x / total, y / total, z / total) : Vector();
}

void NurbPatch::Evaluate(Vector& out, float v, float u) const {
  NurbSpan row, column;
  row.Compute(v, lastRow + 1, rowOrder, rowKnots);
  column.Compute(u, lastColumn + 1, columnOrder, columnKnots);
  Combine(out, row, column);
}

SceneObject* QuickDraw3DReader::ReadNurbPatch(const Matrix& g) {
  const int32_t rowOrder = ReadLong();
  const int32_t columnOrder = ReadLong();
  const int32_t rows = ReadLong();
  const int32_t columns = ReadLong();
  if (result != FILE_RESULT_OK) return nullptr;
  if (rows < 0 || columns < 0) {
    SetError(FILE_RESULT_STRUCTURE);
    return nullptr;
  }
  // Orders outside the counts have no knot vector to normalise.
  const int64_t controlCount = int64_t(rows) * columns;
  if (controlCount >= kElementLimit || rows <= 1 || columns <= 1 || rowOrder < 1 || columnOrder < 1 ||
      rowOrder > std::min(rows, kMaxOrder) || columnOrder > std::min(columns, kMaxOrder)) {
    // A patch that can't be sampled is passed over without an error being set here, whereas
    // negative counts are a structure error.
    SkipRest();
    return nullptr;
  }
  if (!ValuesFit(4 * controlCount + columns + columnOrder + rows + rowOrder)) return nullptr;

  // Each control row and column yields n samples. Two by two control points with n = 3 give a 6 by
  // 6 grid: 36 points, 60 edges and 25 faces.
  const int64_t n = std::clamp(settings_->nurbs, 3, 15);
  const int64_t w = columns * n, h = rows * n;
  const int64_t edges = w * (h - 1) + h * (w - 1);
  FloatBlock control(4 * controlCount, kControlPointsTag);
  FloatBlock rowKnots(rows + rowOrder, kKnotsTag);
  FloatBlock columnKnots(columns + columnOrder, kKnotsTag);
  char name[32];
  NextPartName(name);
  SceneObject* object = nullptr;
  if (w * h <= kElementLimit && edges <= kElementLimit)
    object = CreatePolygonObject(name, int32_t(w * h), int32_t(edges), 0, int32_t((w - 1) * (h - 1)));
  if (!object || !control.data || !rowKnots.data || !columnKnots.data) {
    if (object) object->Delete(1);
    SetError(FILE_RESULT_MEMORY);
    return nullptr;
  }
  ReadReals(control.data, 4 * controlCount);
  // The column knots precede the row knots in the data, while the orders and counts came row
  // first.
  ReadReals(columnKnots.data, columns + columnOrder);
  ReadReals(rowKnots.data, rows + rowOrder);
  if (result != FILE_RESULT_OK) {
    object->Delete(1);
    return nullptr;
  }
  // The file's knot values are replaced; only their counts mattered.
  MakeUniformKnots(columnKnots.data, columns, columnOrder);
  MakeUniformKnots(rowKnots.data, rows, rowOrder);

  const int32_t W = int32_t(w), H = int32_t(h);
  // The two loops append (W - 1) * H and W * (H - 1) edges, exactly the number the object was
  // created with.
  Edge* edge = object->GetEdges();
  for (int32_t i = 0; i < W - 1; ++i) {
    for (int32_t j = 0; j < H; ++j) AppendEdge(edge, j * W + i, j * W + i + 1);
  }
  for (int32_t j = 0; j < H - 1; ++j) {
    for (int32_t i = 0; i < W; ++i) AppendEdge(edge, j * W + i, (j + 1) * W + i);
  }
  Quadrangle* quadrangle = object->GetQuadrangles();
  for (int32_t j = 0; j < H - 1; ++j) {
    for (int32_t i = 0; i < W - 1; ++i) AppendQuadrangle(quadrangle, j * W + i, (j + 1) * W + i, (j + 1) * W + i + 1, j * W + i + 1);
  }

  // The basis is the same along every sample row and column: computed once each.
  NurbPatch patch;
  patch.lastColumn = columns - 1;
  patch.lastRow = rows - 1;
  patch.columnOrder = columnOrder;
  patch.rowOrder = rowOrder;
  patch.controlPoints = control.data;
  patch.rowKnots = rowKnots.data;
  patch.columnKnots = columnKnots.data;
  std::vector<NurbSpan> columnSpans(static_cast<size_t>(W));
  // The parameter reaches both 0 and 1, so the mesh ends on the patch's borders. W is at least 6,
  // from two columns of three samples, so the divisor isn't zero.
  for (int32_t c = 0; c < W; ++c) columnSpans[c].Compute(float(c) / float(W - 1), columns, columnOrder, columnKnots.data);
  NurbSpan rowSpan;
  Vector* p = object->GetPoints();
  for (int32_t r = 0; r < H; ++r) {
    rowSpan.Compute(float(r) / float(H - 1), rows, rowOrder, rowKnots.data);
    for (int32_t c = 0; c < W; ++c) patch.Combine(p[int64_t(r) * W + c], rowSpan, columnSpans[c]);
  }
  if (!object->SetSmoothing(1, kSmoothingAngle)) SetError(FILE_RESULT_MEMORY);
  TransformObject(object, g);
  SkipRest();
  return object;
}

}  // namespace vorlan
