#pragma once
// The placements and settings of the main window and the manager windows as the
// preferences file keeps them. The application holds them until each window
// exists and applies its own.
#include <cstdint>

#include "platform/gui/palette_docking.h"
#include "platform/math/vector.h"
#include "platform/os/window_placement.h"

namespace vorlan {

class DataStream;

// Moves the placement wholly onto one of the work areas, the one it overlaps
// most (the first when it overlaps none), shrinking a size larger than that
// area to it. Places stored on a larger or another desktop would open windows
// out of reach. Nothing changes without an area.
void FitPlacementToAreas(WindowPlacement* placement, const ScreenRect* areas, int32_t count);

inline constexpr int32_t kPaletteCount = 8;
inline constexpr int32_t kPaletteIcons = 512;

struct EditorLayout {
  WindowPlacement placement;
  WindowPlacement palettes[kPaletteCount];
  int32_t commands[kPaletteCount][kPaletteIcons];  // -1: no icon there
  EditorLayout();

  // Palette counts other than 8 and 512 set the error -9 and stop reading; the
  // placement read so far stays.
  void Read(DataStream* stream);
  void Write(DataStream* stream) const;
};

// Closed at first; where the Time Control, the Space Control, the Time Line
// and the Browser open the first time.
WindowPlacement DefaultTimeControlPlacement();
// Open below the main window on a wide screen, else closed.
WindowPlacement DefaultTimeManagerPlacement();
// Open under the main window on a wide screen, else closed.
WindowPlacement DefaultMaterialManagerPlacement();
WindowPlacement DefaultConsolePlacement();
WindowPlacement DefaultOutputPlacement();

struct TimeManagerLayout {
  int32_t recordPosition = 1;
  int32_t recordScale = 1;
  int32_t recordDirection = 1;
  int32_t recordChildren = 0;
  int32_t playMode = 1;  // Cyclic
  int32_t fps = 30;
  WindowPlacement placement;

  // Four bools, play mode and fps, the placement. A failed read changes nothing;
  // a play mode outside 0..2 reads as 1, since no other value ends or loops playback.
  void Read(DataStream* stream);
  void Write(DataStream* stream) const;
};

// Open at the lower right of a wide screen, else closed.
WindowPlacement DefaultCoordinatesPlacement();

struct CoordinatesLayout {
  int32_t coordinateMode = 0;  // 0 Object, 1 World
  int32_t sizeMode = 1;        // 0 Scale, 1 Size, 2 Size +
  WindowPlacement placement = DefaultCoordinatesPlacement();

  // Two longs and the placement. Modes outside their ranges read as Object and
  // Size, since no box entry and no size rule would match them.
  void Read(DataStream* stream);
  void Write(DataStream* stream) const;
};

// Closed at first, with points in the object's own coordinates.
WindowPlacement DefaultStructureManagerPlacement();

struct StructureLayout {
  int32_t localCoordinates = 1;
  int32_t onlyActive = 0;
  WindowPlacement placement = DefaultStructureManagerPlacement();
};

// Open at the right of a wide screen, else closed.
WindowPlacement DefaultObjectManagerPlacement();

struct ObjectManagerLayout {
  int32_t propertyIcons = 1;
  int32_t treeColumnX = 100;
  WindowPlacement placement = DefaultObjectManagerPlacement();
};

struct TimeLineLayout {
  WindowPlacement placement = DefaultTimeControlPlacement();
  int32_t nameColumnWidth = 100;
  float zoom = 1.0f;

  // A zoom that is not a number becomes 1, others 0.05..20; the name column
  // 50..32767. Stored values can be damaged, and the time axis divides by the zoom.
  void Clamp();
};

struct SpaceControlLayout {
  WindowPlacement placement = DefaultTimeControlPlacement();
  int32_t tangents = 1;
  float scales[6] = {1, 1, 1, 0.5f, 0.5f, 0.5f};  // horizontal then vertical: position, scale, direction
  Vector offsets[3];

  // Placement, tangents flag, six scales, three offsets: 78 bytes.
  void Read(DataStream* stream);
  void Write(DataStream* stream) const;
  // Scales into the zoom limits (0.05..10000 horizontal, 0.0001..10000
  // vertical), a scale that is not a number to its default and such an offset
  // to 0: every pixel conversion divides by the scales.
  void Clamp();
};

struct OutputLayout {
  WindowPlacement placement = DefaultOutputPlacement();
  int32_t channels[5] = {1, 1, 1, 0, 0};  // red, green, blue, alpha, greyscale
  // 100 %: the smallest step made a first render a spot in the window.
  int32_t zoom = 4;

  // A stored zoom outside 0..7 reads as 0 (fit).
  void Clamp();
};

// Fields 2-13 of the preferences chunk, in stored order.
struct WindowLayouts {
  EditorLayout editor;
  WindowPlacement materialManager = DefaultMaterialManagerPlacement();
  TimeManagerLayout timeManager;
  CoordinatesLayout coordinates;
  StructureLayout structure;
  ObjectManagerLayout objectManager;
  TimeLineLayout timeLine;
  SpaceControlLayout spaceControl;
  OutputLayout output;
  WindowPlacement console = DefaultConsolePlacement();
  WindowPlacement browser = DefaultTimeControlPlacement();
  WindowPlacement timeControl = DefaultTimeControlPlacement();

  // The Time Manager's own place; the other defaults are the records' own.
  WindowLayouts();

  // Palette counts other than 8 and 512 set the error -9 and stop reading.
  void Read(DataStream* stream);
  void Write(DataStream* stream) const;
  // Every placement, open or closed, palettes included, onto the work areas.
  void FitToAreas(const ScreenRect* areas, int32_t count);
};

}  // namespace vorlan
