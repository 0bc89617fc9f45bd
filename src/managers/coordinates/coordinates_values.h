#pragma once
// What the Coordinates Manager shows for the document's tool mode, and which
// of its fields Apply reads back; no window is needed here.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class Document;
class SceneObject;
struct DMatrix;

// The tool modes the manager tells apart.
struct CoordinatesTool {
  static constexpr int32_t kCamera = 0;
  static constexpr int32_t kObject = 1;
  static constexpr int32_t kObjectAxis = 2;
  static constexpr int32_t kTexture = 3;
  static constexpr int32_t kTextureAxis = 4;
  static constexpr int32_t kPoints = 5;
  static constexpr int32_t kMagnet = 9;
  static constexpr int32_t kAnimationPath = 10;
  static constexpr int32_t kInverseKinematics = 11;
  static constexpr int32_t kModel = 12;
};

enum : int32_t { COORDINATES_OBJECT = 0, COORDINATES_WORLD = 1 };
enum : int32_t { SIZE_MODE_SCALE = 0, SIZE_MODE_SIZE = 1, SIZE_MODE_SIZE_PLUS = 2 };

// Column modes: column 1 1 position, 2 offset percentages; column 2 1 three
// lengths, 2 two percentages, 3 focus, 4 zoom; column 3 3 angles; 0 "--".
struct CoordinatesShown {
  Vector position;
  Vector column2;
  Vector direction;
  int32_t mode1 = 0;
  int32_t mode2 = 0;
  int32_t mode3 = 0;
  int32_t coordinateBoxEnabled = 1;
  int32_t sizeBoxEnabled = 0;
};

// Camera mode edits the active camera while the camera pane shows alone or in
// all four panes; else the parallel panes' view.
bool EditsCamera(Document* document);

// The values for the document's tool mode; in the modes that only work in
// object coordinates *coordinateMode becomes COORDINATES_OBJECT.
CoordinatesShown ComputeCoordinates(Document* document, int32_t* coordinateMode, int32_t sizeMode);

// Extent of the object (and with children of every descendant) in its own axes.
Vector GetObjectSize(SceneObject* object, int32_t withChildren);
// Extends min/max by the object's points (or its own box without points)
// through m, then each child through m times the child's local matrix.
void ExtendBox(SceneObject* object, const DMatrix& m, int32_t withChildren, Vector& min,
               Vector& max);

// Which fields Apply reads: column 1 0 none, 1 three lengths, 2 two percentages;
// column 2 0 none, 1 three lengths, 2 two percentages, 3 one number; angles 1
// when read.
struct FieldKinds {
  int32_t column1 = 0;
  int32_t column2 = 0;
  int32_t angles = 0;
};
FieldKinds ApplyFieldKinds(Document* document);

}  // namespace vorlan
