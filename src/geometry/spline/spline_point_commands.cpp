/*
 * Carries out the point commands of the spline menu: it reorders points, sets Hermite tangents,
 * levels or aligns points, and replaces points by a rounded run or an arc. RunSplinePointCommand
 * picks the action by id; Round and Circular Arc first run a dialog that edits their shared
 * settings, and use those settings as they stand when option dialogs are off. Points and tangents
 * are parallel arrays, so a change of order or count has to reach both. The order commands renew
 * the caches through SetSplineData, those that move or add points through Update.
 */
#include "geometry/spline/spline_point_commands.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/polygon/polygon_operations.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/os/memory.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/index_selection.h"
#include "scene/tags/tag.h"
#include "scene/tags/tag_dialogs.h"
#include "scene/tags/tangent_tag.h"

namespace vorlan {

RoundSettings roundSettings;
CircularArcSettings circularArcSettings;

namespace {

constexpr int32_t kMemoryTag = 324224;
constexpr int32_t kPointMode = 5;

constexpr int32_t kRoundTemplate = 158, kCircularArcTemplate = 156;
using namespace dialog_ids::SplinePointDialogs;
using enum RangeCheck;
constexpr int32_t kMostPoints = 10000;

constexpr int32_t kNeedsThreePoints = 4133;
constexpr int32_t kSelectNeighbours = 4134;
constexpr int32_t kSelectSinglePoint = 4135;

constexpr int32_t kMaxPoints = 1000000000;
constexpr float kCollinear = 0.001f;
constexpr double kPi = 3.14159265358979323846;

Tangent* TangentsOf(SceneObject* spline) {
  Tag* tag = spline->GetTag(TAG_TANGENT);
  // A tag of another length cannot be indexed by point, so it counts as missing; callers may index
  // a non-null result up to the point count.
  if (!tag || tag->GetCount() != spline->GetPointCount()) return nullptr;
  return static_cast<Tangent*>(tag->GetData());
}

int32_t FirstSelected(const IndexSelection& selection, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (selection.IsSelected(i)) return i;
  }
  return -1;
}

// The caches follow the new point order; a Hermite spline keeps its tangents.
int32_t RebuildCaches(SceneObject* spline) {
  SplineData* data = GetSplineData(spline);
  // Stores the record's own values again: no parameter changes, but SetSplineData renews the
  // caches for the moved points.
  if (data) SetSplineData(spline, *data);
  return 1;
}

// Rotates points and tangents by one index: up makes the last one first, down
// the first one last.
int32_t RotateSequence(SceneObject* spline, bool up) {
  Vector* p = spline ? spline->GetPoints() : nullptr;
  const int32_t n = p ? spline->GetPointCount() : 0;
  if (n <= 0) return 0;
  // For the points a b c d, up gives newFirst 3 and d a b c, down gives 1 and b c d a. With a
  // single point 1 % n is 0 and nothing moves.
  const int32_t newFirst = up ? n - 1 : 1 % n;
  std::rotate(p, p + newFirst, p + n);
  if (Tangent* t = TangentsOf(spline)) std::rotate(t, t + newFirst, t + n);
  return RebuildCaches(spline);
}

// Returns the right-hand tangent; the caller negates it for the left. An open end takes a quarter
// of its one segment. Elsewhere the tangent runs parallel to the line between the neighbours, with
// a quarter of the shorter neighbour distance as its length: distances 4 and 8 give length 1, so a
// handle does not overshoot the nearer point.
Vector SoftTangent(const Vector* p, int32_t i, int32_t n, bool closed) {
  Vector t;
  if (n < 2) return t;
  if (!closed && (i == 0 || i == n - 1)) {
    VectorSub(t, i == 0 ? p[1] : p[n - 1], i == 0 ? p[0] : p[n - 2]);
    t.Scale(0.25f);
    return t;
  }
  const Vector& previous = p[(i + n - 1) % n];
  const Vector& next = p[(i + 1) % n];
  Vector toNext, toPrevious;
  VectorSub(t, next, previous);
  Vector::Normalized(t, t);
  VectorSub(toNext, next, p[i]);
  VectorSub(toPrevious, previous, p[i]);
  t.Scale(std::min(Vector::Length(toNext), Vector::Length(toPrevious)) / 4.0f);
  return t;
}

// The run of neighbouring selected points Round replaces: first .. last, or
// first .. n-1 followed by 0 .. last when it crosses the end.
struct PointRun {
  int32_t first = -1;
  int32_t last = -1;
  bool crosses = false;
  // With n = 10, first = 8 and last = 1 the run is 8, 9, 0, 1: 10 - 8 + 1 + 1 = 4 points, and
  // At(2) wraps to 0.
  int32_t Length(int32_t n) const { return crosses ? n - first + last + 1 : last - first + 1; }
  int32_t At(int32_t k, int32_t n) const { return (first + k) % n; }
};

PointRun FindRun(const IndexSelection& selection, int32_t n) {
  PointRun run;
  run.first = FirstSelected(selection, n);
  if (run.first < 0) return run;
  run.last = run.first;
  while (run.last + 1 < n && selection.IsSelected(run.last + 1)) ++run.last;
  // A run that starts at 0 while the last point is selected continues backwards from the end. The
  // gap after run.last, sure to exist because run.last < n - 1, stops that walk. Selected points
  // that do not touch the run are ignored.
  if (selection.IsSelected(n - 1) && run.first == 0 && run.last < n - 1) {
    run.first = n - 1;
    while (run.first > 1 && selection.IsSelected(run.first - 1)) --run.first;
    run.crosses = true;
  }
  return run;
}

// What Round prepares before it touches the object: the new points, and the
// old-to-new table of the points that stay (-1 for the run).
struct RoundPlan {
  Vector* points = nullptr;
  int32_t* table = nullptr;
  int32_t count = 0;
  int32_t insertAt = 0;
  int32_t newCount = 0;
  ~RoundPlan() {
    MemFreePtr(&points);
    MemFreePtr(&table);
  }
};

// The curve through the run, sampled into plan.points.
int32_t SampleRun(SceneObject* spline, const PointRun& run, RoundPlan& plan) {
  const int32_t n = spline->GetPointCount();
  const int32_t length = run.Length(n);
  SplineObject* curve = CreateSplineObject("", length);
  if (!curve) return 0;
  const Vector* p = spline->GetPoints();
  for (int32_t k = 0; k < length; ++k) curve->GetPoints()[k] = p[run.At(k, n)];
  SplineData data;
  data.type = roundSettings.type;
  data.inter = INT_NATURAL;
  // A run of the whole spline may close; a part of it has two ends, even on a closed spline.
  const bool whole = !run.crosses && run.first == 0 && run.last == n - 1;
  data.closed = whole && n > 2 && GetSplineData(spline)->closed ? 1 : 0;
  const int32_t made = SetSplineData(curve, data);
  const int32_t count = plan.count;
  if (made) {
    // With 20 samples an open curve steps by 1/19 and ends on the run's last point; a closed one
    // steps by 1/20 and stops at 0.95, since t = 1 would repeat the first point. PlanRound has
    // refused counts below 2, so the divisor is not 0.
    const float step = data.closed ? 1.0f / float(count) : 1.0f / float(count - 1);
    for (int32_t k = 0; k < count; ++k) plan.points[k] = GetSplinePos(curve, float(k) * step);
  }
  curve->Delete(1);
  return made;
}

int32_t PlanRound(SceneObject* spline, const PointRun& run, RoundPlan& plan) {
  const int32_t n = spline->GetPointCount();
  const int32_t length = run.Length(n);
  plan.count = roundSettings.points;
  // Worked out in 64 bits, so that a large spline and a large count cannot overflow before the
  // limit is tested.
  const int64_t newCount = int64_t(n) - length + plan.count;
  if (plan.count < 2 || newCount > kMaxPoints) return 0;
  plan.newCount = int32_t(newCount);
  plan.points = static_cast<Vector*>(MemAllocArray(plan.count, int32_t(sizeof(Vector)), kMemoryTag));
  plan.table = static_cast<int32_t*>(MemAllocArray(n, int32_t(sizeof(int32_t)), kMemoryTag));
  if (!plan.points || !plan.table) return 0;
  // The new points take the run's place; across the end they follow the point
  // before the run, which is then the last one left.
  plan.insertAt = run.crosses ? run.first - run.last - 1 : run.first;
  // With n = 10, a run 3 .. 5 and 20 new points, 0 .. 2 stay, 3 .. 5 become -1 and 6 moves to 23,
  // for 27 points in total. For the crossing run 8, 9, 0, 1 the points 2 .. 7 become 0 .. 5 and
  // the new ones fill 6 .. 25.
  for (int32_t j = 0; j < n; ++j) {
    if (run.crosses) {
      plan.table[j] = j > run.last && j < run.first ? j - run.last - 1 : -1;
    } else if (j < run.first) {
      plan.table[j] = j;
    } else {
      plan.table[j] = j > run.last ? j - length + plan.count : -1;
    }
  }
  return SampleRun(spline, run, plan);
}

}  // namespace

