/*
 * Keeps object addresses in one fixed array, newest first, with null marking an empty slot.
 */
#include "editor/view/pick_history.h"

#include <algorithm>

namespace vorlan {

const SceneObject* PickHistory::entries_[PickHistory::kEntries] = {};

void PickHistory::Clear() { std::fill(entries_, entries_ + kEntries, nullptr); }

void PickHistory::Reset(const SceneObject* object) {
  Clear();
  entries_[0] = object;
}

void PickHistory::Push(const SceneObject* object) {
  // Copying from the back keeps the overlapping ranges intact; the last slot's entry is
  // overwritten.
  std::copy_backward(entries_, entries_ + kEntries - 1, entries_ + kEntries);
  entries_[0] = object;
}

int32_t PickHistory::Contains(const SceneObject* object) {
  // Empty slots would otherwise match null.
  if (!object) return 0;
  return std::find(entries_, entries_ + kEntries, object) != entries_ + kEntries ? 1 : 0;
}

}  // namespace vorlan
