/*
 * Turns an edit delta into a matrix and applies it to the active object's local matrix. Start
 * freezes the unscaled frame, axis lengths and angles for one button phase; Apply rebuilds the
 * object from them with the phase's whole delta, so repeated calls do not compound. Start must
 * therefore run before Apply.
 */
#include "editor/tools/object_tool_action.h"

#include "geometry/object_transform.h"
#include "platform/math/rotation.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

Matrix EditDeltaMatrix(int32_t action, const Vector& d) {
  Matrix m;
  switch (action) {
    case EDIT_MOVE: return MatrixTranslation(m, d);
    case EDIT_SCALE: return MatrixScaling(m, Vector(1.0f + d.x, 1.0f + d.y, 1.0f + d.z));
    case EDIT_ROTATE: return AnglesToMatrix(d);
  }
  return m;
}

Matrix FrameChangeMatrix(int32_t action, const Vector& d, int32_t hpb, int32_t ownAxes, const Matrix& inverse,
                         const Matrix& frame) {
  Matrix m;
  if (action == EDIT_ROTATE && hpb) return HpbToMatrix(m, d.x, d.y, d.z);
  m = EditDeltaMatrix(action, d);
  if (!ownAxes) {
    // Read the product from right to left: frame coordinates go to world axes, are changed there,
    // and come back through the inverse.
    MatrixMul(m, inverse, m);
    MatrixMul(m, m, frame);
  }
  return m;
}

Matrix ChangedFrame(int32_t action, const Vector& d, int32_t ownAxes, const Matrix& start, const Vector& startScale,
                    const Matrix& back, const Matrix& axes) {
  const Matrix m = EditDeltaMatrix(action, d);
  Matrix n;
  if (ownAxes) {
    MatrixMul(n, start, m);
    // Lengths return after the change, because rotating axes of unequal length would skew them.
    // The world branch ignores startScale, so axes must carry its own lengths.
    ScaleMatrixAxes(n, startScale);
  } else {
    MatrixMul(n, back, m);
    MatrixMul(n, n, axes);
  }
  return n;
}

Vector AxisLengths(const Matrix& m) {
  return Vector(Vector::Length(m.v1), Vector::Length(m.v2), Vector::Length(m.v3));
}

Matrix& ScaleMatrixAxes(Matrix& m, const Vector& s) {
  m.v1.Scale(s.x);
  m.v2.Scale(s.y);
  m.v3.Scale(s.z);
  return m;
}

Vector& ObjectToolAction::ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) {
  return ComputeStandardDelta(out, action, dx, dy, right, &world_to_object);
}

int32_t ObjectToolAction::Begin(int32_t, int32_t) {
  return RecordUndo(UNDO_OBJECT_DATA, object);
}

int32_t ObjectToolAction::Start(int32_t, int32_t) {
  // Clearing the totals makes a new phase count from the object as it stands now, without applying
  // the previous phase's delta twice.
  current = last = accumulated = Vector();
  Matrix local, global;
  object->GetLocalMatrix(local);
  MatrixMul(global, parent_matrix, local);
  MatrixInvert(world_to_object, NormalizeAxes(global));
  start_rotation = object->GetRotation();
  start_scale = AxisLengths(local);
  start_local = NormalizeAxes(local);
  return 1;
}

int32_t ObjectToolAction::Apply(const Vector& d, int32_t) {
  if (action == EDIT_ROTATE && hpb) {
    object->SetRotation(start_rotation.x + d.x, start_rotation.y + d.y, start_rotation.z + d.z);
    return 1;
  }
  const Matrix m = EditDeltaMatrix(action, d);
  Matrix n;
  if (object_system) {
    MatrixMul(n, start_local, m);
  } else {
    // The change in world axes about the object's world position.
    Vector position, negated;
    // Moving this point to the origin and back makes it the pivot. With the position at x = 5 and
    // a factor of 2, a point at 7 goes to 2, 4 and then 9, while 5 stays 5.
    MatrixMulVector(position, parent_matrix, start_local.offset);
    Matrix to, from;
    MatrixTranslation(to, position);
    MatrixTranslation(from, Vector::Negated(negated, position));
    MatrixMul(n, parent_inverse, to);
    MatrixMul(n, n, m);
    MatrixMul(n, n, from);
    MatrixMul(n, n, parent_matrix);
    MatrixMul(n, n, start_local);
  }
  object->SetMl(ScaleMatrixAxes(n, start_scale));
  return 1;
}

}  // namespace vorlan
