#include "render/context/coverage_table.h"

namespace vorlan {

// The coverage values themselves come with the motion-blur streaks; until then
// a table knows its buffer and its picture.
int32_t CoverageTable::Build(MemoryPool*, uint8_t* accumulation, int32_t w, int32_t h, float, int32_t fields) {
  buffer = accumulation;
  width = w;
  height = h;
  fieldFilter = fields - 1;
  return 1;
}

void CoverageTable::CopyFrom(const CoverageTable& other) { *this = other; }

}  // namespace vorlan