void FillSplinePointDefaults() {
  roundSettings.type = SPL_HERMITE;
  roundSettings.points = 20;
  circularArcSettings.points = 20;
}

// ---------------------------------------------------------------- dialogs

RoundDialog::RoundDialog(RoundSettings* record) : ValueDialog(kRoundTemplate), record_(record) {}

RoundDialog::~RoundDialog() {
  Close();
}

int32_t RoundDialog::InitValues() {
  SetSelection(kInterpolationItem, record_->type);
  SetLongText(kPointsItem, record_->points);
  return 1;
}

int32_t RoundDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  int32_t type = 0;
  if (GetSelection(kInterpolationItem, &type) && type >= SPL_LINEAR && type <= SPL_HERMITE) record_->type = type;
  CheckLong(kPointsItem, &record_->points, kAboveAtMost, 3, kMostPoints);
  return 1;
}

CircularArcDialog::CircularArcDialog(CircularArcSettings* record)
    : ValueDialog(kCircularArcTemplate), record_(record) {}

CircularArcDialog::~CircularArcDialog() {
  Close();
}

int32_t CircularArcDialog::InitValues() {
  SetLongText(kPointsItem, record_->points);
  return 1;
}

int32_t CircularArcDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  CheckLong(kPointsItem, &record_->points, kWithin, 6, kMostPoints);
  return 1;
}

