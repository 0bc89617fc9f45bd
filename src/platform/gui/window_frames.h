#pragma once
// The frames a window manager puts around top-level windows. They are known
// only some time after a window shows, so placing a window by its frame needs
// the frame first.
#include <cstdint>
#include <functional>

#include "platform/gui/palette_docking.h"

namespace vorlan {

class DialogWindow;

// Room of the frame around the client area.
struct FrameMargins {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// 1 with the margins once the window has a frame, else 0 and all margins 0.
int32_t GetFrameMargins(DialogWindow* window, FrameMargins* margins);
// The margins of the first of the windows that has a frame; fallback when
// none has one yet.
FrameMargins FirstFrameMargins(DialogWindow* const* windows, int32_t count, const FrameMargins& fallback);
// 1 when a window manager will frame the window: an open, titled top-level
// window under X11. The offscreen platform frames nothing.
int32_t FrameExpected(DialogWindow* window);
// Runs events until each of the windows that expects a frame has one, at most
// timeoutMs: without a window manager no frame ever comes.
void WaitForFrames(DialogWindow* const* windows, int32_t count, int32_t timeoutMs);
// Runs the action once the window has its frame, looking for it for at most
// five seconds; a later request for the same window replaces a waiting one.
// Nothing happens when the window has a frame already or expects none.
void WhenFramed(DialogWindow* window, std::function<void(DialogWindow*)> action);
// A waiting action of the window does not run.
void CancelWhenFramed(DialogWindow* window);
// Runs the action once the window manager has framed the window and put its
// frame at that rectangle (edges exclusive), looking for at most timeoutMs.
// Until then Qt reports the places it guessed, and a window placed by its
// neighbour's frame follows each guess. Nothing happens when the window
// expects no frame or never gets there; a later request replaces a waiting one.
void WhenPlacedAt(DialogWindow* window, const ScreenRect& frame, int32_t timeoutMs,
                  std::function<void(DialogWindow*)> action);
// The screen area the window is on, less panels and docks; 0 without a screen.
int32_t GetScreenArea(DialogWindow* window, ScreenRect* area);
// The work areas of at most max screens, the primary one first; their count.
int32_t GetScreenAreas(ScreenRect* areas, int32_t max);

}  // namespace vorlan
