/*
 * Each command takes the document's active object and applies mesh functions to its whole tree.
 * Convert To Polygons and Optimise first run a dialog that fills the global settings record, so
 * the settings are read only after it returns. Convert builds a separate tree and inserts it,
 * while the other two change the existing objects in place through WalkObjects, whose callback
 * returns 0 to stop and 1 to go on.
 */
#include "geometry/functions/structure_commands.h"

#include "geometry/functions/convert_object_tree.h"
#include "geometry/functions/modelling_settings.h"
#include "geometry/functions/object_walk.h"
#include "geometry/functions/structure_dialogs.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/math/matrix.h"
#include "platform/os/mouse_cursor.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"

namespace vorlan {

SceneObject* CmdConvertToPolygons(Document* document, DialogWindow* parent) {
  SceneObject* active = document ? document->GetActiveObject() : nullptr;
  if (!active || !RunConvertToPolygonsDialog(document, parent)) return nullptr;
  SceneObject* converted = ConvertObjectTree(document, active, convertSettings.subdivisions, 1);
  if (!converted) return nullptr;
  Matrix global;
  // The copy goes to the first level of the document, where no parent adds to its placement, so it
  // needs the source's world matrix and not the local one.
  converted->SetMg(active->GetGlobalMatrix(global));
  document->InsertObject(converted, nullptr, nullptr, 1);
  converted->Update();
  return InsertCreatedObject(document, converted, 1) ? converted : nullptr;
}

int32_t CmdTriangulate(Document* document, DialogWindow*) {
  SceneObject* active = document ? document->GetActiveObject() : nullptr;
  WalkObjects(active, [](SceneObject* object) { return TriangulatePolygons(object); });
  return 1;
}

int32_t CmdOptimise(Document* document, DialogWindow* parent) {
  SceneObject* active = document ? document->GetActiveObject() : nullptr;
  if (!RunOptimiseDialog(document, parent)) return 0;
  SetMouseCursor(MOUSE_BUSY);
  const OptimiseSettings s = optimiseSettings;
  WalkObjects(active, [&s](SceneObject* object) {
    // Returning 1 here lets the walk go on to the polygon objects below a spline or other object.
    if (object->GetType() != OBJECT_POLYGON) return 1;
    // A failure ends this object's work only; the walk goes on.
    (void)((!s.surfaces || CleanPolygons(object)) && (!s.pointsWithoutPolygons || DeleteUnusedPoints(object)) &&
           (!s.points || OptimisePoints(object)) && (!s.edges || BuildEdges(object)));
    return 1;
  });
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

}  // namespace vorlan
