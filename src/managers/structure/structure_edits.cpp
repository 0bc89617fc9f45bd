/*
 * Changes the active object's points, selections and tags, or derives a new object from it, and
 * reports each change through an event. Edits in place go through one wrapper that records the
 * undo step first, runs the change and drops the step if it declines. Derived objects are built
 * first and recorded only after they are inserted, so a failed build leaves no trace. Selection
 * changes record no step, and element rows leave the recording to the object's own editor.
 */
#include "managers/structure/structure_edits.h"

#include <vector>

#include "filters/illustrator/ascii_points.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/polygon/polygon_operations.h"
#include "geometry/spline/spline_data.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "managers/structure/structure_table.h"
#include "platform/math/matrix.h"
#include "platform/os/event_list.h"
#include "scene/documents/document.h"
#include "scene/index_selection.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/tangent_tag.h"
#include "scene/tags/uv_tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

Matrix Global(SceneObject* object) {
  Matrix m;
  object->GetGlobalMatrix(m);
  return m;
}

// A new object first at the top level with the source's global matrix; one
// undo takes it back out.
void InsertBesideSource(Document* document, SceneObject* made, SceneObject* source) {
  const Matrix global = Global(source);
  document->InsertObject(made, nullptr, nullptr, 1);
  made->SetMg(global);
  // The step is added after the insertion, unlike a change in place, whose step must hold the
  // state before it.
  document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_NEW, made);
}

}  // namespace

