#pragma once
// The outlines of a generator's cross-section: a chain of blocks, each a count
// and up to 1000 intermediate-point lists. Blocks are MemAlloc'ed with
// sizeof(ContourSet) (zeroed) and released with FreeContourSet.
#include <cstdint>

#include "geometry/spline/intermediate_points.h"

namespace vorlan {

struct ContourSet {
  static constexpr int32_t kMaxEntries = 1000;

  int32_t count;
  ContourSet* next;
  IntermediatePointList entries[kMaxEntries];
};

using ContourGroup = ContourSet;
using ContourEntry = IntermediatePointList;

// Frees every entry's arrays and every block of the chain and clears the
// pointer; nothing for a null pointer.
void FreeContourSet(ContourSet** first);
inline void FreeContourGroups(ContourSet** first) {
  FreeContourSet(first);
}

}  // namespace vorlan