int32_t RunRoundDialog(Document* document, DialogWindow* parent) {
  // With the dialogs switched off the command goes on with the stored settings; a 0 from this
  // function makes it stop before it has changed anything.
  if (!OptionDialogsOn()) return 1;
  RoundDialog dialog(&roundSettings);
  return RunTagDialog(&dialog, &roundSettings, int32_t(sizeof roundSettings), document, parent);
}

int32_t RunCircularArcDialog(Document* document, DialogWindow* parent) {
  if (!OptionDialogsOn()) return 1;
  CircularArcDialog dialog(&circularArcSettings);
  return RunTagDialog(&dialog, &circularArcSettings, int32_t(sizeof circularArcSettings), document, parent);
}

// ---------------------------------------------------------------- order

int32_t MoveSplineSequenceUp(SceneObject* spline) {
  return RotateSequence(spline, true);
}

int32_t MoveSplineSequenceDown(SceneObject* spline) {
  return RotateSequence(spline, false);
}

int32_t ReverseSplineSequence(SceneObject* spline) {
  Vector* p = spline ? spline->GetPoints() : nullptr;
  const int32_t n = p ? spline->GetPointCount() : 0;
  if (n <= 0) return 0;
  std::reverse(p, p + n);
  if (Tangent* t = TangentsOf(spline)) {
    std::reverse(t, t + n);
    // Travel along the curve is reversed, so the tangent that led into a point now leads out of
    // it.
    for (int32_t k = 0; k < n; ++k) std::swap(t[k].left, t[k].right);
  }
  return RebuildCaches(spline);
}

// ---------------------------------------------------------------- tangents

int32_t SetHardInterpolation(SceneObject* spline) {
  Tangent* t = spline ? TangentsOf(spline) : nullptr;
  const ElementSelections* s = spline ? spline->GetElementSelections() : nullptr;
  const int32_t n = spline ? spline->GetPointCount() : 0;
  if (!t || !s || FirstSelected(s->points, n) < 0) return 0;
  for (int32_t i = 0; i < n; ++i) {
    if (s->points.IsSelected(i)) t[i] = Tangent();
  }
  return 1;
}

