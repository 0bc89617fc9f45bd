/*
 * Rebuilds an object's points and texture matrices from an unchanged copy so that they appear
 * moved by a world transform, although only the object's position may change. Whatever the
 * position cannot express, such as scaling or turning, goes into the points through the matrix a.
 * The object is placed before its children, since each child's new frame is computed from its
 * parent's.
 */
#include "geometry/object_transform.h"

#include <cmath>

#include "scene/scene_object.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {

namespace {

Vector UnitOr(const Vector& axis, const Vector& fallback) {
  const float length = Vector::Length(axis);
  // The negated comparison also catches a NaN length, for which any comparison is false; the
  // second test catches an infinite one.
  if (!(length > 0.0f) || !std::isfinite(length)) return fallback;
  return Vector(axis.x / length, axis.y / length, axis.z / length);
}

Matrix ParentGlobal(const SceneObject* object) {
  Matrix m;
  if (const SceneObject* parent = object->GetUp()) parent->GetGlobalMatrix(m);
  return m;
}

}  // namespace

Matrix NormalizeAxes(const Matrix& m) {
  return Matrix(m.offset, UnitOr(m.v1, Vector(1.0f, 0.0f, 0.0f)), UnitOr(m.v2, Vector(0.0f, 1.0f, 0.0f)),
                UnitOr(m.v3, Vector(0.0f, 0.0f, 1.0f)));
}

Matrix AnglesToMatrix(const Vector& angles) {
  Matrix r, step;
  if (angles.x != 0.0f) MatrixRotX(r, angles.x);
  // Each later rotation is multiplied on the left, so it acts after those already in r.
  if (angles.y != 0.0f) MatrixMul(r, MatrixRotY(step, angles.y), r);
  if (angles.z != 0.0f) MatrixMul(r, MatrixRotZ(step, angles.z), r);
  return r;
}

void TransformTextureTags(SceneObject* object, const SceneObject* copy, const Matrix& a) {
  for (int32_t i = 0;; ++i) {
    auto* tag = static_cast<TextureTagData*>(object->GetTextureTagData(i));
    auto* copyTag = static_cast<const TextureTagData*>(copy->GetTextureTagData(i));
    if (!tag || !copyTag) break;
    Matrix m;
    copyTag->GetMatrix(m);
    tag->SetMatrix(MatrixMul(m, a, m));
  }
}

void TransformObjectPoints(SceneObject* object, SceneObject* copy, const Matrix& t, int32_t recurse,
                           int32_t mode, const Matrix& copyParentGlobal) {
  if (!object || !copy) return;
  Matrix w0, local;
  MatrixMul(w0, copyParentGlobal, copy->GetLocalMatrix(local));

  // The origin follows the transform; rotation and scale stay.
  Matrix parentInverse;
  MatrixInvert(parentInverse, ParentGlobal(object));
  Vector moved, position;
  MatrixMulVector(moved, t, w0.offset);
  MatrixMulVector(position, parentInverse, moved);
  object->SetPosition(position.x, position.y, position.z);

  // Copy points to the object's new frame: A = inverse(G') T W0.
  Matrix global, a;
  // This has to follow SetPosition, because the global matrix must contain the new origin. Example
  // without rotation or parent: an origin at x 10 scaled by 2 about the world origin moves to 20,
  // and a point stored at 1 becomes 2, as 20 + 2 equals 2 * (10 + 1).
  object->GetGlobalMatrix(global);
  MatrixInvert(a, global);
  MatrixMul(a, a, t);
  MatrixMul(a, a, w0);
  object->CallApplyTransform(copy, a, 0, 0, mode);

  TransformTextureTags(object, copy, a);

  if (!recurse) return;
  SceneObject* copyChild = copy->GetDown();
  for (SceneObject* child = object->GetDown(); child && copyChild;
       child = child->GetNext(), copyChild = copyChild->GetNext()) {
    // w0 is the copy's global matrix from before the move, so t is applied once to each child and
    // not on top of the parent's move.
    TransformObjectPoints(child, copyChild, t, 1, mode, w0);
  }
}

}  // namespace vorlan
