// Point editing of the active spline object: inserting points, picking points
// and tangent ends, dialogs, and the drags of points and tangent handles.
#include <algorithm>
#include <cstdint>

#include "geometry/polygon/point_dialog_hook.h"
#include "geometry/snap_tool_delta.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "geometry/spline/spline_tags.h"
#include "geometry/spline/tangent_follow.h"
#include "geometry/spline/tangents_dialog_hook.h"
#include "platform/math/matrix.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/index_list.h"
#include "scene/index_selection.h"
#include "scene/select_where.h"
#include "scene/tags/tag.h"
#include "scene/tags/tangent_tag.h"
#include "scene/undo/undo_buffer.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

constexpr int32_t kPointMode = 5;
constexpr int32_t kPickRadius = 5;
constexpr int32_t kSearchSamplesPerPoint = 100;
constexpr int32_t kEditActionMove = 0;
// Tangent of a lone Hermite point.
constexpr float kLoneTangent = 30.0f;
constexpr float kNeighbourShare = 0.2f;
constexpr int32_t kPickedPointsMemoryTag = 324225;

// The tangent tag when it holds one element per point, else null.
Tag* TangentTagOf(SceneObject* object) {
  Tag* tag = object->GetTag(TAG_TANGENT);
  return tag && tag->GetCount() == object->GetPointCount() ? tag : nullptr;
}

// Its elements; null as well for a spline without points.
Tangent* TangentsOf(SceneObject* object) {
  Tag* tag = TangentTagOf(object);
  return tag ? static_cast<Tangent*>(tag->GetData()) : nullptr;
}

// OnActivate makes this tag and OnDeactivate removes it, so an inactive spline has none and
// callers test for null.
SplineActiveElementData* ActiveOf(SceneObject* object) {
  return static_cast<SplineActiveElementData*>(object->GetTagData(TAG_SPLINE_ACTIVE_ELEMENT, 0));
}

// The window point of an object point under the world matrix is within the
// pick radius of the click, borders included.
bool NearClick(ViewDraw* pane, const Matrix& world, const Vector& p, int32_t x, int32_t y) {
  Vector w, s;
  MatrixMulVector(w, world, p);
  pane->WorldToScreen(&s, w.x, w.y, w.z);
  return s.x - kPickRadius <= x && x <= s.x + kPickRadius && s.y - kPickRadius <= y && y <= s.y + kPickRadius;
}

// Default tangent direction of the new Hermite point i of n.
Vector DefaultTangent(const Vector* p, int32_t i, int32_t n, int32_t closed) {
  Vector v;
  // A lone point has no neighbour to take a direction from and gets a fixed one along x.
  if (n == 1) return Vector(kLoneTangent, 0.0f, 0.0f);
  if (n == 2) {
    VectorSub(v, p[1], p[0]);
  } else if (i == 0) {
    // At an open end the point stands in for its missing neighbour, so the direction is that of
    // the one adjoining segment; a closed spline wraps round to the other end instead.
    VectorSub(v, p[1], closed ? p[n - 1] : p[0]);
  } else if (i == n - 1) {
    VectorSub(v, closed ? p[0] : p[n - 1], p[n - 2]);
  } else {
    VectorSub(v, p[i + 1], p[i - 1]);
  }
  // For an inner point with neighbours 10 apart along x, the tangent becomes 2 long.
  v.Scale(kNeighbourShare);
  return v;
}

// The segment under the click, searched along the curve; -1 when none.
int32_t SegmentAt(SceneObject* spline, ViewDraw* pane, const Matrix& world, int32_t x, int32_t y) {
  const int32_t n = spline->GetPointCount();
  // 64-bit: the walk of a crafted point count must not wrap.
  const int64_t m = int64_t(kSearchSamplesPerPoint) * n;
  if (m <= 0) return -1;
  const int32_t segments = IsSplineClosed(spline) ? n : n - 1;
  const double step = 1.0 / double(m);
  double t = 0.0;
  for (int64_t k = 0; k < m; ++k, t += step) {
    // The first sample near the click wins, even if a later part of the curve passes closer. With
    // 4 segments, t = 0.6 gives 2.4 and so segment 2.
    if (NearClick(pane, world, GetSplinePos(spline, float(t)), x, y)) return int32_t(segments * t);
  }
  return -1;
}

}  // namespace

