#pragma once
// What the editor views need besides the scene: the redraw time limit, the shape
// of a screen pixel, the 24 element colours and the grid and snapping settings.
// The preferences keep one; every view state and pane copies it at each draw.
// Plain data: copying is a byte copy.
#include <cstdint>
#include <type_traits>

#include "platform/math/vector.h"

namespace vorlan {

class DataStream;

// Indices of the element colours.
enum : int32_t {
  COLOR_BACKGROUND = 0,
  COLOR_FILM_FORMAT = 1,
  COLOR_GRID = 2,
  COLOR_SELECTED = 3,
  COLOR_DESELECTED = 4,
  COLOR_X_AXIS = 5,
  COLOR_Y_AXIS = 6,
  COLOR_Z_AXIS = 7,
  COLOR_SELECTED_POINTS = 8,
  COLOR_UNSELECTED_POINTS = 9,
  COLOR_TANGENTS = 10,
  COLOR_TEXTURE = 11,
  COLOR_TEXTURE_AXIS = 12,
  COLOR_SPLINES = 13,
  COLOR_CAMERA = 14,
  COLOR_WORLD_X_AXIS = 15,
  COLOR_WORLD_Y_AXIS = 16,
  COLOR_WORLD_Z_AXIS = 17,
  COLOR_ANIMATION_PATH = 18,
  COLOR_PARTICLES = 19,
  COLOR_FORCE_FIELDS = 20,
  COLOR_BONES = 21,
  COLOR_BEZIER = 22,
  COLOR_FFD = 23,
  kDisplayColorCount = 24,
};

class GridSettings {
 public:
  GridSettings() = default;

  // The stored steps come in the order move, scale, texture, rotate, spacing; the
  // flags in memory order. Values no view could use take their defaults.
  void Read(DataStream* stream);
  void Write(DataStream* stream) const;

  float moveStep = 10.0f;
  float scaleStep = 0.1f;
  float rotateStep = 0.0872665f;  // 5 degrees
  float gridSpacing = 100.0f;
  float textureStep = 0.005f;
  int32_t moveSnap = 0;
  int32_t scaleSnap = 0;
  int32_t rotateSnap = 0;
  int32_t showGrid = 1;
  int32_t textureSnap = 1;
  // Lines of the perspective views' floor grid, half on each side of the origin.
  int32_t subdivisions = 20;
};

class DisplaySettings {
 public:
  // Bytes of the stored record.
  static constexpr int32_t kStoredSize = 333;
  // Floor grids beyond this many lines would stall every redraw.
  static constexpr int32_t kMaxSubdivisions = 1000;

  DisplaySettings();

  // A colour count other than 24 sets the stream error -9 and leaves the colours
  // and the grid as they were. Values read are brought into usable ranges.
  void Read(DataStream* stream);
  void Write(DataStream* stream) const;

  // The element colour of a COLOR_ index before any change.
  static Vector DefaultColor(int32_t index);

  // Milliseconds after which an interactive redraw is cut short.
  int32_t redrawLimit = 300;
  float pixelAspectX = 1.0f;
  float pixelAspectY = 1.0f;
  Vector colors[kDisplayColorCount];
  GridSettings grid;
};

static_assert(std::is_trivially_copyable_v<DisplaySettings>, "DisplaySettings is copied as bytes");

}  // namespace vorlan
