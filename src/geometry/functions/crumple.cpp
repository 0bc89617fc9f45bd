/*
 * Runs one or more passes of random moves over each object of the walk, halving the amounts and
 * subdividing between passes. All objects draw from one shared generator, so the order of objects,
 * points and axes decides the result.
 */
#include "geometry/functions/crumple.h"

#include "geometry/functions/modelling_settings.h"
#include "geometry/functions/object_walk.h"
#include "geometry/functions/subdivide.h"
#include "platform/math/matrix.h"
#include "platform/math/random.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

// One pass over the points with the amounts a.
void MovePoints(SceneObject* object, const Matrix& m, const CrumpleSettings& settings, const Vector& a) {
  // Fetched anew in each pass, so the points that a subdivision added move in the next one.
  Vector* points = object->GetPoints();
  const int32_t count = points ? object->GetPointCount() : 0;
  // Together with the doubled amount this centres the range: a move of 4 becomes 8 times -0.5 to
  // 0.5, so -4 to 4.
  const float shift = settings.insideAndOutside ? 0.5f : 0.0f;
  auto draw = [shift] { return GetRandom01() - shift; };
  for (int32_t i = 0; i < count; ++i) {
    Vector& p = points[i];
    Vector step;
    if (settings.mode == CRUMPLE_RADIAL) {
      Vector v;
      VectorSub(v, p, m.offset);
      const float length = Vector::Length(v);
      // A point on the centre has no direction to move in, and draws nothing.
      if (length == 0.0f) continue;
      Vector unit;
      Vector::Divided(unit, v, length);
      p.Add(RealMulVector(step, a.x * draw(), unit));
    } else {
      // The axes are used at their own length, so a scaled matrix scales the move.
      p.Add(RealMulVector(step, a.x * draw(), m.v1));
      p.Add(RealMulVector(step, a.y * draw(), m.v2));
      p.Add(RealMulVector(step, a.z * draw(), m.v3));
    }
  }
}

}  // namespace

int32_t CrumpleObject(SceneObject* root, const Matrix& m, const CrumpleSettings& settings) {
  return WalkObjects(root, [&](SceneObject* object) {
    Vector a = settings.move;
    if (settings.insideAndOutside) a.Scale(2.0f);
    for (int32_t pass = 0; pass <= settings.subdivisions; ++pass) {
      MovePoints(object, m, settings, a);
      // No subdivision follows the last pass: 2 subdivisions give three passes, with a, a/2 and
      // a/4.
      if (pass < settings.subdivisions && !SubdivideOnce(object)) return 0;
      a.Scale(0.5f);
    }
    object->Update();
    return 1;
  });
}

}  // namespace vorlan
