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
  ElementSelections* selections = object ? object->GetElementSelections() : nullptr;
  return selections ? &selections->points : nullptr;
}

namespace {

// The selection tag does not follow the point renumbering itself: the points
// after the deleted one move down by one.
void CloseSelectionGap(IndexSelection* selection, int32_t index, int32_t oldCount) {
  if (selection == nullptr) return;
  selection->Deselect(index);
  for (int32_t i = index + 1; i < oldCount; ++i) {
    if (!selection->IsSelected(i)) continue;
    selection->Deselect(i);
    selection->Select(i - 1);
  }
}

}  // namespace

int32_t DeleteObjectPoint(SceneObject* object, int32_t index) {
  Tag* points = object->GetTag(TAG_POINT);
  if (points == nullptr) return 0;
  const int32_t oldCount = points->GetCount();
  IndexList list;
  list.Add(index);
  if (list.GetCount() != 1 || !points->ApplyIndexList(&list, 0)) return 0;
  object->ApplyIndexList(oldCount, &list, 0);
  CloseSelectionGap(PointSelectionOf(object), index, oldCount);
  return 1;
}

int32_t MemberLong(const ScriptValue& instance, int32_t member) {
  const ScriptValue* cell = instance.GetMember(member);
  int32_t error = 0;
  return cell ? cell->GetLong(&error) : 0;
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

void ConstructRecord(const ApiCall& c, const char* className, int32_t members,
                     void (*fill)(int32_t member, ScriptValue& cell)) {
  c.Count(1);
  c.Instance(0, className);
  for (int32_t i = 0; i < members; ++i) {
    ScriptValue* cell = c.Arg(0).GetMember(i);
    if (cell == nullptr) return c.ReturnNil();
    fill(i, *cell);
  }
  c.Return(c.Arg(0));
}

}  // namespace vorlan
