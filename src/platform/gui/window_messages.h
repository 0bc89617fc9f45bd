#pragma once
// The window messages that Translate receives, with the numbers and parameter
// packing the hooks' callers use (messages queued for busy windows keep them).
#include <cstdint>

#include "platform/os/message_ring.h"

namespace vorlan {

enum : int32_t {
  MSG_SIZE = 5,
  MSG_COMMAND = 273,
  MSG_LBUTTONDOWN = 513,
  MSG_LBUTTONDBLCLK = 515,
  MSG_RBUTTONDOWN = 516,
};

// Command notifications (high word of the first parameter).
enum : int32_t {
  NOTIFY_CLICKED = 0,      // menu item or button
  NOTIFY_ACCELERATOR = 1,  // also a combo box's or list box's new selection
  NOTIFY_EDIT_CHANGED = 0x300,
};

// Scroll codes (low word of the first parameter).
enum : int32_t {
  SCROLL_LINEUP = 0,
  SCROLL_LINEDOWN = 1,
  SCROLL_PAGEUP = 2,
  SCROLL_PAGEDOWN = 3,
  SCROLL_THUMBPOSITION = 4,
  SCROLL_THUMBTRACK = 5,
  SCROLL_TOP = 6,
  SCROLL_BOTTOM = 7,
  SCROLL_ENDSCROLL = 8,
};

// The first parameter of a size message for a minimised window.
inline constexpr int32_t kSizeMinimized = 1;
// Set in the second parameter of a key-down made with Alt held.
inline constexpr int32_t kKeyAltBit = 1 << 29;

inline int32_t PackWords(int32_t low, int32_t high) {
  return int32_t((uint32_t(uint16_t(low))) | (uint32_t(uint16_t(high)) << 16));
}
inline int32_t LowWord(int32_t v) { return int32_t(uint16_t(uint32_t(v) & 0xFFFF)); }
inline int32_t HighWord(int32_t v) { return int32_t(uint16_t(uint32_t(v) >> 16)); }
// Signed halves, for mouse coordinates.
inline int32_t LowShort(int32_t v) { return int16_t(uint32_t(v) & 0xFFFF); }
inline int32_t HighShort(int32_t v) { return int16_t(uint32_t(v) >> 16); }

}  // namespace vorlan
