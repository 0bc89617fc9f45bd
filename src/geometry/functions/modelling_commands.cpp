/*
 * Runs four modelling commands on the document's active object and its tree. Each one waits for
 * its dialog to agree, then works under a busy cursor with the values in its settings record.
 * Deform and Wrap share one path, which adds the group's box; Subdivide and Crumple check for
 * usable geometry themselves. A cancelled dialog or a missing active object gives 0.
 */
#include "geometry/functions/modelling_commands.h"

#include "geometry/functions/crumple.h"
#include "geometry/functions/deform.h"
#include "geometry/functions/group_box.h"
#include "geometry/functions/modelling_dialogs.h"
#include "geometry/functions/modelling_settings.h"
#include "geometry/functions/object_walk.h"
#include "geometry/functions/subdivide.h"
#include "geometry/functions/wrap.h"
#include "geometry/mesh/mesh_view.h"
#include "platform/math/matrix.h"
#include "platform/os/mouse_cursor.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

// The active object once the dialog agreed; null otherwise.
using DialogOpener = int32_t (*)(Document*, DialogWindow*);
SceneObject* Confirmed(Document* document, DialogWindow* parent, DialogOpener open) {
  SceneObject* active = document ? document->GetActiveObject() : nullptr;
  // The order of the && keeps the dialog from opening when there is no active object.
  return active && open(document, parent) ? active : nullptr;
}

// Deform and Wrap: the dialog, then the group's box with unit axes and the
// inverse of the box for the work; 0 without points.
using GroupWork = void (*)(SceneObject* active, const Matrix& unitBox, const Matrix& boxInverse);
int32_t RunOnGroup(Document* document, DialogWindow* parent, DialogOpener open, GroupWork work) {
  SceneObject* active = Confirmed(document, parent, open);
  Matrix box, unitBox, boxInverse;
  // The box is measured only after the dialog agreed; a group without points leaves here, before
  // the cursor turns busy.
  if (!active || !GetGroupBox(active, &box, &unitBox)) return 0;
  MatrixInvert(boxInverse, box);
  SetMouseCursor(MOUSE_BUSY);
  work(active, unitBox, boxInverse);
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

}  // namespace

int32_t CmdSubdivide(Document* document, DialogWindow* parent) {
  SceneObject* active = Confirmed(document, parent, &RunSubdivideDialog);
  if (!active) return 0;
  SetMouseCursor(MOUSE_BUSY);
  const int32_t steps = subdivideSettings.subdivisions;
  int32_t changed = 0;
  WalkObjects(active, [steps, &changed](SceneObject* object) {
    if (!IsPolygonMesh(object)) return 1;
    const MeshView mesh = ViewMesh(object);
    // Taken before the first step: a mesh without points or faces still goes through SubdivideOnce
    // but doesn't count as a change.
    const bool splits = mesh.pointCount > 0 && mesh.triangleCount + mesh.quadrangleCount > 0;
    for (int32_t i = 0; i < steps; ++i) {
      // A failed step ends the whole walk, but changed keeps what it has: failing on the second of
      // three steps of a splitting mesh still returns 1.
      if (!SubdivideOnce(object)) return 0;
      changed |= splits ? 1 : 0;
    }
    return 1;
  });
  SetMouseCursor(MOUSE_ARROW);
  return changed;
}

int32_t CmdCrumple(Document* document, DialogWindow* parent) {
  SceneObject* active = Confirmed(document, parent, &RunCrumpleDialog);
  if (!active) return 0;
  // Without a point in the tree nothing moves: no undo step for it.
  const bool anyPoints = !WalkObjects(active, [](SceneObject* object) { return object->GetPointCount() > 0 ? 0 : 1; });
  // The walk above stops with 0 at the first object that has points, hence its negation.
  if (!anyPoints) return 0;
  SetMouseCursor(MOUSE_BUSY);
  Matrix global;
  CrumpleObject(active, active->GetGlobalMatrix(global), crumpleSettings);
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

int32_t CmdDeform(Document* document, DialogWindow* parent) {
  return RunOnGroup(document, parent, &RunDeformDialog, [](SceneObject* active, const Matrix& unitBox, const Matrix& boxInverse) {
    DeformObject(active, unitBox, boxInverse, deformSettings);
  });
}

int32_t CmdWrap(Document* document, DialogWindow* parent) {
  return RunOnGroup(document, parent, &RunWrapDialog, [](SceneObject* active, const Matrix& unitBox, const Matrix& boxInverse) {
    // WrapObject takes the two matrices in the opposite order to DeformObject.
    WrapObject(active, boxInverse, unitBox, wrapSettings);
  });
}

}  // namespace vorlan
