#pragma once
// What "Apply" of the Coordinates Manager does to the document for each tool
// mode. Every case records its undo entry before it changes anything, does
// nothing when the entry is refused or the change cannot be computed (a
// singular matrix), and posts its event. No window is needed here.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class Document;
class SceneObject;

// The fields as read: column 1, column 2 (scales, sizes, focus or zoom in x,
// percentages as fractions) and the angles in radians.
struct CoordinatesInput {
  Vector position;
  Vector column2;
  Vector direction;
};

// Whether the tool mode's case has what it works on (the active object, its
// texture tag, the camera); without it Apply reads nothing and does nothing.
bool HasApplyTarget(Document* document);

// Sizes (size mode Size, or Size + with the children) turned into the scales
// that give them; an axis whose world size is at most 0.001 keeps its scale.
Vector SizeToScale(SceneObject* object, const Vector& sizes, int32_t sizeMode);

// Dispatches on the tool mode; shift is the key state the element modes pass
// on. 1 when the document changed.
int32_t ApplyCoordinates(Document* document, const CoordinatesInput& input, int32_t coordinateMode,
                         int32_t sizeMode, int32_t shift);

// The cases; column 2 holds scales for the object cases. 1 when applied.
int32_t ApplyCamera(Document* document, const CoordinatesInput& input, int32_t coordinateMode);
int32_t ApplyObject(Document* document, const CoordinatesInput& input, int32_t coordinateMode);
int32_t ApplyObjectAxis(Document* document, const CoordinatesInput& input, int32_t coordinateMode);
int32_t ApplyModel(Document* document, const CoordinatesInput& input, int32_t coordinateMode);
int32_t ApplyTexture(Document* document, const CoordinatesInput& input);
int32_t ApplyTextureAxis(Document* document, const CoordinatesInput& input, int32_t coordinateMode);
int32_t ApplyElements(Document* document, const CoordinatesInput& input, int32_t coordinateMode,
                      int32_t shift);
int32_t ApplyAnimationPath(Document* document, const CoordinatesInput& input,
                           int32_t coordinateMode);

}  // namespace vorlan
