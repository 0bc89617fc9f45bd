// Building and dropping the interpolation caches, and the record services.
#include <cstdint>

#include "geometry/spline/spline_coefficients.h"
#include "geometry/spline/spline_curve.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_tags.h"
#include "platform/os/memory.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/tag_type_ids.h"
#include "scene/tags/tangent_tag.h"

namespace vorlan {

namespace {

constexpr int32_t kScratchMemoryTag = 923101;
constexpr int32_t kSearchSteps = 10;

// The closed B-spline starts where it passes nearest to P0: a ten-step search
// narrowing in on the better of two candidates.
void FindBSplineStartOffset(SceneObject* spline, float* offset) {
  *offset = 0.0f;
  // The offset points into the new tag and is zero while the search samples the curve, so the
  // parameters tried count from the unshifted start.
  const Vector p0 = spline->GetPoints()[0];
  // Half a segment in the parameter, so the candidates start half a segment after and before the
  // seam: 0.1 and 0.9 for 5 points.
  const float h = 0.5f / float(spline->GetPointCount());
  float a = h, b = 1.0f - h, step = h;
  SplineCurve curve;
  PrepareSplineCurve(spline, &curve);
  for (int32_t i = 0; i < kSearchSteps; ++i) {
    const float da = SplinePointDistance(p0, CurvePos(curve, a));
    const float db = SplinePointDistance(p0, CurvePos(curve, b));
    step /= 2.0f;
    // The better candidate becomes the centre of the next pair, one halved step to each side: if a
    // = 0.1 wins with step 0.05, the pair is a = 0.15 and b = 0.05. Each branch sets the loser
    // first, since both new values come from the winner's old one.
    if (db > da) {
      b = a - step;
      a = a + step;
    } else {
      a = b + step;
      b = b - step;
    }
  }
  *offset = (a + b) / 2.0f;
}

Vector Quarter(const Vector& v) {
  return Vector(v.x / 4.0f, v.y / 4.0f, v.z / 4.0f);
}

// Gives each point a right tangent along the curve and a left one mirrored from it, so that the
// curve passes the point without a kink. For a single point the loop is skipped, as p[1] would lie
// outside the array.
void FillDefaultTangents(const Vector* p, int32_t n, int32_t closed, Tangent* tangents) {
  for (int32_t k = 0; k < n && n > 1; ++k) {
    Vector right, d;
    const bool inner = k > 0 && k < n - 1;
    if (inner || closed) {
      const Vector& before = p[k == 0 ? n - 1 : k - 1];
      const Vector& after = p[k == n - 1 ? 0 : k + 1];
      const float lengthBefore = SplinePointDistance(p[k], before);
      const float lengthAfter = SplinePointDistance(after, p[k]);
      Vector::Normalized(right, VectorSub(d, after, before));
      // The quarter is taken from the shorter neighbouring segment: neighbours 2 and 6 away give a
      // length of 0.5, which keeps the tangent in proportion to the near side.
      right.Scale((lengthBefore < lengthAfter ? lengthBefore : lengthAfter) / 4.0f);
    } else if (k == 0) {
      right = Quarter(VectorSub(d, p[1], p[0]));
    } else {
      right = Quarter(VectorSub(d, p[n - 1], p[n - 2]));
    }
    tangents[k].right = right;
    Vector::Negated(tangents[k].left, right);
  }
}

// One coordinate of the points, with P0 repeated behind them for closed curves.
void GatherCoordinate(const Vector* p, int32_t n, int32_t coordinate, double* values) {
  for (int32_t k = 0; k <= n; ++k) {
    const Vector& v = p[k == n ? 0 : k];
    values[k] = coordinate == 0 ? v.x : coordinate == 1 ? v.y : v.z;
  }
}

// A return of 0 can leave the new tag behind unfilled; InitSplineInterpolation then deletes it
// through ResetSplineInterpolation.
int32_t BuildCoefficients(SceneObject* spline, int32_t type, int32_t closed) {
  const int32_t n = spline->GetPointCount();
  const Vector* p = spline->GetPoints();
  const int64_t elements = CoefficientElementCount(type, n, closed);
  if (elements > INT32_MAX / 12) return 0;
  float* records = MakeSplineCoefficientTag(spline, int32_t(elements * 12));
  if (!records) return 0;
  if (type == SPL_BSPLINE) {
    FindBSplineStartOffset(spline, records);
    return 1;
  }
  const int64_t scratchCount = SplineScratchSize(n) + n + 1;
  if (scratchCount > INT32_MAX / int64_t(sizeof(double))) return 0;
  // One allocation holds the n + 1 gathered values and the scratch area behind them, so the single
  // free at the end covers both.
  auto* values = static_cast<double*>(MemAlloc(int32_t(scratchCount * int64_t(sizeof(double))), kScratchMemoryTag));
  if (!values) return 0;
  double* scratch = values + n + 1;
  // Three elements of three reals hold one record of each block.
  const int64_t blockReals = elements;
  // x, y and z each get a block of as many reals as the tag has elements. An Akima spline of 5
  // points has 10 records of 4 reals per block: 40 elements, 120 reals, 40 per coordinate.
  for (int32_t k = 0; k < 3; ++k) {
    GatherCoordinate(p, n, k, values);
    float* block = records + k * blockReals;
    if (type == SPL_AKIMA) {
      ComputeAkimaCoefficients(values, n, closed, block, scratch);
    } else if (closed) {
      ComputeClosedCubicCoefficients(values, n, block, scratch);
    } else {
      ComputeCubicCoefficients(values, n, block, scratch);
    }
  }
  MemFreePtr(&values);
  return 1;
}

int32_t BuildTangents(SceneObject* spline, int32_t closed) {
  const int32_t n = spline->GetPointCount();
  Tag* tag = spline->MakeTag(TAG_TANGENT, n, nullptr);
  if (!tag || tag->GetCount() != n) return 0;
  FillDefaultTangents(spline->GetPoints(), n, closed, static_cast<Tangent*>(tag->GetData()));
  return 1;
}

}  // namespace

SplineData* GetSplineData(SceneObject* object) {
  if (!object || object->GetType() != OBJECT_SPLINE) return nullptr;
  return static_cast<SplineData*>(object->GetData());
}

int32_t GetSplineType(SceneObject* object) {
  const SplineData* data = GetSplineData(object);
  if (!data) return 0;
  // The record keeps its own type: a cubic cut down to 2 points counts as linear, and is cubic
  // again once it has a third and is rebuilt.
  if (data->type != SPL_HERMITE && object->GetPointCount() <= 2) return SPL_LINEAR;
  return data->type;
}

int32_t IsSplineClosed(SceneObject* object) {
  const SplineData* data = GetSplineData(object);
  return data && data->closed && object->GetPointCount() > 2 ? 1 : 0;
}

int32_t GetSplineCacheSize(SceneObject* object) {
  const int64_t bytes =
      CoefficientElementCount(GetSplineType(object), object ? object->GetPointCount() : 0, IsSplineClosed(object)) *
      12;
  return bytes <= INT32_MAX ? int32_t(bytes) : 0;
}

float* MakeSplineCoefficientTag(SceneObject* spline, int32_t bytes) {
  spline->KillTag(TAG_SPLINE_COEFFICIENT, 0);
  Tag* tag = spline->MakeTag(TAG_SPLINE_COEFFICIENT, bytes / 12, nullptr);
  return tag ? static_cast<float*>(tag->GetData()) : nullptr;
}

void ResetSplineInterpolation(SceneObject* spline) {
  spline->KillTag(TAG_SPLINE_COEFFICIENT, 0);
  spline->KillTag(TAG_TANGENT, 0);
  if (SplineData* data = GetSplineData(spline)) data->type = SPL_LINEAR;
}

namespace {

bool IsInterpolationCache(Tag* tag) {
  return tag->GetType() == TAG_SPLINE_COEFFICIENT || tag->GetType() == TAG_TANGENT;
}

// Where the cache stands among the tags: a cache rebuilt on every change of
// the points takes the old one's place, so that the tag order the user left
// comes back from a file and from undo. *place null: first.
bool FindCachePlace(SceneObject* spline, Tag** place) {
  *place = nullptr;
  // The place trails one tag behind the search: for A, cache, B it ends as A. When a cache is
  // found, the place is not a cache itself, so it survives the KillTag calls that follow in
  // InitSplineInterpolation.
  for (Tag* tag = spline->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (IsInterpolationCache(tag)) return true;
    *place = tag;
  }
  return false;
}

void PutCacheAt(SceneObject* spline, Tag* place) {
  for (Tag* tag = spline->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (!IsInterpolationCache(tag)) continue;
    if (tag->GetPrev() == place || (!place && tag == spline->GetFirstTag())) return;
    ListNode::Remove(tag);
    spline->InsertTag(tag, place);
    return;
  }
}

}  // namespace

int32_t InitSplineInterpolation(SceneObject* spline) {
  // Without a record or points there is nothing to build, which counts as success; existing tags
  // are left as they are.
  if (!GetSplineData(spline) || !spline->GetPoints() || spline->GetPointCount() <= 0) return 1;
  Tag* place = nullptr;
  // The place must be noted before the tags are deleted, since afterwards nothing shows where the
  // cache stood.
  const bool hadCache = FindCachePlace(spline, &place);
  spline->KillTag(TAG_SPLINE_COEFFICIENT, 0);
  spline->KillTag(TAG_TANGENT, 0);
  const int32_t type = GetSplineType(spline);
  const int32_t closed = IsSplineClosed(spline);
  int32_t ok = 1;
  switch (type) {
    case SPL_CUBIC:
    case SPL_AKIMA:
      ok = BuildCoefficients(spline, type, closed);
      break;
    case SPL_BSPLINE:
      if (closed) ok = BuildCoefficients(spline, type, closed);
      break;
    case SPL_HERMITE:
      ok = BuildTangents(spline, closed);
      break;
    default:
      break;
  }
  if (!ok) ResetSplineInterpolation(spline);
  if (ok && hadCache) PutCacheAt(spline, place);
  return ok;
}

int32_t SetSplineData(SceneObject* spline, SplineData data) {
  SplineData* record = GetSplineData(spline);
  if (!record) return 0;
  // Tangents that do not fit the points (as a file can leave them) are not the
  // user's: they are rebuilt like missing ones.
  const Tag* tangents = spline->GetTag(TAG_TANGENT);
  // This has to be decided before the record is overwritten, as it needs the old type. Going from
  // cubic to Hermite, for example, rebuilds even if a fitting tangent tag is there.
  const int32_t keepTangents = record->type == SPL_HERMITE && data.type == SPL_HERMITE && tangents &&
                               tangents->GetCount() == spline->GetPointCount();
  *record = data;
  if (keepTangents) return 1;
  return InitSplineInterpolation(spline);
}

}  // namespace vorlan
