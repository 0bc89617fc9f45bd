#pragma once
// Desktop and display queries. Without a screen: 640 x 480, 24 bits.
#include <cstdint>

namespace vorlan {

void GetDesktopSize(int32_t* width, int32_t* height);
// 1 when the desktop is wider than 640 pixels.
int32_t IsScreenWide();
// Bits per pixel, limited to 8 ... 24.
int32_t GetDisplayDepth();
// The grey of window backgrounds: 192, 192, 192.
void GetDefaultGrey(int32_t* r, int32_t* g, int32_t* b);
// Called when a redraw request is refused because one runs; nothing to do here.
void NotifyBusy(int32_t value);

}  // namespace vorlan
