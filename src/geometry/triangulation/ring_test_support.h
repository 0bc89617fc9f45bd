/*
 * Helpers for ring tests that go from plain point lists to checked results. One builds a
 * single-contour set, makes the call with an optional allocation failure, checks what must hold
 * once both output sets exist, and copies them out before all three sets are freed. The others
 * make a plain outline and measure how far a point lies from one.
 */
#pragma once
// Runs SplitPolygonRings on a list of points and keeps both answers as vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/contour_set.h"
#include "geometry/triangulation/polygon_rings.h"
#include "platform/math/vector.h"
#include "platform/os/memory.h"

namespace vorlan::testing {

struct RingResult {
  int32_t answer = 0;
  bool madeBothSets = false;
  SceneObject* shrunkSpline = nullptr;
  SceneObject* originSpline = nullptr;
  std::vector<Vector> shrunk;
  std::vector<Vector> origins;
};

// failAt > 0 makes that allocation of the call itself fail (SetAllocFailureCountdown).
inline RingResult ShrinkOutline(const std::vector<Vector>& points, float distance,
                                SceneObject* spline = nullptr, int32_t failAt = 0) {
  auto* input = static_cast<ContourSet*>(MemAlloc(int32_t(sizeof(ContourSet)), 1));
  input->count = 1;
  input->entries[0].spline = spline;
  input->entries[0].count = int32_t(points.size());
  if (!points.empty()) {
    input->entries[0].points =
        static_cast<Vector*>(MemAllocArray(int32_t(points.size()), int32_t(sizeof(Vector)), 1));
    for (size_t i = 0; i < points.size(); ++i) input->entries[0].points[i] = points[i];
  }
  ContourSet* shrunk = nullptr;
  ContourSet* origins = nullptr;
  RingResult result;
  // Armed only after the input is built and cleared before anything else allocates; otherwise the
  // setup or the copies below could use up the countdown.
  SetAllocFailureCountdown(failAt);
  result.answer = SplitPolygonRings(input, distance, &shrunk, &origins);
  SetAllocFailureCountdown(0);
  // Either pointer can still be null here, so the checks and copies need both; without them the
  // vectors stay empty.
  result.madeBothSets = shrunk && origins;
  if (result.madeBothSets) {
    EXPECT_EQ(shrunk->count, 1);
    EXPECT_EQ(origins->count, 1);
    EXPECT_EQ(shrunk->entries[0].count, origins->entries[0].count);
    EXPECT_EQ(shrunk->entries[0].parameters, nullptr);
    EXPECT_EQ(origins->entries[0].fractions, nullptr);
    result.shrunkSpline = shrunk->entries[0].spline;
    result.originSpline = origins->entries[0].spline;
    result.shrunk.assign(shrunk->entries[0].points,
                         shrunk->entries[0].points + shrunk->entries[0].count);
    result.origins.assign(origins->entries[0].points,
                          origins->entries[0].points + origins->entries[0].count);
  }
  FreeContourSet(&shrunk);
  FreeContourSet(&origins);
  FreeContourSet(&input);
  return result;
}

inline std::vector<Vector> Square(float side) {
  return {{0.0f, 0.0f, 0.0f}, {side, 0.0f, 0.0f}, {side, side, 0.0f}, {0.0f, side, 0.0f}};
}

// Distance from p to the closed outline's nearest edge, in x-y.
inline float DistanceToOutline(const std::vector<Vector>& outline, const Vector& p) {
  // Stays infinite for an outline without points. For Square(2) and p (1, 0.5) the bottom edge
  // gives t = 2 / 4 = 0.5 and distance 0.5, which beats the other three edges.
  float best = INFINITY;
  for (size_t i = 0; i < outline.size(); ++i) {
    const Vector& a = outline[i];
    const Vector& b = outline[(i + 1) % outline.size()];
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSq = dx * dx + dy * dy;
    // An edge of zero length takes t = 0 and so measures to its point a instead of dividing by
    // zero.
    float t = lengthSq > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSq : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    best = std::fmin(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
  }
  return best;
}

}  // namespace vorlan::testing
