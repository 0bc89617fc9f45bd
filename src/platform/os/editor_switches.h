#pragma once
// The global switches of editor drawing, read and set by number: the view
// drawing, the main window, the preferences writer and script functions use
// them. Safe from any thread.
#include <cstdint>

namespace vorlan {

enum : int32_t {
  SWITCH_VERSION = 1,      // the program version, 5150; cannot be set
  SWITCH_TWO_BUFFERS = 2,  // keep static objects in a back bitmap (initially on)
  SWITCH_GL_TEXTURES = 3,  // hand textures to the OpenGL surface
  SWITCH_TABLET = 4,       // the preferences' tablet field, through the hook below
  SWITCH_OPENGL = 5,       // draw the editor views through OpenGL
};

// The value of switch n; 0 for numbers without a switch.
int32_t GetEditorSwitch(int32_t n);
// Sets switch 2, 3, 4 or 5; other numbers are ignored.
void SetEditorSwitch(int32_t n, int32_t value);

// The preferences record installs where switch 4 lives; without it the
// switch reads 0 and setting it does nothing.
struct TabletSwitchHook {
  int32_t (*get)() = nullptr;
  void (*set)(int32_t value) = nullptr;
};
// Answers the hook installed before.
TabletSwitchHook SetTabletSwitchHook(const TabletSwitchHook& hook);

}  // namespace vorlan
