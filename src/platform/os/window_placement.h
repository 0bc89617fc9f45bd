#pragma once
#include <cstdint>

namespace vorlan {

// Where a manager window (or the main window) was; valid 0 until stored.
struct WindowPlacement {
  WindowPlacement() = default;

  int32_t valid = 0;
  int32_t x = 80;
  int32_t y = 80;
  int32_t width = 150;
  int32_t height = 150;
};

}  // namespace vorlan
