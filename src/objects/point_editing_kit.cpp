/*
 * Puts a point selection tag on an object and changes that selection by index, by a pick or by a
 * rectangle. The selecting functions fetch the object's selections anew on each call and do
 * nothing when there are none or the mode is not the points mode.
 */
#include "objects/point_editing_kit.h"

#include "geometry/polygon/polygon_editing.h"
#include "objects/object_type_kit.h"
#include "scene/index_selection.h"
#include "scene/scene_object.h"
#include "scene/select_where.h"
#include "scene/tags/element_sharing.h"
#include "scene/tags/tag.h"
#include "scene/view_draw.h"

namespace vorlan {

void ResetPointSelection(SceneObject* object) {
  DropPointSelection(object);
  object->MakeTag(TAG_POINT_SELECTION, 0, nullptr);
}

// Kills the tag at index 0 until none is found, so an object that holds several loses them all.
void DropPointSelection(SceneObject* object) {
  while (object->GetTag(TAG_POINT_SELECTION)) object->KillTag(TAG_POINT_SELECTION, 0);
}

void SelectAllPoints(SceneObject* object, int32_t mode) {
  ElementSelections* selections = object->GetElementSelections();
  // Both ends of the range are included: 8 points give 0 to 7.
  if (mode == kPointsToolMode && selections) selections->points.SelectOnly(0, object->GetPointCount() - 1);
}

void DeselectAllPoints(SceneObject* object, int32_t mode) {
  ElementSelections* selections = object->GetElementSelections();
  if (mode == kPointsToolMode && selections) selections->points.DeselectAll();
}

int32_t PickPointIntoSelection(SceneObject* object, ViewDraw* pane, int32_t x, int32_t y, int32_t qualifier,
                               const int32_t* mode) {
  ElementSelections* selections = object->GetElementSelections();
  if (!mode || *mode != kPointsToolMode || !selections) return 0;
  const int32_t index = PickObjectPoint(pane, object, x, y);
  // A miss leaves the selection as it was, even without the qualifier.
  if (index < 0) return 0;
  if (qualifier) {
    selections->points.Toggle(index);
  } else {
    selections->points.SelectOnly(index, index);
  }
  return 1;
}

int32_t SelectPointsInRect(SceneObject* object, ViewDraw* pane, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int32_t qualifier, int32_t mode) {
  ElementSelections* selections = object->GetElementSelections();
  const Vector* points = ReadPoints(object);
  const int32_t count = object->GetPointCount();
  if (mode != kPointsToolMode || !selections || !points) return 0;
  // Clearing waits until the checks above have passed. A rectangle that holds no point still
  // clears here, yet the result is 0.
  if (!qualifier) selections->points.DeselectAll();
  Matrix global;
  object->GetGlobalMatrix(global);
  const int32_t added = SelectWhere(selections->points, count, kPointTableMemoryTag, [&](int32_t i) {
    const Vector world = MapPoint(global, points[i]);
    Vector s;
    pane->WorldToScreen(&s, world.x, world.y, world.z);
    // Points on the border count as inside. The corners must come ordered, x1 <= x2 and y1 <= y2,
    // or nothing matches.
    return s.x >= x1 && s.x <= x2 && s.y >= y1 && s.y <= y2;
  });
  return added > 0 ? 1 : 0;
}

}  // namespace vorlan
