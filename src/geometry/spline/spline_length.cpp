/*
 * Measures a spline by walking along samples of its curve and stores the running shares of the
 * length in a tag, from which lengths and parameters are then read. InitSplineLength builds the
 * tag; the readers find it through FindTable. That check compares only the element count, so after
 * points move or the closed flag changes the table has to be built again before it is read.
 */
#include "geometry/spline/spline_length.h"

#include <cstdint>

#include "geometry/spline/spline_curve.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_tags.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr int32_t kSamplesPerSegment = 10;

struct LengthTable {
  const float* entries = nullptr;  // K + 2 reals
  int32_t samples = 0;             // K
  int32_t perPoint = 1;            // samples per control point
  int32_t segments = 0;
};

bool IsLinear(int32_t type) {
  return type == SPL_LINEAR;
}

// Sized by points, not segments, so open and closed curves get the same count. A linear spline of
// 5 points has 7 entries: closed it uses 7, open only 6.
int64_t TableElementCount(int32_t type, int32_t count) {
  return IsLinear(type) ? int64_t(count) + 2 : int64_t(count) * kSamplesPerSegment + 2;
}

LengthTable ShapeOf(const SplineCurve& c) {
  LengthTable table;
  table.segments = c.segments;
  table.perPoint = IsLinear(c.type) ? 1 : kSamplesPerSegment;
  table.samples = c.segments * table.perPoint;
  return table;
}

// A table read from a file or left from other points counts as missing.
bool FindTable(SceneObject* spline, LengthTable* table) {
  SplineCurve c;
  PrepareSplineCurve(spline, &c);
  *table = ShapeOf(c);
  Tag* tag = spline->GetTag(TAG_SPLINE_LENGTH);
  if (!tag || tag->GetCount() != TableElementCount(c.type, c.count)) return false;
  table->entries = static_cast<const float*>(tag->GetData());
  return table->entries != nullptr;
}

}  // namespace

int32_t InitSplineLength(SceneObject* spline) {
  if (!spline) return 0;
  SplineCurve c;
  PrepareSplineCurve(spline, &c);
  const LengthTable shape = ShapeOf(c);
  const int64_t elements = TableElementCount(c.type, c.count);
  if (elements > INT32_MAX) return 0;
  spline->KillTag(TAG_SPLINE_LENGTH, 0);
  Tag* tag = spline->MakeTag(TAG_SPLINE_LENGTH, int32_t(elements), nullptr);
  auto* entries = tag ? static_cast<float*>(tag->GetData()) : nullptr;
  if (!entries) {
    if (tag) tag->Delete(1);
    return 0;
  }
  const int32_t k = shape.samples;
  if (k == 0) return 1;  // a single point: {0, 0}
  // Linear samples are the control points, closed ones back to P0.
  auto sample = [&](int32_t index) {
    if (IsLinear(c.type)) return c.points[index == c.count ? 0 : index];
    return CurvePos(c, float(index) / float(k));
  };
  float total = 0.0f;
  Vector previous = sample(0);
  for (int32_t i = 1; i <= k; ++i) {
    const Vector next = sample(i);
    total += SplinePointDistance(previous, next);
    previous = next;
    if (i < k) entries[i] = total;
  }
  // Set to exactly 1 rather than divided, so that rounding cannot leave the search in
  // SplineNaturalToUniform without an entry to stop at.
  entries[k] = 1.0f;
  if (total > 0.0f) {
    for (int32_t i = 1; i < k; ++i) entries[i] /= total;
    entries[k + 1] = total;
  } else {
    entries[k + 1] = 0.0f;
  }
  return 1;
}

float GetSplineLength(SceneObject* spline) {
  if (!spline) return 1.0f;
  LengthTable table;
  if (!FindTable(spline, &table)) return 0.0f;
  return table.entries[table.samples + 1];
}

float GetSplineSegmentLength(SceneObject* spline, int32_t from, int32_t to) {
  if (!spline || spline->GetPointCount() <= 1) return 0.0f;
  LengthTable table;
  if (!FindTable(spline, &table)) return 0.0f;
  auto entryOf = [&](int32_t point) {
    if (point < 0) point = 0;
    if (point > table.segments) point = table.segments;
    return table.entries[int64_t(point) * table.perPoint];
  };
  // The result is a share of the total, not a length, and is negative when the second point lies
  // before the first.
  return entryOf(to) - entryOf(from);
}

float SplineNaturalToUniform(SceneObject* spline, float f) {
  if (!spline || spline->GetPointCount() <= 1) return 0.0f;
  f = LimitUnit(f);
  if (f >= 1.0f) return 1.0f;
  LengthTable table;
  if (!FindTable(spline, &table)) return f;
  const float* e = table.entries;
  const int32_t k = table.samples;
  // The entries rise monotonically: bisect for the smallest i with f <= e[i + 1].
  int32_t low = 0, high = k - 1;
  while (low < high) {
    const int32_t mid = low + (high - low) / 2;
    if (f <= e[mid + 1]) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  const int32_t i = low;
  // For open linear points at 0, 1 and 4 the entries are 0, 0.25 and 1: f = 0.625 gives i = 1 and
  // (1 + 0.375 / 0.75) / 2 = 0.75. Equal entries meet here only for f = 0 at i = 0, where the
  // division is skipped and the answer is 0.
  if (e[i + 1] != e[i]) return (float(i) + (f - e[i]) / (e[i + 1] - e[i])) / float(k);
  return float(i) / float(k);
}

}  // namespace vorlan
