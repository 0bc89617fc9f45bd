#pragma once
// How an object type wants the scene passes to treat it; zero before GetInfo fills it.
#include <cstdint>

namespace vorlan {

struct ObjectInfo {
  // 1 for generators that build from their child splines and deformers that
  // change their parent's points.
  int32_t worksThroughHierarchy = 0;
  // 1 for the particle forces that emitters apply each frame.
  int32_t particleModifier = 0;
  // Version of the type's parameter record, written as the level of its data chunk.
  int32_t dataVersion = 0;
};

}  // namespace vorlan
