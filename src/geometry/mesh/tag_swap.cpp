/*
 * Replaces tags of an object as one step. MakeTag and FollowPoints prepare new tags beside the old
 * ones, and Commit puts them in place and deletes the old. Without a Commit, the destructor
 * deletes the prepared tags and the object keeps what it had.
 */
#include "geometry/mesh/tag_swap.h"

#include "platform/os/memory.h"
#include "scene/element_factories.h"
#include "scene/tags/real_array_tag.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

constexpr int32_t kFollowerListMemoryTag = 452460;

// What Make answers for an empty array: something to compare with null.
alignas(16) char emptyArray[16];

}  // namespace

TagSwap::~TagSwap() {
  for (int32_t i = 0; i < madeCount_; ++i) {
    // Commit sets fresh to null once the object has the tag, so only tags that were never handed
    // over are deleted here.
    if (made_[i].fresh) made_[i].fresh->Delete(1);
  }
  for (int32_t i = 0; i < followerCount_; ++i) {
    if (followers_[i].fresh) followers_[i].fresh->Delete(1);
  }
  MemFreePtr(&followers_);
}

void* TagSwap::MakeTag(int32_t type, int32_t count, int32_t elementSize) {
  if (madeCount_ == kMaxMade || count < 0) return nullptr;
  Tag* tag = AllocTag(type, count);
  if (!tag) return nullptr;
  Pair& pair = made_[madeCount_++];
  // The pair is recorded before the checks below, so that a tag refused for its element size is
  // still deleted by the destructor.
  pair.fresh = tag;
  pair.old = object_->GetTag(type);
  if (tag->GetElementSize() != elementSize) return nullptr;
  if (count == 0) return emptyArray;
  return tag->GetData();
}

bool TagSwap::IsReplaced(const Tag* tag) const {
  for (int32_t i = 0; i < madeCount_; ++i) {
    if (made_[i].old == tag) return true;
  }
  return false;
}

int32_t TagSwap::FollowPoints(int32_t newCount, int32_t oldCount, const int32_t* table) {
  int32_t count = 0;
  for (Tag* tag = object_->GetFirstTag(); tag; tag = tag->GetNext()) {
    // Replacement tags must be made before this call: a follower that already has one is skipped
    // here and would otherwise be cloned and resized too.
    if (dynamic_cast<PointFollowingTag*>(tag) && !IsReplaced(tag)) ++count;
  }
  if (count == 0) return 1;
  followers_ = static_cast<Pair*>(MemAllocArray(count, int32_t(sizeof(Pair)), kFollowerListMemoryTag));
  if (!followers_) return 0;
  for (Tag* tag = object_->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (!dynamic_cast<PointFollowingTag*>(tag) || IsReplaced(tag)) continue;
    // Counting the pair before cloning lets the destructor find a clone whose resize failed; a
    // failed clone leaves null, which it skips.
    Pair& pair = followers_[followerCount_++];
    pair.old = tag;
    pair.fresh = tag->Clone(nullptr, 1);
    if (!pair.fresh || !pair.fresh->FollowResize(newCount, oldCount, table)) return 0;
  }
  return 1;
}

void TagSwap::Commit() {
  for (int32_t i = 0; i < followerCount_; ++i) {
    Pair& pair = followers_[i];
    // Inserting behind the old tag before deleting it keeps the follower's place in the tag order.
    pair.fresh->InsertAfter(pair.old);
    pair.old->Delete(1);
    pair.fresh = nullptr;
  }
  for (int32_t i = 0; i < madeCount_; ++i) {
    if (made_[i].old) {
      // Flags and stamp have to be copied while the old tag still exists. Its deletion also ends
      // the use of array pointers taken from it.
      made_[i].fresh->SetFlags(made_[i].old->GetFlags());
      made_[i].fresh->SetStamp(made_[i].old->GetStamp());
      made_[i].old->Delete(1);
    }
  }
  // Inserting each first in reverse keeps the order they were made in.
  for (int32_t i = madeCount_ - 1; i >= 0; --i) {
    object_->InsertTag(made_[i].fresh, nullptr);
    made_[i].fresh = nullptr;
  }
}

}  // namespace vorlan