int32_t SetSoftInterpolation(SceneObject* spline, int32_t all) {
  Tangent* t = spline ? TangentsOf(spline) : nullptr;
  const ElementSelections* s = spline ? spline->GetElementSelections() : nullptr;
  const int32_t n = spline ? spline->GetPointCount() : 0;
  if (!t) return 0;
  if (!all && (!s || FirstSelected(s->points, n) < 0)) return 0;
  const Vector* p = spline->GetPoints();
  const bool closed = IsSplineClosed(spline) != 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!all && !s->points.IsSelected(i)) continue;
    const Vector v = SoftTangent(p, i, n, closed);
    // Opposite tangents of equal length let the curve pass the point without a kink.
    Vector::Negated(t[i].left, v);
    t[i].right = v;
  }
  return 1;
}

// ---------------------------------------------------------------- placement

int32_t LevelSplinePoints(SceneObject* spline) {
  const ElementSelections* s = spline ? spline->GetElementSelections() : nullptr;
  if (!s || FirstSelected(s->points, spline->GetPointCount()) < 0) return 0;
  LevelPoints(spline);
  spline->Update();
  return 1;
}

int32_t AlignSplinePointsToGrid(SceneObject* spline, DialogWindow* window) {
  const ElementSelections* s = spline ? spline->GetElementSelections() : nullptr;
  if (!s || FirstSelected(s->points, spline->GetPointCount()) < 0) return 0;
  if (!AlignPointsToGrid(spline, window)) return 0;
  spline->Update();
  return 1;
}

// ---------------------------------------------------------------- Round

int32_t RoundSplinePoints(SceneObject* spline, DialogWindow* window) {
  ElementSelections* s = spline ? spline->GetElementSelections() : nullptr;
  Document* document = spline ? spline->GetDocument() : nullptr;
  Tag* pointTag = spline ? spline->GetTag(TAG_POINT) : nullptr;
  const int32_t n = pointTag ? spline->GetPointCount() : 0;
  if (!document || !s || n <= 0 || !GetSplineData(spline)) return 0;
  const PointRun run = FindRun(s->points, n);
  if (run.first < 0 || run.Length(n) < 2) {
    ShowMessage(window, kSelectNeighbours);
    spline->Update();
    return 0;
  }
  if (!RunRoundDialog(document, window)) return 0;

  // Everything that can fail is made before the object changes.
  RoundPlan plan;
  if (!PlanRound(spline, run, plan)) return 0;
  if (!pointTag->Resize(plan.newCount, n, plan.table)) return 0;

  // From here the object has changed: a later failure still answers 1, so the
  // caller keeps the undo step that restores it.
  if (spline->TranslateTags(plan.newCount, n, plan.table)) {
    Vector* p = spline->GetPoints();
    for (int32_t k = 0; k < plan.count; ++k) p[plan.insertAt + k] = plan.points[k];
    s->Clear();
    // The old selected indices no longer fit. Selecting the new points also tells the next call
    // where to set soft tangents; without a tangent tag that call changes nothing.
    s->points.SelectOnly(plan.insertAt, plan.insertAt + plan.count - 1);
    SetSoftInterpolation(spline, 0);
  }
  spline->Update();
  return 1;
}

// ---------------------------------------------------------------- Circular Arc

