#include "scene/inverse_kinematics.h"

#include "platform/math/rotation.h"
#include "scene/tags/kinematic_tag_data.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

// Closer than this (squared) the joints above the first one leave the rest to it.
constexpr float kCloseEnough = 0.5f;

Vector GlobalPosition(const SceneObject* object) {
  Matrix m;
  return object->GetGlobalMatrix(m).offset;
}

void LimitAngle(float& angle, int32_t limited, float minimum, float maximum) {
  if (!limited) return;
  // The minimum wins over a maximum below it.
  if (angle > maximum) angle = maximum;
  if (angle < minimum) angle = minimum;
}

// The rotation about the normal of u and n that takes u to n; 0 when they are
// parallel (or either is zero).
int32_t RotationBetween(const Vector& u, const Vector& n, Matrix& out) {
  Vector cross;
  Vector axis;
  Vector::Normalized(axis, VectorCross(cross, u, n));
  if (!Vector::AnyDiffers(axis, 0.0f)) return 0;
  Vector side;
  const Matrix from(Vector(), VectorCross(side, axis, u), axis, u);
  const Matrix to(Vector(), VectorCross(side, axis, n), axis, n);
  Matrix inverse;
  MatrixMul(out, to, MatrixInvert(inverse, from));
  return 1;
}

// Where the link from the joint should point: toward the moved end, less what
// the joint's damping refuses; 0 when the joint does not turn at all.
int32_t WantedDirection(SceneObject* joint, const Vector& u, const Vector& moved, Vector& n) {
  Vector::Normalized(n, moved);
  const KinematicTagData* data = static_cast<const KinematicTagData*>(joint->GetTagData(TAG_KINEMATIC, 0));
  const float weight = data ? 1.0f - data->damping : 1.0f;
  if (!(weight > 0.0f)) return 0;
  Vector kept;
  Vector taken;
  Vector blend;
  Vector::Normalized(n, VectorAdd(blend, VectorMulReal(kept, u, 1.0f - weight), VectorMulReal(taken, n, weight)));
  return 1;
}

}  // namespace

void SetGlobalRotation(SceneObject* object, const Matrix& g) {
  if (!object) return;
  Matrix local = g;
  if (SceneObject* parent = object->GetUp()) {
    Matrix parentGlobal;
    Matrix inverse;
    MatrixMul(local, MatrixInvert(inverse, parent->GetGlobalMatrix(parentGlobal)), g);
  }
  Vector angles;
  MatrixToHpb(angles, local);
  HpbNearest(angles, object->GetRotation(), angles);
  if (const auto* data = static_cast<const KinematicTagData*>(object->GetTagData(TAG_KINEMATIC, 0))) {
    LimitAngle(angles.x, data->limit_h, data->minimum.x, data->maximum.x);
    LimitAngle(angles.y, data->limit_p, data->minimum.y, data->maximum.y);
    LimitAngle(angles.z, data->limit_b, data->minimum.z, data->maximum.z);
  }
  object->SetRotation(angles.x, angles.y, angles.z);
}

void SolveInverseKinematics(SceneObject* object, float dx, float dy, float dz) {
  if (!object) return;
  SceneObject* end = object->GetDown() ? object->GetDown() : object;
  Vector target;
  VectorAdd(target, GlobalPosition(end), Vector(dx, dy, dz));

  SceneObject* link = end;
  for (SceneObject* joint = end->GetUp(); joint; link = joint, joint = joint->GetUp()) {
    if (joint->GetTag(TAG_ANCHOR)) return;
    Vector e;
    VectorSub(e, target, GlobalPosition(end));
    if (VectorDot(e, e) < kCloseEnough && link != end) return;

    const Vector linkPosition = GlobalPosition(link);
    Matrix jointGlobal;
    joint->GetGlobalMatrix(jointGlobal);
    Vector arm;
    VectorSub(arm, linkPosition, jointGlobal.offset);
    Vector u;
    Vector::Normalized(u, arm);
    Vector moved;
    Vector n;
    Matrix turn;
    if (!WantedDirection(joint, u, VectorAdd(moved, arm, e), n) || !RotationBetween(u, n, turn)) continue;

    Matrix linkGlobal;
    link->GetGlobalMatrix(linkGlobal);
    Matrix turned;
    SetGlobalRotation(joint, MatrixMul(turned, turn, jointGlobal));
    // Links above the end only move with their joint; they keep their orientation.
    if (link != end) SetGlobalRotation(link, linkGlobal);
  }
}

}  // namespace vorlan
