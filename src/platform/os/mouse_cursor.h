#pragma once
#include <cstdint>

namespace vorlan {

enum : int32_t {
  MOUSE_HIDE = 0,
  MOUSE_SHOW = 1,
  MOUSE_ARROW = 2,
  MOUSE_BUSY = 3,
  MOUSE_CROSS = 4,
  MOUSE_OWN1 = 5,  // cursor picture 376
  MOUSE_OWN2 = 6,  // 377
  MOUSE_OWN3 = 7,  // 378
};

// 0 hides, 1 shows (a show count), 2-7 set the cursor shape; other kinds do nothing.
void SetMouseCursor(int32_t kind);
// The shape last set (2-7) and the show count, for tests.
int32_t GetMouseCursorKind();
int32_t GetMouseShowCount();

}  // namespace vorlan
