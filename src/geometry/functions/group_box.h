#pragma once
// The box that Deform and Wrap lay over the active object and its children,
// and their walk over its points in world coordinates.
#include <cstdint>

namespace vorlan {

class SceneObject;
struct Matrix;
struct Vector;

// box: maps the cube -1..1 onto the group's bounding box (a flat side counts
// with half size 1); unitBox: the same with unit axes (a zero axis stays
// zero). 0 when the group has no points.
int32_t GetGroupBox(SceneObject* object, Matrix* box, Matrix* unitBox);

// Called with a point, its global place and the inverse of its object's
// global matrix, to change the point in its object's own coordinates.
using WorldPointMove = void (*)(Vector& point, const Vector& global, const Matrix& inverse, void* user);

// Every point of the object and of every object below it, each object brought
// up to date after its points.
void MoveWorldPoints(SceneObject* root, WorldPointMove move, void* user);

template <class Move>
void MoveWorldPoints(SceneObject* root, Move move) {
  MoveWorldPoints(
      root,
      [](Vector& point, const Vector& global, const Matrix& inverse, void* user) {
        (*static_cast<Move*>(user))(point, global, inverse);
      },
      &move);
}

}  // namespace vorlan
