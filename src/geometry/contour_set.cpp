/*
 * Releases a chain of contour blocks front to back, each block's point lists before the block.
 */
#include "geometry/contour_set.h"

#include "platform/os/memory.h"

namespace vorlan {

void FreeContourSet(ContourSet** first) {
  if (!first) return;
  ContourSet* block = *first;
  while (block) {
    ContourSet* next = block->next;
    // Clamped so that a larger count can't run past the entries.
    const int32_t count = block->count < ContourSet::kMaxEntries ? block->count : ContourSet::kMaxEntries;
    for (int32_t i = 0; i < count; ++i) FreeIntermediatePoints(&block->entries[i]);
    MemFreePtr(&block);
    block = next;
  }
  *first = nullptr;
}

}  // namespace vorlan
