#pragma once
// The time for which textures are bound and animated textures pick their frame.
#include <cstdint>

#include "scene/time.h"

namespace vorlan {

struct FrameTime {
  Time time;
  int32_t fps = 30;  // the document's frame rate
};

}  // namespace vorlan
