/*
 * Checks the matrix helpers against hand-made matrices, and the world transform by comparing world
 * positions before and after. The transform tests share a small tree with turned and scaled
 * frames, so that a wrong factor or order in the matrix chain shows up in the results. A test
 * clones the object, notes the old state, runs the transform and then compares.
 */
#include "geometry/object_transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/polygon/polygon_test_support.h"
#include "scene/tags/document_tag_types.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {
namespace {
namespace object_transform_test {

using testing::MakeMesh;
using testing::ObjectPtr;

// A tolerance of 0 demands equal values, which the tests use for what must not be touched at all.
void ExpectNear(const Vector& a, const Vector& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

void ExpectNear(const Matrix& a, const Matrix& b, float tolerance = 1e-4f) {
  ExpectNear(a.offset, b.offset, tolerance);
  ExpectNear(a.v1, b.v1, tolerance);
  ExpectNear(a.v2, b.v2, tolerance);
  ExpectNear(a.v3, b.v3, tolerance);
}

Vector WorldPoint(const SceneObject* object, int32_t i) {
  Matrix global;
  object->GetGlobalMatrix(global);
  Vector p;
  return MatrixMulVector(p, global, object->GetPoints()[i]);
}

TEST(ObjectTransformTest, NormalizeAxesKeepsTheOffsetAndReplacesVanishedAxes) {
  const Matrix m(Vector(1, 2, 3), Vector(3, 0, 4), Vector(0, 0, 0), Vector(0, NAN, 0));
  const Matrix n = NormalizeAxes(m);
  // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). The zero axis and the one with a NaN fall
  // back to the unit y and z axes.
  ExpectNear(n, Matrix(Vector(1, 2, 3), Vector(0.6f, 0, 0.8f), Vector(0, 1, 0), Vector(0, 0, 1)));
}

TEST(ObjectTransformTest, AnglesTurnAboutXFirstAndZLast) {
  const Vector angles(0.3f, -0.7f, 1.1f);
  Matrix x, y, z, expected;
  // The inner product is finished before the outer one starts, so expected can serve as both
  // intermediate and final result.
  MatrixMul(expected, MatrixRotZ(z, angles.z), MatrixMul(expected, MatrixRotY(y, angles.y), MatrixRotX(x, angles.x)));
  ExpectNear(AnglesToMatrix(angles), expected, 1e-6f);
  // A zero angle leaves its axis out, so a pure z turn is exactly the z matrix.
  ExpectNear(AnglesToMatrix(Vector(0, 0, 0.5f)), MatrixRotZ(z, 0.5f), 0.0f);
  ExpectNear(AnglesToMatrix(Vector()), Matrix(), 0.0f);
}

// A parent at (0, 0, 100), turned and scaled, holding the object; the object
// holds one child; the copies are clones taken before the change.
struct Tree {
  ObjectPtr parent = MakeMesh({}, {});
  SceneObject* object = nullptr;
  SceneObject* child = nullptr;
  // The constructor leaves this empty, so each test decides when to clone and which tags the clone
  // receives.
  ObjectPtr copy;

  Tree() {
    object = MakeMesh({{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}, {}).release();
    child = MakeMesh({{5, 5, 5}, {-1, 0, 0}}, {}).release();
    parent->SetPosition(0, 0, 100);
    parent->SetRotation(0.4f, 0, 0);
    parent->SetScale(2, 2, 2);
    object->InsertUnder(parent.get());
    object->SetPosition(10, 0, 0);
    object->SetRotation(0, 0.3f, 0.2f);
    // The uneven scale together with the rotation makes the order of the matrix factors matter.
    object->SetScale(1, 3, 1);
    child->InsertUnder(object);
    child->SetPosition(0, 4, 0);
  }
  Matrix ParentGlobal() const {
    Matrix m;
    return parent->GetGlobalMatrix(m);
  }
};

TEST(ObjectTransformTest, PointsChildrenAndCommonTexturesFollowTheWorldTransform) {
  RegisterDocumentTagTypes();
  Tree tree;
  // The object has two texture tags, its copy only the first.
  TextureTagData* second = tree.object->AddTextureTag();
  ASSERT_NE(second, nullptr);
  second->SetPosition(7, 7, 7);
  tree.copy.reset(tree.object->Clone(1, nullptr, 0));
  ASSERT_TRUE(tree.copy);
  // This tag is added after the clone, so the copy has one tag fewer. The checks below rely on it
  // standing ahead of second: it then pairs with the copy's tag, a clone of second, and its own
  // (1, 1, 1) is overwritten.
  TextureTagData* first = tree.object->AddTextureTag();
  ASSERT_NE(first, nullptr);
  first->SetPosition(1, 1, 1);
  Matrix secondBefore;
  second->GetMatrix(secondBefore);
  const Vector rotation = tree.object->GetRotation();
  const Vector scale = tree.object->GetScale();
  Vector worldBefore[3], childBefore[2];
  for (int32_t i = 0; i < 3; ++i) worldBefore[i] = WorldPoint(tree.object, i);
  for (int32_t i = 0; i < 2; ++i) childBefore[i] = WorldPoint(tree.child, i);
  Matrix copyTexture, copyGlobal;
  static_cast<TextureTagData*>(tree.copy->GetTextureTagData(0))->GetMatrix(copyTexture);
  // Taken from the object while it is still unmoved, because the clone is not placed under the
  // parent and its own global matrix would lack that frame.
  tree.object->GetGlobalMatrix(copyGlobal);

  // A world scaling about a point off the object, then a shift.
  Matrix t, s, shift;
  MatrixScaling(s, Vector(2, 1, 0.5f));
  MatrixTranslation(shift, Vector(-3, 8, 1));
  // The scaling acts first: (x, y, z) goes to (2x - 3, y + 8, 0.5z + 1), so (10, 0, 100) would
  // land on (17, 8, 51).
  MatrixMul(t, shift, s);
  TransformObjectPoints(tree.object, tree.copy.get(), t, 1, 12, tree.ParentGlobal());

  // The transform scales, yet the object's own rotation and scale must stay exactly equal; the
  // change has to be found in the points.
  ExpectNear(tree.object->GetRotation(), rotation, 0.0f);
  ExpectNear(tree.object->GetScale(), scale, 0.0f);
  Vector expected;
  for (int32_t i = 0; i < 3; ++i) ExpectNear(WorldPoint(tree.object, i), MatrixMulVector(expected, t, worldBefore[i]), 1e-3f);
  // The child's points only come out right if the recursion uses the copy's old frame for the
  // source and the moved parent for the target.
  for (int32_t i = 0; i < 2; ++i) ExpectNear(WorldPoint(tree.child, i), MatrixMulVector(expected, t, childBefore[i]), 1e-3f);
  // The first texture tag pairs with the copy's and moves with the points.
  Matrix global, textureWorld, expectedTexture, now;
  tree.object->GetGlobalMatrix(global);
  first->GetMatrix(now);
  MatrixMul(textureWorld, global, now);
  // In world space the texture must equal t times its placement on the copy, the same rule as for
  // the points.
  MatrixMul(expectedTexture, t, MatrixMul(expectedTexture, copyGlobal, copyTexture));
  ExpectNear(textureWorld, expectedTexture, 1e-3f);
  // The copy has no second one: it is left as it was.
  Matrix secondAfter;
  ExpectNear(second->GetMatrix(secondAfter), secondBefore, 0.0f);
}

TEST(ObjectTransformTest, WithoutRecursionOrPointsOnlyTheObjectFollows) {
  Tree tree;
  tree.copy.reset(tree.object->Clone(1, nullptr, 0));
  Matrix childLocal;
  tree.child->GetLocalMatrix(childLocal);
  const Vector childPoint = tree.child->GetPoints()[0];
  Matrix t;
  MatrixTranslation(t, Vector(0, 0, 50));
  // A pure shift is taken up by the position alone, so the matrix for the points is the identity
  // up to rounding. With recurse 0 the child's stored values stay, and it moves in the world only
  // through its parent.
  TransformObjectPoints(tree.object, tree.copy.get(), t, 0, 12, tree.ParentGlobal());
  Matrix childAfter;
  ExpectNear(tree.child->GetLocalMatrix(childAfter), childLocal, 0.0f);
  ExpectNear(tree.child->GetPoints()[0], childPoint, 0.0f);

  // An object without points still moves its origin.
  ObjectPtr empty = MakeMesh({}, {});
  ObjectPtr emptyCopy(empty->Clone(1, nullptr, 0));
  // Recursion is on but there are no children, and the identity stands for the missing parent.
  TransformObjectPoints(empty.get(), emptyCopy.get(), t, 1, 12, Matrix());
  ExpectNear(empty->GetPosition(), Vector(0, 0, 50), 0.0f);
}

}  // namespace object_transform_test
}  // namespace
}  // namespace vorlan
