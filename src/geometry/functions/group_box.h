#pragma once
// The box that Deform and Wrap lay over the active object and its children.
#include <cstdint>

namespace vorlan {

class SceneObject;
struct Matrix;

// box: maps the cube -1..1 onto the group's bounding box (a flat side counts
// with half size 1); unitBox: the same with unit axes (a zero axis stays
// zero). 0 when the group has no points.
int32_t GetGroupBox(SceneObject* object, Matrix* box, Matrix* unitBox);

}  // namespace vorlan
