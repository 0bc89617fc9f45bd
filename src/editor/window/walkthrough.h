#pragma once
// Virtual Walkthrough: the active camera flies through the scene in the
// perspective pane, steered by the mouse and keys, and returns to its place
// when the walk ends.
#include <cstdint>

namespace vorlan {

class EditorWindow;

// Speed change per step while plus (or the left button) or minus (or the
// right button) is held.
inline constexpr float kWalkSpeedStep = 0.4f;

// The walk, until the mouse tracking ends (Escape, a held button released, or
// the program quits). No undo step, no change mark; 601 at the end.
void VirtualWalkthrough(EditorWindow* window);

}  // namespace vorlan
