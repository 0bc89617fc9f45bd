#include "scene/debug_flags.h"

namespace vorlan {

std::atomic<int32_t> DebugFlags{0};

}  // namespace vorlan
