#pragma once
#include <cstdint>

namespace vorlan {

class ProgressTarget;

// Shows done / total as a whole percent (truncated) on the window's progress
// bar; nothing without a window or with a total of 0.
void ShowProgressPercent(ProgressTarget* window, float done, float total);

}  // namespace vorlan
