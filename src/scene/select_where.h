#pragma once
// Rectangle and predicate selections of many elements at once.
#include <cstdint>

#include "platform/os/memory.h"
#include "scene/index_selection.h"

namespace vorlan {

// Selects the indices below count that pick accepts, all at once: added one
// by one to a selection with runs behind them, each would move those runs.
// Without memory for the list they are added one by one. Answers how many
// were picked.
template <class Pick>
int32_t SelectWhere(IndexSelection& selection, int32_t count, int32_t memoryTag, Pick pick) {
  auto* picked = static_cast<int32_t*>(MemAllocArray(count > 0 ? count : 1, sizeof(int32_t), memoryTag));
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (!pick(i)) continue;
    if (picked) {
      picked[n] = i;
    } else {
      selection.Select(i);
    }
    ++n;
  }
  if (picked) {
    selection.SelectMany(picked, n);
    MemFreePtr(&picked);
  }
  return n;
}

}  // namespace vorlan
