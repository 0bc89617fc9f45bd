#pragma once
// A rational B-spline patch as the QuickDraw 3D reader samples it: uniform
// clamped knots in both directions, control points weighted by w as they
// stand (not divided by w first).
#include <cstdint>
#include <vector>

#include "platform/math/vector.h"

namespace vorlan {

// The Cox-de Boor basis of index i and order k at t; the order-1 intervals
// include both ends.
float NurbBasis(float t, int32_t i, int32_t k, const float* knots);

// n + k entries: k zeros, then 1 ... n - k, then k times n - k + 1, all divided
// by the last. Needs 1 <= k <= n.
void MakeUniformKnots(float* knots, int32_t n, int32_t k);

// The non-zero basis values at one parameter: the indices j of 0 ... count - 1
// with knots[j] <= t <= knots[j + k], first to last.
struct NurbSpan {
  int32_t first = 0;
  std::vector<float> values;  // empty for an empty span
  void Compute(float t, int32_t count, int32_t k, const float* knots);
};

struct NurbPatch {
  int32_t lastColumn = 0;
  int32_t lastRow = 0;
  int32_t columnOrder = 0;
  int32_t rowOrder = 0;
  const float* controlPoints = nullptr;  // x, y, z, w, row after row
  const float* rowKnots = nullptr;
  const float* columnKnots = nullptr;

  // The surface point at the row parameter v and the column parameter u.
  void Evaluate(Vector& out, float v, float u) const;
  // The same from spans computed for v and u.
  void Combine(Vector& out, const NurbSpan& row, const NurbSpan& column) const;
};

}  // namespace vorlan
