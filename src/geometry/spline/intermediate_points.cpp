/*
 * Cuts a spline into a list of points, with the curve parameter and the length share of each point
 * on request. GetIntermediatePoints settles the count and the mode, allocates the arrays, lets the
 * mode's branch fill them and works out the shares last, because they are measured on the finished
 * points. The adaptive mode walks the curve twice with the same code, once to count and once to
 * fill. The uniform mode needs a length tag on the spline while it runs.
 */
#include "geometry/spline/intermediate_points.h"

#include <cmath>

#include "geometry/spline/spline_curve.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_length.h"
#include "geometry/spline/spline_tags.h"
#include "platform/os/memory.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr int32_t kPointsMemoryTag = 923110;
constexpr int32_t kParametersMemoryTag = 923111;
constexpr int32_t kFractionsMemoryTag = 923112;
// 50 tangent samples per segment.
constexpr float kAdaptiveStepShare = 0.02f;

// The adaptive walk, shared by the count and the list so both agree exactly.
// onEvent(t) is called at every step point where a new point begins. Zero
// tangents (coinciding points) never cause an event; a zero reference is
// replaced by the next non-zero tangent without one. The walk ends when t no
// longer grows in single precision, which very long splines reach before 1.
template <class OnEvent>
int32_t WalkAdaptive(const SplineCurve& curve, float angle, OnEvent onEvent) {
  const float h = (1.0f / float(curve.segments)) * kAdaptiveStepShare;
  // A dot product below this cosine means a turn of more than the angle, provided the tangents
  // have unit length.
  const float limit = std::cos(angle);
  Vector reference = CurveTangent(curve, 0.0f);
  int32_t events = 0;
  for (float t = h; t < 1.0f;) {
    // Sampled a hundredth of a step past t, which helps a step on a segment boundary to read the
    // segment that begins there. The event still reports t itself.
    const Vector g = CurveTangent(curve, t + 0.01f * h);
    if (!IsZeroVector(g)) {
      if (IsZeroVector(reference)) {
        reference = g;
      } else if (VectorDot(g, reference) < limit) {
        // The reference moves only at an event, so small turns add up: with a limit of 5 degrees
        // and 2 degrees per step, the third step is the first to cause one.
        reference = g;
        ++events;
        onEvent(t);
      }
    }
    const float next = t + h;
    if (next == t) break;
    t = next;
  }
  return events;
}

// Adaptive counting only applies to curves that are stored as interpolated.
bool StoredLinear(SceneObject* spline) {
  const SplineData* data = GetSplineData(spline);
  // A spline without a record counts as linear.
  return !data || data->type == SPL_LINEAR;
}

// All or nothing: each array is tried only if the ones before it succeeded, and a failure frees
// them all. A count of 0 or less also returns 0, with no array made.
int32_t AllocateList(IntermediatePointList* list, int32_t count, int32_t withParameters, int32_t withFractions) {
  list->count = count;
  if (count <= 0) return 0;
  list->points = static_cast<Vector*>(MemAllocArray(count, int32_t(sizeof(Vector)), kPointsMemoryTag));
  if (list->points && withParameters) {
    list->parameters = static_cast<float*>(MemAllocArray(count, int32_t(sizeof(float)), kParametersMemoryTag));
  }
  if (list->points && withFractions && (list->parameters || !withParameters)) {
    list->fractions = static_cast<float*>(MemAllocArray(count, int32_t(sizeof(float)), kFractionsMemoryTag));
  }
  if (!list->points || (withParameters && !list->parameters) || (withFractions && !list->fractions)) {
    FreeIntermediatePoints(list);
    return 0;
  }
  return 1;
}

void SetPoint(IntermediatePointList* list, int32_t k, const Vector& p, float t) {
  list->points[k] = p;
  if (list->parameters) list->parameters[k] = t;
}

// Sums the chords first and divides by the total afterwards. A closed list adds the chord back to
// the start, so its last share stays below 1: a unit square gives 0, 0.25, 0.5, 0.75, while the
// same points left open end at 1.
void FillFractions(IntermediatePointList* list, int32_t closed) {
  const int32_t n = list->count;
  float total = 0.0f;
  list->fractions[0] = 0.0f;
  for (int32_t k = 1; k < n; ++k) {
    total += SplinePointDistance(list->points[k - 1], list->points[k]);
    list->fractions[k] = total;
  }
  if (closed) total += SplinePointDistance(list->points[n - 1], list->points[0]);
  // When all points coincide, dividing by 1 leaves every share at 0.
  if (total == 0.0f) total = 1.0f;
  for (int32_t k = 1; k < n; ++k) list->fractions[k] /= total;
}

