/*
 * Holds two bounded arrays of borrowed object pointers, one for deformers and one for bones, and
 * applies them to points. Init must succeed before anything can be added; the collect methods then
 * fill the arrays from the hierarchy, parents before their children. DeformPoints runs the bone
 * hook on the points and then sums what each deformer would do on its own. Freeing the list
 * releases the arrays but not the objects in them.
 */
#include "scene/deformer_list.h"

#include <cstring>

#include "platform/os/hook.h"
#include "platform/os/memory.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr int32_t kArrayTag = 768347;
constexpr int32_t kCopyTag = 129862;
constexpr int32_t kSumTag = 129863;

Hook<BoneDeformHook> boneHook;

SceneObject** AllocSlots() {
  return static_cast<SceneObject**>(MemAllocArray(kMaxDeformers, int32_t(sizeof(SceneObject*)), kArrayTag));
}

int32_t IsActive(const SceneObject* object) {
  return object->GetTag(TAG_ACTIVATION) ? 1 : 0;
}

}  // namespace

BoneDeformHook SetBoneDeformHook(BoneDeformHook hook) { return boneHook.Set(hook); }

DeformerList::~DeformerList() {
  Free();
}

int32_t DeformerList::Init(SceneObject* breakObject) {
  Free();
  breakObject_ = breakObject;
  deformers_ = AllocSlots();
  bones_ = AllocSlots();
  // Either allocation may have failed, so Free releases whichever one succeeded and leaves the
  // list empty.
  if (!deformers_ || !bones_) {
    Free();
    return 0;
  }
  return 1;
}

void DeformerList::Free() {
  MemFreePtr(&deformers_);
  MemFreePtr(&bones_);
  deformerCount_ = 0;
  boneCount_ = 0;
}

void DeformerList::AddDeformer(SceneObject* object) {
  if (deformers_ && deformerCount_ < kMaxDeformers) deformers_[deformerCount_++] = object;
}

void DeformerList::AddBone(SceneObject* object) {
  if (bones_ && boneCount_ < kMaxDeformers) bones_[boneCount_++] = object;
}

void DeformerList::SetDeformerCount(int32_t count) {
  // Can only shrink the list or keep it: a larger count would expose slots that were not filled.
  if (count >= 0 && count <= deformerCount_) deformerCount_ = count;
}

void DeformerList::SetBoneCount(int32_t count) {
  if (count >= 0 && count <= boneCount_) boneCount_ = count;
}

SceneObject* DeformerList::GetDeformer(int32_t index) const {
  return index >= 0 && index < deformerCount_ ? deformers_[index] : nullptr;
}

SceneObject* DeformerList::GetBone(int32_t index) const {
  return index >= 0 && index < boneCount_ ? bones_[index] : nullptr;
}

void DeformerList::CollectBones(SceneObject* object) {
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    // A skipped child ends its branch, so an active bone below an inactive one is not gathered.
    if (child->GetType() != OBJECT_BONE || !IsActive(child)) continue;
    AddBone(child);
    CollectBones(child);
  }
}

void DeformerList::CollectDeformers(SceneObject* object) {
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    ObjectInfo info;
    child->GetInfo(&info);
    if (!info.worksThroughHierarchy || child->GetType() == OBJECT_BONE || !IsActive(child)) continue;
    AddDeformer(child);
    CollectDeformers(child);
  }
}

void DeformerList::DeformPoints(Vector* points, int32_t count, SceneObject* object) {
  if (!points || count <= 0 || !object) return;
  Vector* copy = static_cast<Vector*>(MemAllocArray(count, int32_t(sizeof(Vector)), kCopyTag));
  // Nothing here clears sum before the first Add, so it relies on the array arriving zeroed.
  Vector* sum = static_cast<Vector*>(MemAllocArray(count, int32_t(sizeof(Vector)), kSumTag));
  if (!copy || !sum) {
    MemFreePtr(&copy);
    MemFreePtr(&sum);
    return;
  }
  Matrix global, inverse;
  object->GetGlobalMatrix(global);
  MatrixInvert(inverse, global);
  if (boneCount_ > 0) boneHook.Call(this, points, count, global, inverse);
  // Each deformer sees the same input; the displacements add up instead of chaining.
  for (int32_t d = 0; d < deformerCount_; ++d) {
    // The copy is refreshed for each deformer and points stays unchanged until the loop ends. With
    // x = 5 and two shifts of 1, each copy gives 6, sum reaches 2 and the result is 7.
    std::memcpy(copy, points, size_t(count) * sizeof(Vector));
    deformers_[d]->DeformPoints(copy, count, object, breakObject_);
    for (int32_t j = 0; j < count; ++j) {
      Vector moved;
      VectorSub(moved, copy[j], points[j]);
      sum[j].Add(moved);
    }
  }
  for (int32_t j = 0; j < count; ++j) points[j].Add(sum[j]);
  MemFreePtr(&copy);
  MemFreePtr(&sum);
}

}  // namespace vorlan
