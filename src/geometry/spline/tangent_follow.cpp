/*
 * Moves one tangent by a matrix and lets its partner follow. MoveSplineTangent sorts left and
 * right into dragged and other, so FollowTangent needs no notion of sides. That function measures
 * the dragged tangent before and after the move, then gives the partner the same turn and length
 * ratio.
 */
#include "geometry/spline/tangent_follow.h"

namespace vorlan {

void MoveSplineTangent(Vector left, Vector right, Vector* outLeft, Vector* outRight, const Matrix& m,
                       int32_t independent, int32_t which) {
  if (which != 1 && which != 2) return;
  const Vector& dragged = which == 1 ? left : right;
  const Vector& other = which == 1 ? right : left;
  Vector* outDragged = which == 1 ? outLeft : outRight;
  Vector* outOther = which == 1 ? outRight : outLeft;
  if (independent) {
    Vector::MulMatrixTo(*outDragged, dragged, m);
    return;
  }
  FollowTangent(dragged, other, outDragged, outOther, m);
}

void FollowTangent(Vector dragged, Vector other, Vector* outDragged, Vector* outOther,
                   const Matrix& m) {
  const float oldLength = Vector::Length(dragged);
  Vector oldDir, newDir, moved, axis, cross;
  Vector::Divided(oldDir, dragged, oldLength);
  Vector::MulMatrixTo(moved, dragged, m);
  *outDragged = moved;
  const float newLength = Vector::Length(moved);
  Vector::Divided(newDir, moved, newLength);
  Vector::Normalized(axis, VectorCross(cross, oldDir, newDir));
  const float ratio = oldLength != 0.0f ? newLength / oldLength : 1.0f;

  // A zero axis means there is no turn to copy: the directions are parallel, or one of them is
  // zero.
  if (!Vector::AnyDiffers(axis, 0.0f)) {
    if (oldLength != 0.0f) {
      VectorMulReal(*outOther, other, ratio);
    } else {
      Vector::Negated(*outOther, moved);
    }
    return;
  }
  const float otherLength = Vector::Length(other);
  // Without a direction nothing can turn; outOther is left unwritten and keeps what the caller put
  // there.
  if (!(otherLength > 0.0f)) return;

  // The rotation about axis that turns oldDir into newDir: coordinates in the
  // frame (oldDir, axis, oldDir x axis) taken over into the same frame on newDir.
  Vector oldThird, newThird, unit;
  // For example, oldDir (1,0,0) and newDir (0,1,0) give axis (0,0,1), oldThird (0,-1,0) and
  // newThird (1,0,0), so a partner along (0,-1,0) has c = 1 and turns to (1,0,0).
  VectorCross(oldThird, oldDir, axis);
  VectorCross(newThird, newDir, axis);
  Vector::Divided(unit, other, otherLength);
  const float a = VectorDot(unit, oldDir), b = VectorDot(unit, axis), c = VectorDot(unit, oldThird);
  Vector turned(a * newDir.x + b * axis.x + c * newThird.x, a * newDir.y + b * axis.y + c * newThird.y,
                a * newDir.z + b * axis.z + c * newThird.z);
  VectorMulReal(*outOther, turned, otherLength * ratio);
}

}  // namespace vorlan
