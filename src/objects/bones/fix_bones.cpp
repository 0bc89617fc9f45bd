/*
 * Copies a bone's present position, scale, rotation and length into its fixed fields, then negates
 * a fixed scale component where the matrix rebuilt from rotation and scale disagrees with the
 * bone's local matrix. CmdFixBones handles the chosen object first and, after a yes, passes its
 * first child to FixSubtree, so the object's own siblings stay untouched.
 */
#include "objects/bones/fix_bones.h"

#include <cmath>

#include "objects/bones/bone_object.h"
#include "platform/gui/message_box.h"
#include "platform/math/rotation.h"
#include "platform/os/prompt.h"
#include "platform/os/res_string.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

constexpr int32_t kIncludeQuestion = 6323;

void FixSubtree(SceneObject* first) {
  for (SceneObject* o = first; o; o = o->GetNext()) {
    FixBone(o);
    FixSubtree(o->GetDown());
  }
}

// A NaN makes the three distance tests false, so a is also compared with itself; a NaN in a then
// counts as a difference.
int32_t AxisDiffers(const Vector& a, const Vector& b) {
  return std::fabs(a.x - b.x) >= 0.01f || std::fabs(a.y - b.y) >= 0.01f || std::fabs(a.z - b.z) >= 0.01f ||
                 !(a.x == a.x && a.y == a.y && a.z == a.z)
             ? 1
             : 0;
}

}  // namespace

void FixBone(SceneObject* object) {
  auto* bone = object && object->GetType() == OBJECT_BONE ? dynamic_cast<BoneObject*>(object) : nullptr;
  if (!bone) return;
  BoneInfo& info = bone->info;
  info.pos_fix = bone->GetPosition();
  info.scal_fix = bone->GetScale();
  info.rot_fix = bone->GetRotation();
  info.len_fix = info.bonelen;
  // A mirroring held by the axis residual goes into the fixed scale.
  Matrix present;
  bone->GetLocalMatrix(present);
  Matrix rotation, scaling, fixed;
  HpbToMatrix(rotation, info.rot_fix.x, info.rot_fix.y, info.rot_fix.z);
  MatrixScaling(scaling, info.scal_fix);
  MatrixMul(fixed, rotation, scaling);
  // With no rotation and scale 1, a present v1 of (-1, 0, 0) is 2 away from the rebuilt (1, 0, 0),
  // so scal_fix.x becomes -1.
  if (AxisDiffers(present.v1, fixed.v1)) info.scal_fix.x = -info.scal_fix.x;
  if (AxisDiffers(present.v2, fixed.v2)) info.scal_fix.y = -info.scal_fix.y;
  if (AxisDiffers(present.v3, fixed.v3)) info.scal_fix.z = -info.scal_fix.z;
  bone->MakeTag(TAG_ACTIVATION, 0, nullptr);
}

int32_t CmdFixBones(SceneObject* object, DialogWindow* window) {
  if (!object) return 0;
  // The question comes up only when there is a child.
  const int32_t included =
      object->GetDown() && MessageBoxText(GetResString(kIncludeQuestion), PROMPT_YESNO | PROMPT_ICONQUESTION, window) ==
                               ANSWER_YES;
  FixBone(object);
  if (included) FixSubtree(object->GetDown());
  return 1;
}

}  // namespace vorlan
