#pragma once
// Numbers of a file that must come out of our writers again. A float printed
// with the fewest digits that read back to it, and points that a reader made
// in world coordinates settled in the frames it then gives its objects, so
// that the world a writer composes, over the file's factor, is the file's.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/math/matrix.h"

namespace vorlan {

class SceneObject;

// The float that many units in the last place above (below 0: below) the value.
float StepUnits(float value, int32_t units);
// Steps of up to reach units in the last place on each of three values, the
// smallest in sum first.
std::vector<Vector> UnitStepsWithin(int32_t reach);

// Room for any float written by ShortestRealText, terminator included.
constexpr int32_t kShortestRealText = 64;
// The fewest decimals, without exponent, that read back to the same float;
// "0" for either zero and for what is no finite number.
void ShortestRealText(float value, char* out);

// What a writer that maps world points to file units by dividing by the factor
// writes of each point of a tree (the world through the object's global matrix).
class WrittenPoints {
 public:
  explicit WrittenPoints(float factor) : factor_(factor) {}
  // While every point of the tree is still a world point.
  void Remember(SceneObject* root);
  // Once each object stands at the centre of its points (positions still in
  // world coordinates): every position on the grid of four units in the last
  // place of the tree's largest coordinate on that axis. Frames on that grid
  // take points apart and put them together again without rounding, but for
  // a point further from its centre than from 0; and a centre that a point
  // moved by a unit shifts by a whole step or not at all, so the next trip
  // finds the points where this one left them.
  void AlignCentres(SceneObject* root) const;
  // Once the objects have frames: a point whose world over the factor is no
  // longer what was remembered moves by a few units in its last places to
  // one that gives it. Points no such step reaches stay as they are.
  void Settle(SceneObject* root) const;
  // What a writer writes of a point of an object with this global matrix.
  Vector Written(const Matrix& global, const Vector& point) const;

 private:
  void SettleObject(SceneObject* object) const;

  float factor_;
  Vector largest_;  // largest size of a coordinate on each axis
  std::unordered_map<const SceneObject*, std::vector<Vector>> written_;
};

}  // namespace vorlan