// Takes even shares of the length and converts each to a curve parameter. InitSplineLength must
// succeed before the first conversion, and the tag may go only after the last.
int32_t FillUniform(SceneObject* spline, IntermediatePointList* list, float divisions) {
  if (!InitSplineLength(spline)) return 0;
  SplineCurve curve;
  PrepareSplineCurve(spline, &curve);
  for (int32_t k = 0; k < list->count; ++k) {
    const float t = SplineNaturalToUniform(spline, float(k) / divisions);
    SetPoint(list, k, CurvePos(curve, t), t);
  }
  spline->KillTag(TAG_SPLINE_LENGTH, 0);
  return 1;
}

}  // namespace

int32_t CountAdaptivePoints(SceneObject* spline, float angle) {
  if (!spline) return 0;
  const int32_t n = spline->GetPointCount();
  if (StoredLinear(spline) || n <= 1) return n;
  SplineCurve curve;
  PrepareSplineCurve(spline, &curve);
  const int32_t events = WalkAdaptive(curve, angle, [](float) {});
  // The start, the events and, on an open curve, the end: 3 events make 5 points open and 4
  // closed, where the end would repeat the start.
  return 1 + events + (curve.closed ? 0 : 1);
}

int32_t CountIntermediatePoints(SceneObject* spline) {
  const SplineData* data = GetSplineData(spline);
  if (!data) return 0;
  switch (data->inter) {
    case INT_NONE:
      return spline->GetPointCount();
    case INT_ADAPTIVE:
      return CountAdaptivePoints(spline, data->angle);
    default:
      return data->number;
  }
}

int32_t GetIntermediatePoints(SceneObject* spline, IntermediatePointList* list, int32_t count,
                              int32_t withParameters, int32_t withFractions) {
  *list = IntermediatePointList{spline, nullptr, nullptr, nullptr, 0};
  const SplineData* data = GetSplineData(spline);
  if (!data) return 0;
  int32_t mode = data->inter;
  // The modes none and adaptive set their own number of points, so an explicit count turns them
  // into even cutting.
  if (count == -1) {
    count = CountIntermediatePoints(spline);
  } else if (mode != INT_NATURAL && mode != INT_UNIFORM) {
    mode = INT_NATURAL;
  }
  if (mode < INT_NONE || mode > INT_ADAPTIVE) mode = INT_NATURAL;
  // Matches CountAdaptivePoints, which gives the plain point count for a linear spline.
  if (mode == INT_ADAPTIVE && StoredLinear(spline)) mode = INT_NONE;
  if (!AllocateList(list, count, withParameters, withFractions)) return 0;

  SplineCurve curve;
  PrepareSplineCurve(spline, &curve);
  // Handled apart because an open curve would divide by count - 1 = 0 below.
  if (count == 1) {
    SetPoint(list, 0, CurvePos(curve, 0.0f), 0.0f);
    if (list->fractions) list->fractions[0] = 0.0f;
    return 1;
  }
  // Four points lie at 0, 1/3, 2/3, 1 on an open curve and at 0, 0.25, 0.5, 0.75 on a closed one.
  const float divisions = float(curve.closed ? count : count - 1);
  switch (mode) {
    case INT_NONE:
      for (int32_t k = 0; k < count; ++k) {
        SetPoint(list, k, k < curve.count ? curve.points[k] : Vector(), float(k) / divisions);
      }
      break;
    case INT_UNIFORM:
      if (!FillUniform(spline, list, divisions)) {
        // Without the length tag the arrays are released here, so the caller gets 0 and an empty
        // list.
        FreeIntermediatePoints(list);
        return 0;
      }
      break;
    case INT_ADAPTIVE: {
      int32_t next = 0;
      SetPoint(list, next++, CurvePos(curve, 0.0f), 0.0f);
      WalkAdaptive(curve, data->angle, [&](float t) {
        if (next < count) SetPoint(list, next++, CurvePos(curve, t), t);
      });
      if (!curve.closed && next < count) SetPoint(list, next++, CurvePos(curve, 1.0f), 1.0f);
      break;
    }
    default:
      for (int32_t k = 0; k < count; ++k) {
        const float t = float(k) / divisions;
        SetPoint(list, k, CurvePos(curve, t), t);
      }
      break;
  }
  if (list->fractions) FillFractions(list, curve.closed);
  return 1;
}

// The spline pointer is left alone, since the list does not own the spline.
void FreeIntermediatePoints(IntermediatePointList* list) {
  if (!list) return;
  MemFreePtr(&list->points);
  MemFreePtr(&list->parameters);
  MemFreePtr(&list->fractions);
  list->count = 0;
}

}  // namespace vorlan
