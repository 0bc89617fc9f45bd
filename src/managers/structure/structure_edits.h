#pragma once
// The Structure Manager's edits of the active object, apart from the window:
// the window checks that an object is active, stops the views' drawing, asks
// for names and files and finds the row under the pointer; these take what it
// found as plain values, and a dialog that comes between the undo step and the
// change as a call. Each answers 1 when the document changed.
#include <cstdint>
#include <functional>

namespace vorlan {

class Document;
class SceneObject;
class StructureTable;
struct UVCoord;
struct Vector;

// Records undo kind 2 for the object and runs the operation on it; event 602
// when the operation answers nonzero, else the step is discarded.
using StructureOperation = std::function<int32_t(SceneObject* object)>;
int32_t RunStructureOperation(Document* document, SceneObject* object, const StructureOperation& operation);

// The Select All, Deselect All and Invert All commands on the elements of the
// tool mode's kind; event 602.
enum StructureSelectionCommand : int32_t {
  STRUCTURE_SELECT_ALL,
  STRUCTURE_DESELECT_ALL,
  STRUCTURE_INVERT_ALL,
};
int32_t ChangeAllStructureElements(Document* document, SceneObject* object, StructureSelectionCommand command);

// The points of an ASCII file replace the object's (one undo step); the object
// is activated again so that its tags follow.
int32_t ImportStructurePoints(Document* document, SceneObject* object, const char* path);

// The selected polygons of the object become a new object, or the object is
// converted to a spline that becomes active: the new object goes first at the
// top level with the source's global matrix, recorded as a new object (kind 10)
// so that one undo takes it out again; event 601.
int32_t SplitStructurePolygons(Document* document, SceneObject* object);
int32_t ConvertStructureToSpline(Document* document, SceneObject* object);

// Inserts the points of the named spline (its tangents too when both are
// Hermite) after the active spline's first selected point, selected. The
// window tells the user about the two failures that need telling.
enum : int32_t {
  INSERT_SPLINE_NOT_A_SPLINE = -1,
  INSERT_SPLINE_NO_POINT = -2,
};
int32_t InsertSplinePoints(Document* document, const char* name);

// What a double click on a row opens: the value dialog of a UV coordinate or
// of a UVW point, and the element editor of the object (which records its own
// undo step); each answers 1 when confirmed.
struct StructureRowDialogs {
  std::function<int32_t(UVCoord* coordinate)> uv;
  std::function<int32_t(Vector* point)> uvw;
  std::function<int32_t(SceneObject* object, int32_t index, int32_t mode)> element;
};
// The double click on a content row of the table. A UV or UVW row records the
// tag's data (undo kind 6) and drops the step on Cancel; the tag may hold fewer
// elements than the object has points. An element row opens only on a selected
// element; with onlyActive the row is the listed element of that row.
int32_t EditStructureRow(Document* document, const StructureTable& table, int32_t row, int32_t onlyActive,
                         const StructureRowDialogs& dialogs);

}  // namespace vorlan
