#pragma once
// Accelerator tables compiled from resources/accelerators: a key with exactly
// the given modifiers stands for a command id.
#include <cstdint>

namespace vorlan {

enum AcceleratorModifier : int32_t {
  ACCEL_ALT = 1,
  ACCEL_CTRL = 2,
  ACCEL_SHIFT = 4,
};

// The program's table: the main window's menu commands.
inline constexpr int32_t kAppAccelerators = 240;

// The command of a virtual key pressed with these modifiers, 0 when the table
// has none (or does not exist).
int32_t FindAccelerator(int32_t table, int32_t key, int32_t modifiers);

}  // namespace vorlan
