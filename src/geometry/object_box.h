#pragma once
// The bounding box of an object as the types' hit tests see it.
#include <cstdint>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace vorlan {

class SceneObject;
class ViewDraw;

// The eight corners of the object's box in its own coordinates: the -z face
// first, each face going (+x +y), (+x -y), (-x -y), (-x +y).
void GetObjectBoxCorners(SceneObject* object, Vector out[8]);

// 1 when (x, y) lies within the window rectangle around the box's corners mapped
// by m and projected into the pane (edges included).
int32_t HitsProjectedBox(SceneObject* object, int32_t x, int32_t y, const Matrix& m, ViewDraw* view);

}  // namespace vorlan