int32_t AddSplinePoint(SceneObject* object, int32_t index, float x, float y, float z) {
  SplineData* record = object ? GetSplineData(object) : nullptr;
  Tag* pointTag = record ? object->GetTag(TAG_POINT) : nullptr;
  if (!pointTag) return 0;
  const int32_t oldCount = pointTag->GetCount();
  const bool hermite = record->type == SPL_HERMITE;
  // Tested before anything is changed: points without matching tangents would otherwise grow by
  // one and leave the two arrays further apart.
  if (hermite && !TangentTagOf(object)) return 0;
  if (index < -1 || index > oldCount) return 0;
  // -1 means behind the last point, and oldCount itself is allowed and means the same.
  const int32_t i = index == -1 ? oldCount : index;
  IndexList list;
  list.Add(i);
  // An index that did not get into the list shows here, before any array is touched.
  if (list.GetCount() != 1) return 0;
  // The point tag is changed first, then the object's remaining data. The object is told oldCount,
  // because the tag's own count has already moved on. The last argument 1 inserts, where
  // DeleteSelected passes 0.
  if (!pointTag->ApplyIndexList(&list, 1) || !object->ApplyIndexList(oldCount, &list, 1)) return 0;

  // Count and arrays are fetched only now, since anything read before the insertion would describe
  // the old arrays.
  const int32_t n = object->GetPointCount();
  Vector* p = object->GetPoints();
  if (!p || i >= n) return 0;
  p[i] = Vector(x, y, z);
  if (hermite) {
    // Null unless the tangent tag has grown along with the points, so index i is valid in both
    // arrays.
    Tangent* tangents = TangentsOf(object);
    if (!tangents) return 0;
    const Vector v = DefaultTangent(p, i, n, record->closed);
    // Opposite ends of equal length let the curve run through the new point without a corner.
    Vector::Negated(tangents[i].left, v);
    tangents[i].right = v;
  }
  return 1;
}

void SplineObject::OnActivate() {
  // Removing first means that activating twice leaves one tag of each kind, both fresh.
  OnDeactivate();
  MakeTag(TAG_POINT_SELECTION, 0, nullptr);
  MakeTag(TAG_SPLINE_ACTIVE_ELEMENT, 0, nullptr);
}

void SplineObject::OnDeactivate() {
  KillTag(TAG_POINT_SELECTION, 0);
  KillTag(TAG_SPLINE_ACTIVE_ELEMENT, 0);
}

void SplineObject::DeleteSelected(int32_t mode) {
  ElementSelections* s = GetElementSelections();
  Tag* pointTag = GetTag(TAG_POINT);
  if (mode != kPointMode || !s || !pointTag || GetPointCount() <= 0) return;
  const int32_t n = GetPointCount();
  IndexList list;
  SelectionCursor cursor;
  for (int32_t i = 0; i < n; ++i) {
    // The indices are collected before anything is removed, so they all refer to the old
    // numbering.
    if (s->points.StepNext(cursor)) list.Add(i);
  }
  if (list.GetCount() == 0) return;
  // n is the count from before the deletion, which the object needs because its point tag has
  // already shrunk.
  if (!pointTag->ApplyIndexList(&list, 0) || !ApplyIndexList(n, &list, 0)) return;
  // The selected indices would now stand for other points or for none.
  s->Clear();
  Update();
}

void SplineObject::SelectAll(int32_t mode) {
  ElementSelections* s = GetElementSelections();
  // The count test keeps an empty spline from selecting the range 0 to -1.
  if (mode == kPointMode && s && GetPointCount() > 0) s->points.SelectOnly(0, GetPointCount() - 1);
}

void SplineObject::DeselectAll(int32_t mode) {
  ElementSelections* s = GetElementSelections();
  if (mode == kPointMode && s) s->Clear();
}

int32_t SplineObject::MouseDown(ViewDraw* pane, int32_t x, int32_t y, int32_t qualifier, int32_t* mode) {
  if (!mode || *mode != kPointMode || !pane) return 0;
  ElementSelections* s = GetElementSelections();
  const bool hermite = data.type == SPL_HERMITE;
  Tangent* tangents = TangentsOf(this);
  SplineActiveElementData* active = ActiveOf(this);
  const Vector* p = GetPoints();
  const int32_t n = GetPointCount();
  if (!s || (hermite && !tangents) || !active || !p || n <= 0) return 0;
  // Cleared before the search, so a click on a point or on nothing also ends the hold on a tangent
  // end, and the next drag moves points again.
  active->active = 0;
  Matrix world;
  GetGlobalMatrix(world);
  SelectionCursor cursor;
  for (int32_t i = 0; i < n; ++i) {
    const bool selected = s->points.StepNext(cursor) != 0;
    // Only selected points show handles, so only theirs can be picked. They are tested before
    // their own point but within the walk by index, so a lower point under the click wins over the
    // handle of a higher one.
    if (hermite && selected) {
      Vector leftEnd, rightEnd;
      VectorAdd(leftEnd, p[i], tangents[i].left);
      VectorAdd(rightEnd, p[i], tangents[i].right);
      // The end of a zero tangent coincides with the point and would take the click meant for it.
      const bool left = Vector::AnyDiffers(tangents[i].left, 0.0f) && NearClick(pane, world, leftEnd, x, y);
      const bool right = Vector::AnyDiffers(tangents[i].right, 0.0f) && NearClick(pane, world, rightEnd, x, y);
      if (left || right) {
        active->active = 1;
        // 1 is the left end and 2 the right; when both lie under the click, the left one is taken.
        active->which = left ? 1 : 2;
        active->index = i;
        return 1;
      }
    }
    if (NearClick(pane, world, p[i], x, y)) {
      // With a qualifier the point is switched in or out of the selection, otherwise it replaces
      // the selection.
      if (qualifier) {
        s->points.Toggle(i);
      } else {
        s->points.SelectOnly(i, i);
      }
      return 1;
    }
  }
  return 0;
}

