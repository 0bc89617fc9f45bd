/*
 * Computes new local matrices for the active object and stores them. Each command first runs its
 * dialog, which leaves the choices in a run-wide settings record, and then reads that record; a 0
 * from the dialog ends the command before anything changes. MirroredMatrix and ResetAxes do pure
 * matrix work, while ResetObjectSystem also moves points and walks down the children.
 */
#include "geometry/functions/axis_system.h"

#include "geometry/functions/axis_system_dialogs.h"
#include "geometry/functions/modelling_settings.h"
#include "geometry/object_axis.h"
#include "platform/math/rotation.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

// The Object Axis tool's mode for a whole object: points, projections and children.
constexpr int32_t kWholeObjectMode = 5;

Vector* AxisOf(Matrix& m, int32_t n) {
  return n == 0 ? &m.v1 : n == 1 ? &m.v2 : &m.v3;
}

// The axes scaled to the given lengths; a zero axis stays zero.
void ScaleAxesTo(Matrix& m, const Vector& lengths) {
  const float wanted[3] = {lengths.x, lengths.y, lengths.z};
  for (int32_t n = 0; n < 3; ++n) {
    Vector unit;
    VectorMulReal(*AxisOf(m, n), Vector::Normalized(unit, *AxisOf(m, n)), wanted[n]);
  }
}

Vector AxisLengths(const Matrix& m) {
  return Vector(Vector::Length(m.v1), Vector::Length(m.v2), Vector::Length(m.v3));
}

// For an object at the first level this is the default Matrix, which stands for the world.
Matrix ParentGlobal(SceneObject* object) {
  Matrix parent;
  if (object->GetUp()) object->GetUp()->GetGlobalMatrix(parent);
  return parent;
}

}  // namespace

Matrix MirroredMatrix(const Matrix& local, const Matrix& parent, int32_t plane, int32_t system) {
  const Vector flips[] = {Vector(1, 1, -1), Vector(-1, 1, 1), Vector(1, -1, 1)};
  Matrix s;
  // A plane outside the enumeration is treated as MIRROR_XY, so the table is never read past its
  // end.
  MatrixScaling(s, flips[plane >= MIRROR_XY && plane <= MIRROR_XZ ? plane : MIRROR_XY]);
  Matrix r;
  if (system == MIRROR_OBJECT) {
    // Only the sign of the axis normal to the plane changes; the lengths stay.
    Matrix unit = local;
    ScaleAxesTo(unit, Vector(1, 1, 1));
    MatrixMul(r, unit, s);
    ScaleAxesTo(r, AxisLengths(local));
    return r;
  }
  // In the world: the parent's axes, reflected, then undone again.
  Matrix global, inverse;
  MatrixMul(global, parent, local);
  // With the global origin at zero the reflection can't move it, and w then puts the origin back
  // at local.offset. The object is mirrored in place.
  global.offset = Vector();
  MatrixInvert(inverse, parent);
  Matrix w = inverse;
  w.offset = local.offset;
  MatrixMul(r, s, global);
  return MatrixMul(r, w, r);
}

Matrix ResetAxes(const Matrix& m, const ResetSystemSettings& settings) {
  Matrix r = m;
  if (settings.axisNormals) ScaleAxesTo(r, Vector(1, 1, 1));
  if (settings.alignOrthogonally) {
    const Vector lengths = AxisLengths(r);
    // The order matters, as each product uses the axes already replaced. v3 keeps its direction,
    // v1 becomes perpendicular to the old v2 and v3, and v2 is rebuilt from v3 and the new v1. The
    // outcome is right-handed, so a reflected system loses its reflection.
    VectorCross(r.v1, r.v2, r.v3);
    VectorCross(r.v2, r.v3, r.v1);
    VectorCross(r.v3, r.v1, r.v2);
    // Unnormalised products would multiply the lengths into each other.
    if (!settings.axisNormals) ScaleAxesTo(r, lengths);
  }
  return r;
}

int32_t CmdMirror(Document* document, DialogWindow* parent) {
  SceneObject* active = document ? document->GetActiveObject() : nullptr;
  if (!active || !RunMirrorDialog(document, parent)) return 0;
  Matrix local;
  active->GetLocalMatrix(local);
  active->SetMl(MirroredMatrix(local, ParentGlobal(active), mirrorSettings.plane, mirrorSettings.system));
  return 1;
}

int32_t CmdTransfer(Document* document, DialogWindow* parent) {
  if (!document || !RunTransferDialog(document, parent)) return 0;
  SceneObject* active = document->GetActiveObject();
  SceneObject* target = document->FindObject(transferSettings.object);
  if (!active || !target) return 0;
  // The target's placement expressed where the active object lives.
  Matrix targetGlobal, inverse, r;
  target->GetGlobalMatrix(targetGlobal);
  MatrixInvert(inverse, ParentGlobal(active));
  // With the target at x = 100 in the world and an unrotated, unscaled parent at x = 10, the new
  // local x is 90.
  MatrixMul(r, inverse, targetGlobal);
  if (transferSettings.position) active->SetPosition(r.offset.x, r.offset.y, r.offset.z);
  if (transferSettings.scale) {
    // Lengths carry no sign, so a reflection of the target isn't transferred.
    const Vector s = AxisLengths(r);
    active->SetScale(s.x, s.y, s.z);
  }
  if (transferSettings.rotation) {
    Vector hpb;
    AxesToHpb(hpb, r.v1.x, r.v1.y, r.v1.z, r.v2.x, r.v2.y, r.v2.z, r.v3.x, r.v3.y, r.v3.z);
    active->SetRotation(hpb.x, hpb.y, hpb.z);
  }
  return 1;
}

int32_t CmdResetSystem(Document* document, DialogWindow* parent) {
  SceneObject* active = document ? document->GetActiveObject() : nullptr;
  if (!active || !RunResetSystemDialog(document, parent)) return 0;
  UndoBuffer* undo = document->GetUndoBuffer();
  // Must precede the reset: the entry's copy is both the undo state and the source of the old
  // matrix, points and children.
  if (!undo->AddUndo(UNDO_OBJECT_FULL_R, active)) return 0;
  UndoEntry* entry = undo->GetLastEntry();
  auto* before = entry ? static_cast<SceneObject*>(entry->copy) : nullptr;
  if (!before) return 0;
  ResetObjectSystem(active, before, resetSystemSettings);
  return 1;
}

void ResetObjectSystem(SceneObject* object, SceneObject* before, const ResetSystemSettings& settings) {
  if (!object || !before) return;
  Matrix m;
  object->GetLocalMatrix(m);
  m = ResetAxes(m, settings);
  // A protected object keeps its matrix, so its points must stay too.
  if (settings.offsets && !object->IsProtected()) {
    Matrix old, inverse, a;
    before->GetLocalMatrix(old);
    MatrixInvert(inverse, m);
    // The matrix a takes old local coordinates to new ones, so that m * a * p equals old * p. If
    // the x scale drops from 3 to 1, a point at x = 50 moves to 150 and stays put in the world.
    MoveObjectAxis(object, before, MatrixMul(a, inverse, old), kWholeObjectMode);
  }
  object->SetMl(m);
  if (!settings.resetSubObjects) return;
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    // Whole-object mode also moves the children, so a child is reset from its present state, after
    // its parent. Passing it as its own earlier state works because the old matrix is read before
    // SetMl replaces it.
    ResetObjectSystem(child, child, settings);
  }
}

}  // namespace vorlan
