/*
 * Turns a click on a table row into a selection change on the active object, checking the index
 * against the count of the mode's kind before touching anything.
 */
#include "managers/structure/structure_selection.h"

#include "geometry/polygon/polygon_operations.h"
#include "managers/structure/structure_table.h"
#include "platform/os/event_list.h"
#include "scene/documents/document.h"
#include "scene/index_selection.h"
#include "scene/scene_object.h"

namespace vorlan {

int32_t SelectStructureElement(Document* document, int32_t index, int32_t shift) {
  SceneObject* object = document ? document->GetActiveObject() : nullptr;
  ElementSelections* selections = object ? object->GetElementSelections() : nullptr;
  if (!selections) return 0;
  const int32_t mode = document->GetToolMode();
  if (index < 0 || index >= ModeElementCount(object, mode)) return 0;
  IndexSelection* selection = ModeSelection(selections, mode);
  if (shift) {
    selection->Toggle(index);
  } else {
    // Empties the other kinds too: a plain click on point 1 also drops a selected edge 0.
    selections->Clear();
    selection->Select(index);
  }
  if (mode == TOOL_MODE_EDGES || mode == TOOL_MODE_TRIANGLES || mode == TOOL_MODE_QUADRANGLES)
    SelectElementPoints(object, mode == TOOL_MODE_EDGES);
  // Posted last, once the points have followed; refused clicks return earlier and post nothing.
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

}  // namespace vorlan