int32_t SplineObject::SelectRect(ViewDraw* pane, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t qualifier,
                                 int32_t mode) {
  ElementSelections* s = GetElementSelections();
  SplineActiveElementData* active = ActiveOf(this);
  const Vector* p = GetPoints();
  const int32_t n = GetPointCount();
  if (mode != kPointMode || !pane || !s || !active || !p || n <= 0) return 0;
  active->active = 0;
  // Without a qualifier the rectangle starts a new selection, with one it adds to the old.
  if (!qualifier) s->Clear();
  Matrix world;
  GetGlobalMatrix(world);
  const int32_t added = SelectWhere(s->points, n, kPickedPointsMemoryTag, [&](int32_t i) {
    Vector w, v;
    MatrixMulVector(w, world, p[i]);
    pane->WorldToScreen(&v, w.x, w.y, w.z);
    // Points on the border count as inside. The corners must come in ascending order: with x1 = 50
    // and x2 = 10, every finite x fails one of the two tests.
    return !(v.x < float(x1) || v.x > float(x2) || v.y < float(y1) || v.y > float(y2));
  });
  return added > 0 ? 1 : 0;
}

int32_t SplineObject::DoubleClick(DialogWindow* window, ViewDraw* pane, int32_t x, int32_t y, int32_t mode) {
  Document* document = GetDocument();
  ElementSelections* s = GetElementSelections();
  const Vector* p = GetPoints();
  const int32_t n = GetPointCount();
  if (!document || !s || (data.type == SPL_HERMITE && !TangentsOf(this)) || !p || n <= 0) return 0;
  // Other modes go to the base class, but only once the tests above have passed; a spline without
  // points answers 0 in any mode.
  if (mode != kPointMode) return SceneObject::DoubleClick(window, pane, x, y, mode);
  if (!pane) return 0;
  Matrix world;
  GetGlobalMatrix(world);
  for (int32_t i = 0; i < n; ++i) {
    // Only a point that is already selected opens its dialog.
    if (s->points.IsSelected(i) && NearClick(pane, world, p[i], x, y)) {
      return EditElement(window, i, document->GetToolMode());
    }
  }
  return 0;
}

int32_t SplineObject::DeleteElement(int32_t index, int32_t mode) {
  ElementSelections* s = GetElementSelections();
  // A negative index would select a run before the points.
  if (!s || mode != kPointMode || index < 0 || index >= GetPointCount()) return 0;
  // Deletion works through the selection, so whatever was selected before is given up.
  s->points.SelectOnly(index, index);
  DeleteSelected(kPointMode);
  return 1;
}

void SplineObject::AddElementAt(ViewDraw* pane, int32_t x, int32_t y, int32_t* mode, int32_t qualifier) {
  ElementSelections* s = GetElementSelections();
  if (!mode || *mode != kPointMode || !s || !pane) return;
  Matrix world;
  GetGlobalMatrix(world);
  Vector target;
  pane->ScreenToWorldAt(&target, float(x), float(y), world.offset);
  const Application* application = GetApplication();
  const GridSettings grid = application ? application->preferences.display.grid : GridSettings();
  // Snapping works on the world position, so it has to come before the change into object space
  // below.
  SnapToolDelta(target, target, *mode, SNAP_ACTION_MOVE, grid);
  Matrix inverse;
  MatrixInvert(inverse, world);
  Vector local;
  MatrixMulVector(local, inverse, target);

  const int32_t n = GetPointCount();
  const int32_t segment = SegmentAt(this, pane, world, x, y);
  // A click on segment 2 inserts at index 3, between its two points; on the closing segment of a
  // closed spline this is the count itself, an append. Off the curve, the point goes to the front
  // with a qualifier and to the end without.
  const int32_t index = segment >= 0 && segment < n ? segment + 1 : (qualifier ? 0 : -1);
  if (!AddSplinePoint(this, index, local.x, local.y, local.z)) return;
  // After an append the new point is the last one, and its index is known only from the new count.
  const int32_t j = index == -1 ? GetPointCount() - 1 : index;
  if (GetSplineType(this) == SPL_HERMITE && GetPointCount() > 0) {
    Tangent* tangents = TangentsOf(this);
    SplineActiveElementData* active = ActiveOf(this);
    // The default tangents are replaced by zero ones and the right end is made active.
    // ApplyTransform then takes a move that follows as a pull on this handle and leaves the point
    // in place.
    if (tangents) tangents[j] = Tangent{};
    if (active) {
      active->active = 1;
      active->which = 2;
      active->index = j;
    }
  }
  s->points.SelectOnly(j, j);
  Update();
}

