#pragma once
#include <cstdint>

namespace vorlan {

class DataStream;
class DialogWindow;

// Where a manager window (or the main window) was; valid 0 until stored.
struct WindowPlacement {
  WindowPlacement() = default;

  // Stored as a bool and four longs; defined with the file format (scene library).
  void Read(DataStream* stream);
  void Write(DataStream* stream) const;

  // Moves an open window there; without size it keeps its own (window layer).
  static void Apply(DialogWindow* window, const WindowPlacement& placement, bool withSize);
  // A manager window at its stored place: opened (or brought to the front) and
  // moved there; closed when no place was stored.
  static void Restore(DialogWindow* window, const WindowPlacement& placement, bool withSize);
  // Where an open window is now: 1; a closed one makes the placement not valid: 0.
  static int32_t Store(DialogWindow* window, WindowPlacement* placement, bool withSize);

  int32_t valid = 0;
  int32_t x = 80;
  int32_t y = 80;
  int32_t width = 150;
  int32_t height = 150;
};

}  // namespace vorlan
