#pragma once
// The fixed table of palette icons: one per command or command group of the
// main window, each naming its picture in the icon strip.
#include <cstdint>

namespace vorlan {

enum IconFlag : int32_t {
  ICON_MODE = 1,       // views, coordinate systems, tools
  ICON_TWO_STATE = 2,  // released, it shows the next picture of the strip
  ICON_PRESSED = 4,
  ICON_DISABLED = 8,
};

struct IconEntry {
  int32_t picture;
  // Sent to the owner; -n opens popup n - 1 of menu 323; 0 marks the
  // placeholder that holds a two-state icon's second picture.
  int32_t command;
  int32_t ownerTemplate;
  int32_t flags;
  const char* text;
};

inline constexpr int32_t kIconCount = 111;
extern const IconEntry kIconTable[kIconCount];

}  // namespace vorlan