// The step is recorded before the operation because it has to hold the old state; if recording
// fails, the operation does not run. DiscardLast takes off just the newest step, so an operation
// that answers 0 must not have added one of its own.
int32_t RunStructureOperation(Document* document, SceneObject* object, const StructureOperation& operation) {
  if (!document || !object) return 0;
  UndoBuffer* undo = document->GetUndoBuffer();
  if (!undo->AddUndo(UNDO_OBJECT_FULL, object)) return 0;
  if (!operation(object)) {
    undo->DiscardLast();
    return 0;
  }
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

int32_t ChangeAllStructureElements(Document* document, SceneObject* object, StructureSelectionCommand command) {
  if (!document || !object) return 0;
  const int32_t mode = document->GetToolMode();
  if (command == STRUCTURE_SELECT_ALL) {
    object->SelectAll(mode);
  } else if (command == STRUCTURE_DESELECT_ALL) {
    // The two branches above leave the work to the object, while inversion is done on the index
    // selection itself. A mode with no selection of its own changes nothing, yet the event is
    // still posted and the answer is 1.
    object->DeselectAll(mode);
  } else if (IndexSelection* selection = ModeSelection(object->GetElementSelections(), mode)) {
    const int32_t count = ModeElementCount(object, mode);
    // Both ends are included: with 5 points and only point 1 selected, toggling 0 to 4 leaves 0,
    // 2, 3 and 4 selected. The count test keeps an empty object from asking for the range 0 to -1.
    if (count > 0) selection->ToggleRange(0, count - 1);
  }
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

int32_t ImportStructurePoints(Document* document, SceneObject* object, const char* path) {
  return RunStructureOperation(document, object, [&](SceneObject* o) {
    if (!ImportAsciiPoints(document, path)) return 0;
    o->OnActivate();
    return 1;
  });
}

int32_t SplitStructurePolygons(Document* document, SceneObject* object) {
  if (!document || !object || object->GetType() != OBJECT_POLYGON) return 0;
  PolygonObject* made = SplitPolygons(object);
  if (!made) return 0;
  InsertBesideSource(document, made, object);
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t ConvertStructureToSpline(Document* document, SceneObject* object) {
  if (!document || !object || object->GetType() != OBJECT_POLYGON) return 0;
  SceneObject* made = ConvertToSpline(object);
  if (!made) return 0;
  InsertBesideSource(document, made, object);
  // Only the conversion moves the activation to the new object; a split leaves the source active.
  document->SetActiveObject(made);
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

// All checks come before the first change, so 0 or a negative answer means the active spline is
// untouched.
int32_t InsertSplinePoints(Document* document, const char* name) {
  SceneObject* active = document ? document->GetActiveObject() : nullptr;
  SceneObject* source = active && name ? document->FindObject(name) : nullptr;
  if (!source) return 0;
  if (source->GetType() != OBJECT_SPLINE) return INSERT_SPLINE_NOT_A_SPLINE;
  SplineData* activeData = GetSplineData(active);
  SplineData* sourceData = GetSplineData(source);
  ElementSelections* selections = active->GetElementSelections();
  if (!activeData || !sourceData || !selections) return 0;
  // Stays -1 when nothing is selected; with points 2 and 5 selected it becomes 2.
  int32_t at = -1;
  for (int32_t i = 0; i < active->GetPointCount() && at < 0; ++i) {
    if (selections->points.IsSelected(i)) at = i;
  }
  if (at < 0) return INSERT_SPLINE_NO_POINT;
  // The source may be the active spline itself, whose arrays grow below: the
  // points and tangents are copied first.
  const bool tangents = activeData->type == SPL_HERMITE && sourceData->type == SPL_HERMITE;
  const int32_t count = source->GetPointCount();
  std::vector<Vector> points(source->GetPoints(), source->GetPoints() + count);
  std::vector<Tangent> pairs;
  auto* sourceTangents = tangents ? static_cast<Tangent*>(source->GetTagData(TAG_TANGENT, 0)) : nullptr;
  if (sourceTangents) pairs.assign(sourceTangents, sourceTangents + count);
  Matrix inverse, frame, turn;
  MatrixInvert(inverse, Global(active));
  // Takes a source point to world space and from there into the active spline's space. With the
  // source at x = 10, the active spline at x = 4 and no rotation, a point at x = 1 lands at 7.
  // Tangents are directions, so turn drops the offset and they keep their length here.
  MatrixMul(frame, inverse, Global(source));
  turn = frame;
  turn.offset = Vector();
  for (int32_t k = 0; k < count; ++k) {
    Vector p;
    MatrixMulVector(p, frame, points[k]);
    const int32_t index = at + 1 + k;
    // With at = 1 and four points, the new ones take indices 2 to 5 and old point 2 ends up at 6.
    // If an insertion fails, the points added so far stay and the answer is still 1.
    if (!AddSplinePoint(active, index, p.x, p.y, p.z)) break;
    active->GetElementSelections()->points.Select(index);
    // Fetched again on each pass because adding a point can move the tangent array.
    auto* made = static_cast<Tangent*>(active->GetTagData(TAG_TANGENT, 0));
    if (made && !pairs.empty()) {
      MatrixMulVector(made[index].left, turn, pairs[k].left);
      MatrixMulVector(made[index].right, turn, pairs[k].right);
    }
  }
  active->Update();
  return 1;
}

int32_t EditStructureRow(Document* document, const StructureTable& table, int32_t row, int32_t onlyActive,
                         const StructureRowDialogs& dialogs) {
  if (!document || row < 0) return 0;
  if (table.kind == TABLE_UV || table.kind == TABLE_UVW) {
    UndoBuffer* undo = document->GetUndoBuffer();
    // The row is tested before the step is added, so a bad row leaves nothing to discard. The
    // dialog writes straight into the tag's data, hence the step must exist before it opens.
    if (row >= table.tag->GetCount() || !undo->AddUndo(UNDO_TAG_DATA, table.tag)) return 0;
    int32_t done = 0;
    if (table.kind == TABLE_UV) {
      done = dialogs.uv && dialogs.uv(&static_cast<UVCoord*>(table.tag->GetData())[row]);
    } else {
      done = dialogs.uvw && dialogs.uvw(&static_cast<Vector*>(table.tag->GetData())[row]);
    }
    if (!done) {
      undo->DiscardLast();
      return 0;
    }
    PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
    return 1;
  }
  // Relies on the order of the table kinds: those below TABLE_POINTS have no element rows.
  if (table.kind < TABLE_POINTS) return 0;
  int32_t index = row;
  if (onlyActive) {
    if (row >= int32_t(table.rows.size())) return 0;
    // With points 1 and 3 selected, row 1 maps to element 3 and row 2 is refused above.
    index = table.rows[row];
  }
  if (index >= table.ElementCount() || !table.IsSelected(index)) return 0;
  if (!dialogs.element || !dialogs.element(table.object, index, table.mode)) return 0;
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

}  // namespace vorlan
