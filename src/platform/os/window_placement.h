#pragma once
#include <cstdint>

namespace vorlan {

class DataStream;

// Where a manager window (or the main window) was; valid 0 until stored.
struct WindowPlacement {
  WindowPlacement() = default;

  // Stored as a bool and four longs; defined with the file format (scene library).
  void Read(DataStream* stream);
  void Write(DataStream* stream) const;

  int32_t valid = 0;
  int32_t x = 80;
  int32_t y = 80;
  int32_t width = 150;
  int32_t height = 150;
};

}  // namespace vorlan
