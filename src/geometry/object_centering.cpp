/*
 * Moves an object to the middle of a box measured along its own rotated axes. Points are turned by
 * the inverse rotation, the box is taken, and its middle is turned back to become the position.
 * CenterObjectAxis puts the points of the whole subtree in one box and moves one object, while
 * CenterObjectTree moves each object it can, children before parents.
 */
#include "geometry/object_centering.h"

#include "platform/math/box.h"
#include "platform/math/matrix.h"
#include "platform/math/rotation.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

struct Frame {
  Matrix rotation;
  Matrix inverse;
};

// The rotation of the object's angles and its inverse, both without offset.
Frame ObjectFrame(const SceneObject* object) {
  Frame frame;
  const Vector& angles = object->GetRotation();
  HpbToMatrix(frame.rotation, angles.x, angles.y, angles.z);
  MatrixInvert(frame.inverse, frame.rotation);
  return frame;
}

Vector Direction(const Matrix& m, const Vector& v) {
  Vector out;
  return Vector::MulMatrixDirection(out, v, m);
}

Vector Middle(const Vector& min, const Vector& max) {
  return Vector((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
}

// Extends the box by the object's points turned by inverse; false without points.
bool ExtendByPoints(const SceneObject* object, const Matrix& inverse, Vector& min, Vector& max) {
  const Vector* points = object->GetPoints();
  const int32_t count = points ? object->GetPointCount() : 0;
  if (count <= 0) return false;
  for (int32_t i = 0; i < count; ++i) {
    const Vector p = Direction(inverse, points[i]);
    BoxExtend(min, max, p.x, p.y, p.z);
  }
  return true;
}

bool ExtendBySubtree(const SceneObject* object, const Matrix& inverse, Vector& min, Vector& max) {
  bool any = ExtendByPoints(object, inverse, min, max);
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    // The recursive call stands left of the || so that it runs for each child; the other way
    // round, children after the first points found would be skipped.
    any = ExtendBySubtree(child, inverse, min, max) || any;
  }
  return any;
}

void PlaceAtCentre(SceneObject* object, const Matrix& rotation, const Vector& min, const Vector& max) {
  // With a heading of half a turn, points at x 2 and 4 are measured at -2 and -4, and their middle
  // -3 turns back to 3.
  const Vector centre = Direction(rotation, Middle(min, max));
  object->SetPosition(centre.x, centre.y, centre.z);
}

}  // namespace

int32_t CenterObjectAxis(SceneObject* object) {
  if (!object) return 0;
  const Frame frame = ObjectFrame(object);
  Vector min, max;
  BoxInit(min, max);
  if (!ExtendBySubtree(object, frame.inverse, min, max)) return 0;
  PlaceAtCentre(object, frame.rotation, min, max);
  return 1;
}

int32_t CenterObjectTree(SceneObject* object) {
  if (!object) return 0;
  // Children go first because a parent without points is placed by the positions they end up with.
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) CenterObjectTree(child);
  Vector min, max;
  BoxInit(min, max);
  const Frame frame = ObjectFrame(object);
  if (ExtendByPoints(object, frame.inverse, min, max)) {
    PlaceAtCentre(object, frame.rotation, min, max);
    return 1;
  }
  SceneObject* child = object->GetDown();
  // Neither points nor children: the object keeps its position.
  if (!child) return 0;
  for (; child; child = child->GetNext()) {
    const Vector& p = child->GetPosition();
    BoxExtend(min, max, p.x, p.y, p.z);
  }
  const Vector centre = Middle(min, max);
  object->SetPosition(centre.x, centre.y, centre.z);
  return 1;
}

}  // namespace vorlan