int32_t CircularArcSplinePoints(SceneObject* spline, DialogWindow* window) {
  ElementSelections* s = spline ? spline->GetElementSelections() : nullptr;
  Document* document = spline ? spline->GetDocument() : nullptr;
  const int32_t n = s ? spline->GetPointCount() : 0;
  if (!s || n <= 0 || !document) return 0;
  if (n < 3) {
    ShowMessage(window, kNeedsThreePoints);
    return 1;
  }
  const int32_t m = FirstSelected(s->points, n);
  if (m < 0) {
    ShowMessage(window, kSelectSinglePoint);
    return 1;
  }
  if (!RunCircularArcDialog(document, window)) return 0;
  const int32_t count = circularArcSettings.points;

  const Vector* p = spline->GetPoints();
  // Copies, because the array changes when the point is deleted. With at least three points the
  // wrapped neighbours are different points of the spline.
  const Vector A = p[(m + n - 1) % n], B = p[m], C = p[(m + 1) % n];
  Vector a, b, w, u;
  VectorSub(a, C, A);
  VectorSub(b, B, A);
  VectorCross(w, a, b);
  if (Vector::Length(w) < kCollinear) return 0;

  // A frame in which A is (-1, 0, 0), C is (1, 0, 0) and B lies above the x axis.
  Matrix frame;
  VectorAdd(frame.offset, A, C);
  frame.offset.Scale(0.5f);
  VectorMulReal(frame.v1, a, 0.5f);
  VectorCross(u, w, a);
  const float uLength = Vector::Length(u);
  // Giving v2 the length of v1 scales x and y alike, so a circle in the frame is a circle in the
  // spline's space. v3 keeps the length of w: the arc has z = 0, and v3 is there to make the frame
  // invertible.
  if (uLength > 0.0f) VectorMulReal(u, u, Vector::Length(frame.v1) / uLength);
  frame.v2 = u;
  frame.v3 = w;
  Matrix inverse;
  MatrixInvert(inverse, frame);
  Vector inFrame;
  MatrixMulVector(inFrame, inverse, B);

  const double x1 = inFrame.x, y1 = inFrame.y;
  // The circle through (-1, 0) and (1, 0) has its centre at (0, cy) and the squared radius 1 + cy
  // * cy; putting B into its equation gives cy. For B = (0, 0.5) that is -0.75 with radius 1.25,
  // and the top of the arc is at -0.75 + 1.25 = 0.5. The division needs y1 above 0, which is why
  // collinear points were refused earlier.
  const double cy = (x1 * x1 + y1 * y1 - 1.0) / (2.0 * y1);
  const double radius = std::sqrt(cy * cy + 1.0);
  // Angle of A seen from the centre; the negative sweep runs over the top through B to C. For cy =
  // 0 the start is pi and the sweep -pi, a half circle.
  const double start = kPi + std::atan(cy);
  const double sweep = -kPi - 2.0 * std::atan(cy);

  if (!spline->DeleteElement(m, kPointMode)) return 0;
  s->Clear();
  // Samples 0 and count - 1 are A and C, which stay in the spline, so a count of 20 inserts 18
  // points in place of B.
  for (int32_t k = 1; k <= count - 2; ++k) {
    const double angle = start + k * sweep / (count - 1);
    const Vector local(float(radius * std::cos(angle)), float(cy + radius * std::sin(angle)), 0.0f);
    Vector point;
    MatrixMulVector(point, frame, local);
    // A failure leaves a changed object: the caller's undo step restores it.
    if (!AddSplinePoint(spline, m + k - 1, point.x, point.y, point.z)) break;
    s->points.Select(m + k - 1);
  }
  SetSoftInterpolation(spline, 0);
  // AddSplinePoint leaves the box and the caches alone, so they are renewed once here.
  spline->Update();
  return 1;
}

// ---------------------------------------------------------------- menu

int32_t IsSplinePointCommand(int32_t id) {
  for (int32_t known : kSplinePointCommandIds) {
    if (known == id) return 1;
  }
  return 0;
}

int32_t IsHermiteOnlyCommand(int32_t id) {
  return id == command_ids::kSplinesHardInterpolation || id == command_ids::kSplinesSoftInterpolation ? 1 : 0;
}

int32_t RunSplinePointCommand(int32_t id, SceneObject* spline, DialogWindow* window) {
  switch (id) {
    case command_ids::kSplinesHardInterpolation: return SetHardInterpolation(spline);
    // The 0 limits the soft tangents to the selected points.
    case command_ids::kSplinesSoftInterpolation: return SetSoftInterpolation(spline, 0);
    case command_ids::kMoveDownSequence: return MoveSplineSequenceDown(spline);
    case command_ids::kMoveUpSequence: return MoveSplineSequenceUp(spline);
    case command_ids::kReverseSequence: return ReverseSplineSequence(spline);
    case command_ids::kCircularArc: return CircularArcSplinePoints(spline, window);
    case command_ids::kRound: return RoundSplinePoints(spline, window);
    case command_ids::kSplinesLevel: return LevelSplinePoints(spline);
    case command_ids::kSplinesAlignToGrid: return AlignSplinePointsToGrid(spline, window);
    default: return 0;
  }
}

}  // namespace vorlan
