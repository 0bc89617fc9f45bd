#pragma once
// The bones and deformers that act on an object, gathered along the hierarchy by
// the views and the renderer. Callers note both counts, collect under an object,
// handle the object's subtree and restore the counts, so the list works as a stack.
#include <cstdint>

#include "platform/math/matrix.h"

namespace vorlan {

class DeformerList;
class SceneObject;

// At most this many deformers and as many bones are held; more are dropped.
inline constexpr int32_t kMaxDeformers = 128;

// The bone deformation: deforms the points in place by the gathered bones, given
// the object's global matrix and its inverse. The bone type installs it; without
// it the bone step is skipped.
using BoneDeformHook = void (*)(DeformerList* list, Vector* points, int32_t count, const Matrix& global,
                                const Matrix& inverse);
// Answers the hook installed before.
BoneDeformHook SetBoneDeformHook(BoneDeformHook hook);

class DeformerList {
 public:
  DeformerList() = default;
  ~DeformerList();
  DeformerList(const DeformerList&) = delete;
  DeformerList& operator=(const DeformerList&) = delete;

  // Keeps the break object and allocates both arrays; 0 (both freed) when memory runs out.
  int32_t Init(SceneObject* breakObject);
  void Free();

  // Append while the count is below kMaxDeformers.
  void AddDeformer(SceneObject* object);
  void AddBone(SceneObject* object);
  int32_t GetDeformerCount() const { return deformerCount_; }
  int32_t GetBoneCount() const { return boneCount_; }
  void SetDeformerCount(int32_t count);
  void SetBoneCount(int32_t count);
  SceneObject* GetDeformer(int32_t index) const;
  // Null outside 0 ... bone count - 1.
  SceneObject* GetBone(int32_t index) const;
  SceneObject* GetBreakObject() const { return breakObject_; }
  int32_t HasAny() const { return deformerCount_ > 0 || boneCount_ > 0 ? 1 : 0; }

  // Active bones (with an activation tag) among the children, and below such bones.
  void CollectBones(SceneObject* object);
  // Active children that work through the hierarchy and are not bones, and below them.
  void CollectDeformers(SceneObject* object);

  // Bones first, in place; then every deformer sees the same bone-deformed points
  // and their displacements add up. Without scratch memory the points stay as they are.
  void DeformPoints(Vector* points, int32_t count, SceneObject* object);

 private:
  SceneObject** deformers_ = nullptr;
  SceneObject** bones_ = nullptr;
  SceneObject* breakObject_ = nullptr;
  int32_t deformerCount_ = 0;
  int32_t boneCount_ = 0;
};

}  // namespace vorlan