int32_t SplineObject::NewElement(DialogWindow* window, int32_t mode) {
  ElementSelections* s = GetElementSelections();
  if (!s || mode != kPointMode) return 0;
  // The point must exist before the dialog, because EditElement works on an index; it starts at
  // the object's origin and is removed again if the dialog is cancelled.
  if (!AddSplinePoint(this, -1, 0.0f, 0.0f, 0.0f)) return 0;
  const int32_t last = GetPointCount() - 1;
  if (EditElement(window, last, kPointMode)) {
    s->points.SelectOnly(last, last);
  } else {
    DeleteElement(last, kPointMode);
  }
  return 1;
}

int32_t SplineObject::EditElement(DialogWindow* window, int32_t index, int32_t mode) {
  Document* document = GetDocument();
  const bool hermite = data.type == SPL_HERMITE;
  Tangent* tangents = TangentsOf(this);
  Vector* p = GetPoints();
  if (mode != kPointMode || !document || !GetElementSelections() || (hermite && !tangents) || !p ||
      index < 0 || index >= GetPointCount()) {
    return 0;
  }
  // The dialog works on copies, so cancelling leaves the spline untouched.
  Vector point = p[index];
  Tangent tangent = hermite ? tangents[index] : Tangent{};
  const int32_t ok = hermite ? CallTangentsDialog(document, window, &point, &tangent.left, &tangent.right)
                             : CallPointDialog(document, window, &point);
  // The undo step has to come before the new values are written, since it is to hold the old ones;
  // if it cannot be added, the edit is dropped.
  if (!ok || !document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_FULL, this)) return 0;
  p[index] = point;
  if (hermite) tangents[index] = tangent;
  Update();
  return 1;
}

int32_t SplineObject::ApplyTransform(SceneObject* source, const Matrix& m, int32_t qualifier, int32_t selectedOnly,
                                     int32_t mode) {
  if (!source) return 0;
  ElementSelections* s = GetElementSelections();
  if (selectedOnly && !s) return 0;
  Tangent* tangents = TangentsOf(this);
  const Tangent* from = TangentsOf(source);
  // A Hermite spline read without tangents still moves its points: refusing
  // would leave them behind while a reset axis system moves the object. Only
  // one of the two with tangents is no copy of the other.
  if (data.type == SPL_HERMITE && !tangents != !from) return 0;
  const bool hermite = data.type == SPL_HERMITE && tangents;
  if (!GetPoints() || GetPointCount() <= 0 || !source->GetPoints() || source->GetPointCount() <= 0) return 0;
  // Both arrays are read by the same index, so the shorter one sets the limit.
  const int32_t count = std::min(GetPointCount(), source->GetPointCount());

  const SplineActiveElementData* active = ActiveOf(this);
  Document* document = GetDocument();
  // While a tangent end is held, a move changes that handle alone and returns before the points
  // are touched.
  if (selectedOnly && active && active->active == 1 && hermite && document &&
      document->GetEditAction() == kEditActionMove) {
    const int32_t i = active->index;
    // The stored index may be older than the last change of the point count.
    if (i < 0 || i >= count) return 0;
    MoveSplineTangent(from[i].left, from[i].right, &tangents[i].left, &tangents[i].right, m, qualifier,
                      active->which);
    return 1;
  }
  const int32_t result = SceneObject::ApplyTransform(source, m, qualifier, selectedOnly, mode);
  if (!hermite) return result;
  SelectionCursor cursor;
  for (int32_t i = 0; i < count; ++i) {
    // The selection is walked only when it matters; without selectedOnly, s may be null and must
    // not be reached.
    if (selectedOnly && !s->points.StepNext(cursor)) continue;
    // Tangents are offsets from their point, so they are turned and scaled as directions. Starting
    // from the source's values means repeated calls during a drag do not add up.
    Vector::MulMatrixDirection(tangents[i].left, from[i].left, m);
    Vector::MulMatrixDirection(tangents[i].right, from[i].right, m);
  }
  return result;
}

}  // namespace vorlan
