/*
 * Lets scripts read and change an object's points and its point selection. A handler wraps the raw
 * stack in an ApiCall, gets the calling object through ApiObject, holds any index against the
 * current point count and then touches the data; a step that yields nothing ends the call with nil
 * or 0. The index-based selection methods share SelectionAt, so they agree on which points exist.
 * Deleting a point is a separate path for C++ callers and renumbers the selection after the tags
 * have shrunk.
 */
#include "script_api/element_methods.h"

#include "scene/index_list.h"
#include "scene/index_selection.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"

namespace vorlan {

SceneObject* ApiObject(const ApiCall& c, int32_t count) {
  c.Count(count);
  return c.Element<SceneObject>(0);
}

IndexSelection* PointSelectionOf(SceneObject* object) {
  // A null object passes through as null, so callers can hand in ApiObject's result untested. The
  // pointer returned leads into the ElementSelections and is good no longer than that is.
  ElementSelections* selections = object ? object->GetElementSelections() : nullptr;
  return selections ? &selections->points : nullptr;
}

namespace {

// The selection tag does not follow the point renumbering itself: the points
// after the deleted one move down by one.
void CloseSelectionGap(IndexSelection* selection, int32_t index, int32_t oldCount) {
  if (selection == nullptr) return;
  selection->Deselect(index);
  // Must run upwards, so that slot i - 1 is already empty when i moves into it. With points 4 and
  // 5 selected and 3 deleted, going up gives 3 and 4; going down would put 5 onto the still
  // selected 4 and end with 3 alone.
  for (int32_t i = index + 1; i < oldCount; ++i) {
    if (!selection->IsSelected(i)) continue;
    selection->Deselect(i);
    selection->Select(i - 1);
  }
}

}  // namespace

int32_t DeleteObjectPoint(SceneObject* object, int32_t index) {
  // The object is used without a null test, so the caller has to have one in hand.
  Tag* points = object->GetTag(TAG_POINT);
  if (points == nullptr) return 0;
  // Taken before the shrink: the later steps work in the old numbering, whose last index is
  // oldCount - 1.
  const int32_t oldCount = points->GetCount();
  IndexList list;
  list.Add(index);
  // The point tag goes first, so when it refuses, the other tags and the selection have not been
  // touched.
  if (list.GetCount() != 1 || !points->ApplyIndexList(&list, 0)) return 0;
  object->ApplyIndexList(oldCount, &list, 0);
  CloseSelectionGap(PointSelectionOf(object), index, oldCount);
  return 1;
}

// The caller cannot tell a missing member from a stored 0.
int32_t MemberLong(const ScriptValue& instance, int32_t member) {
  const ScriptValue* cell = instance.GetMember(member);
  int32_t error = 0;
  return cell ? cell->GetLong(&error) : 0;
}

float MemberReal(const ScriptValue& instance, int32_t member) {
  const ScriptValue* cell = instance.GetMember(member);
  int32_t error = 0;
  return cell ? float(cell->GetFloat(&error)) : 0.0f;
}

void UpdateObjectMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 1);
  if (obj == nullptr) return c.ReturnLong(0);
  obj->Update();
  c.ReturnLong(1);
}

void PointCountMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 1);
  if (obj == nullptr) return c.ReturnNil();
  c.ReturnLong(obj->GetPointCount());
}

void SetPointMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 3);
  // Both arguments are read before the object is tested, so a wrong type is reported even when the
  // object is gone.
  const int32_t i = c.Number(1);
  const Vector v = c.Vec(2);
  if (obj == nullptr || !IsIndexIn(i, obj->GetPointCount())) return c.ReturnLong(0);
  obj->GetPoints()[i] = v;
  c.ReturnLong(1);
}

void GetPointMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj = ApiObject(c, 2);
  const int32_t i = c.Number(1);
  if (obj == nullptr || !IsIndexIn(i, obj->GetPointCount())) return c.ReturnNil();
  c.ReturnVector(obj->GetPoints()[i]);
}

namespace {

// The point selection when the object has a selection tag and the index names
// one of its points; null otherwise.
IndexSelection* SelectionAt(const ApiCall& c, SceneObject** obj, int32_t* index) {
  *obj = ApiObject(c, 2);
  *index = c.Number(1);
  if (*obj == nullptr || !IsIndexIn(*index, (*obj)->GetPointCount())) return nullptr;
  return PointSelectionOf(*obj);
}

// The answer 1 means the index named a point and a selection exists, not that the point changed
// state: Change's own result is dropped.
template <int32_t (IndexSelection::*Change)(int32_t)>
void ChangePoint(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj;
  int32_t index;
  IndexSelection* selection = SelectionAt(c, &obj, &index);
  if (selection == nullptr) return c.ReturnLong(0);
  (selection->*Change)(index);
  c.ReturnLong(1);
}

// The argument only has to name a point; the whole selection changes.
template <bool Select>
void ChangeAllPoints(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj;
  int32_t index;
  IndexSelection* selection = SelectionAt(c, &obj, &index);
  if (selection == nullptr) return c.ReturnLong(0);
  // A non-null selection implies a valid index, hence at least one point, so the last index cannot
  // be negative. Nine points give the range 0 to 8.
  if (Select)
    selection->SelectOnly(0, obj->GetPointCount() - 1);
  else
    selection->DeselectAll();
  c.ReturnLong(1);
}

}  // namespace

void IsPointSelectedMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SceneObject* obj;
  int32_t index;
  IndexSelection* selection = SelectionAt(c, &obj, &index);
  c.ReturnLong(selection && selection->IsSelected(index) ? 1 : 0);
}

void IsAnyPointSelectedMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  IndexSelection* selection = PointSelectionOf(ApiObject(c, 1));
  c.ReturnLong(selection && selection->GetCount() > 0 ? 1 : 0);
}

void SelectPointMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ChangePoint<&IndexSelection::Select>(e, sp, argc);
}

void DeselectPointMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ChangePoint<&IndexSelection::Deselect>(e, sp, argc);
}

void SelectAllPointsMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ChangeAllPoints<true>(e, sp, argc);
}

void DeselectAllPointsMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ChangeAllPoints<false>(e, sp, argc);
}

void ConstructRecord(const ApiCall& c, const char* className, int32_t members,
                     void (*fill)(int32_t member, ScriptValue& cell)) {
  c.Count(1);
  c.Instance(0, className);
  for (int32_t i = 0; i < members; ++i) {
    ScriptValue* cell = c.Arg(0).GetMember(i);
    // Members before the missing one keep what fill wrote, since the instance is filled in place.
    if (cell == nullptr) return c.ReturnNil();
    fill(i, *cell);
  }
  c.Return(c.Arg(0));
}

}  // namespace vorlan
