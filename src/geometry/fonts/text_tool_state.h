#pragma once
// What the Text command keeps for the whole run: the text, which kind of font
// it uses and one font of each kind.
#include <cstdint>

#include "geometry/fonts/ps_outline.h"
#include "geometry/fonts/system_font.h"

namespace vorlan {

inline constexpr int32_t kTextToolTextSize = 2048;

struct TextToolState {
  int32_t fontKind = 0;  // 0 the system font, otherwise the Type 1 font
  char text[kTextToolTextSize] = {};
  SystemFont systemFont;
  PsOutline psOutline;
};

// Made by the application main at start-up and destroyed at its end; null
// outside that time.
TextToolState* GetTextToolState();
// 1 when the state exists afterwards.
int32_t CreateTextToolState();
void DestroyTextToolState();

}  // namespace vorlan
