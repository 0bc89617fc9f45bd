/*
 * Exercises how an object splits a matrix into position, rotation, scale and a residual, how
 * global matrices build up along the parents, and how points and whole trees are converted. The
 * common pattern is to put a matrix or placement in through a setter and compare what the getters
 * give back, within a tolerance or bit for bit. Objects from Make belong to the fixture and are
 * deleted in TearDown, while those from MakeUnder hang below a parent and stay out of that list.
 * Random inputs come from one generator with a fixed seed.
 */
#include "scene/object_matrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "node_test_support.h"
#include "platform/math/rotation.h"
#include "platform/os/memory.h"
#include "scene/object_list_head.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {
namespace object_matrices_test {

using testing::TestObject;
using testing::TestTypes;

// A tolerance of 0 demands equal values. The label names the failing part, since the reported
// location is in this helper and not in the test.
void ExpectNear(const Vector& a, const Vector& b, float tolerance, const char* what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

void ExpectNear(const Matrix& a, const Matrix& b, float tolerance) {
  ExpectNear(a.offset, b.offset, tolerance, "offset");
  ExpectNear(a.v1, b.v1, tolerance, "v1");
  ExpectNear(a.v2, b.v2, tolerance, "v2");
  ExpectNear(a.v3, b.v3, tolerance, "v3");
}

class ObjectMatricesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Deletes only what Make recorded. An object under a recorded parent must not be in the list
    // as well, or it would be deleted twice.
    for (TestObject* object : made_) object->Delete(1);
  }
  TestObject* Make() {
    TestObject* object = types_.NewObject(types_.polygon);
    made_.push_back(object);
    return object;
  }
  // Kept alive by its parent, not by the list.
  TestObject* MakeUnder(SceneObject* parent) {
    TestObject* object = types_.NewObject(types_.polygon);
    // The new object becomes the first child, ahead of those already there; the tree test below
    // relies on this order.
    object->InsertUnder(parent);
    return object;
  }

  TestTypes types_;
  std::vector<TestObject*> made_;
  // GoogleTest builds a new fixture for each test, so every test starts from the same seed and a
  // failing round comes back in the next run of the same build.
  std::mt19937 random_{2024};
  float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random_); }
  Vector RandomVector(float range) { return Vector(Uniform(-range, range), Uniform(-range, range), Uniform(-range, range)); }
};

TEST_F(ObjectMatricesTest, MirroredMatrixKeepsUnitScale) {
  TestObject* object = Make();
  Matrix mirrored;
  HpbToMatrix(mirrored, 0.4f, -0.3f, 1.2f);
  // Reversing one axis keeps all three lengths at 1 but changes the handedness, so the scale has
  // to stay (1, 1, 1) instead of taking a minus sign.
  mirrored.v3.Scale(-1);
  mirrored.offset = Vector(1, 2, 3);
  object->SetMl(mirrored);
  ExpectNear(object->GetScale(), Vector(1, 1, 1), 1e-6f, "scale");
  // The mirroring sits in the residual: it has a negative determinant.
  const Matrix& r = object->GetAxisResidual();
  Vector cross;
  VectorCross(cross, r.v1, r.v2);
  // The triple product v1 x v2 . v3 is the determinant: +1 for a pure rotation, -1 once one axis
  // is mirrored.
  EXPECT_NEAR(VectorDot(cross, r.v3), -1.0f, 1e-5f);
  Matrix back;
  ExpectNear(object->GetLocalMatrix(back), mirrored, 1e-5f);
}

TEST_F(ObjectMatricesTest, ZeroScaleGivesIdentity) {
  TestObject* object = Make();
  // A turn is set beforehand so that the zero angles expected below prove that SetMl cleared it,
  // and did not just leave a new object's values.
  object->SetRotation(1, 1, 1);
  Matrix flat;
  flat.v1 = flat.v2 = flat.v3 = Vector();
  flat.offset = Vector(4, 5, 6);
  object->SetMl(flat);
  ExpectNear(object->GetRotation(), Vector(), 0, "rotation");
  ExpectNear(object->GetScale(), Vector(), 0, "scale");
  ExpectNear(object->GetRotationMatrix(), Matrix(), 0);
  ExpectNear(object->GetAxisResidual(), Matrix(), 0);
  ExpectNear(object->GetPosition(), Vector(4, 5, 6), 0, "position");
}

TEST_F(ObjectMatricesTest, VanishedAxisIsRestoredByALaterScale) {
  TestObject* object = Make();
  Matrix m;
  HpbToMatrix(m, 0.7f, 0.2f, -0.5f);
  const Matrix rotation = m;
  // The lengths are now 2, 0 and 1. The lost v2 direction can still be derived, because it is
  // perpendicular to the two remaining axes.
  m.v1.Scale(2);
  m.v2 = Vector();
  object->SetMl(m);
  EXPECT_FLOAT_EQ(object->GetScale().y, 0);
  Matrix back;
  ExpectNear(object->GetLocalMatrix(back), m, 1e-5f);
  // With the scale back at 1, v2 must reappear as the rotation's own unit axis, which shows that
  // the zero length was kept in the scale alone and did not spoil the rotation.
  object->SetScale(1, 1, 1);
  object->GetLocalMatrix(back);
  ExpectNear(back.v2, rotation.v2, 1e-5f, "restored v2");
}

TEST_F(ObjectMatricesTest, LocalMatrixRoundTripsForRandomMatrices) {
  // Rotated, scaled, mirrored and sheared matrices alike.
  TestObject* object = Make();
  for (int i = 0; i < 500; ++i) {
    Matrix m;
    m.offset = RandomVector(100);
    m.v1 = RandomVector(3);
    m.v2 = RandomVector(3);
    m.v3 = RandomVector(3);
    // Every third round replaces the random axes by a rotation; of those, odd rounds (3, 9, ...)
    // mirror v3 and even ones (0, 6, ...) stretch it. Angles up to 7 go past a full turn of about
    // 6.28.
    if (i % 3 == 0) {  // a proper rotation with a mirrored or scaled axis
      HpbToMatrix(m, Uniform(-7, 7), Uniform(-3, 3), Uniform(-7, 7));
      m.v1.Scale(Uniform(0.1f, 3));
      m.v3.Scale(i % 2 ? -1.0f : Uniform(0.1f, 3));
    }
    object->SetMl(m);
    Matrix back;
    object->GetLocalMatrix(back);
    SCOPED_TRACE(i);
    // The allowance grows with the offset, as float rounding does: an offset of (50, -30, 20)
    // gives 1e-5 * 100 = 1e-3, while a sum below 1 still gets 1e-5.
    ExpectNear(back, m, 1e-5f * std::max(1.0f, std::fabs(m.offset.x) + std::fabs(m.offset.y) + std::fabs(m.offset.z)));
    // Stops at the first bad round, so that one fault does not print hundreds of reports.
    if (HasFailure()) break;
  }
}

// A reader sets the saved rotation, then the saved matrix: a shear or mirror
// stays against that rotation, so that turning the object later (as a direction
// track does) turns the same shear as before the save.
TEST_F(ObjectMatricesTest, SetMlKeepingRotationTurnsTheSameShearLater) {
  // The first frame has v1 . v2 = 0.6, so its axes are not perpendicular, with determinant 1.2.
  // The second is sheared too, with determinant about -1.1. The third has perpendicular axes of
  // lengths 2, 1 and 0.5 and determinant -1, a mirror without shear.
  const struct {
    const char* name;
    Matrix m;
  } frames[] = {
      {"shear", Matrix(Vector(0, -60, 0), Vector(1, 0, 0), Vector(0.6f, 1, 0), Vector(0.2f, -0.3f, 1.2f))},
      {"mirrored shear",
       Matrix(Vector(0, 0, 70), Vector(0.8f, 0.2f, 0), Vector(0.6f, 1, 0.3f), Vector(-0.2f, 0.3f, -1.5f))},
      {"mirror", Matrix(Vector(1, 2, 3), Vector(0, 2, 0), Vector(1, 0, 0), Vector(0, 0, 0.5f))},
  };
  const Vector saved(0.9f, -0.4f, 0.6f), later(0.2f, 0.1f, 0.3f);
  for (const auto& f : frames) {
    SCOPED_TRACE(f.name);
    TestObject* original = Make();
    original->SetMl(f.m);
    // Turning after SetMl leaves the residual as it was, so the written matrix combines this
    // rotation with a shear or mirror that the angles alone cannot express.
    original->SetRotation(saved.x, saved.y, saved.z);
    Matrix written;
    original->GetLocalMatrix(written);

    TestObject* read = Make();
    const Vector &p = original->GetPosition(), &s = original->GetScale();
    read->SetPosition(p.x, p.y, p.z);
    read->SetScale(s.x, s.y, s.z);
    // The rotation has to be in place before the matrix arrives, because SetMlKeepingRotation
    // measures the residual against the rotation the object already has.
    read->SetRotation(saved.x, saved.y, saved.z);
    read->SetMlKeepingRotation(written);
    ExpectNear(read->GetRotation(), saved, 0, "rotation");
    Matrix back;
    // The factor 70 matches the largest offset among the frames.
    ExpectNear(read->GetLocalMatrix(back), written, 1e-5f * 70);

    // Equal matrices so far could still hide a different split between rotation and residual. A
    // common new rotation exposes it: the results agree only if both objects carry the same
    // residual.
    original->SetRotation(later.x, later.y, later.z);
    read->SetRotation(later.x, later.y, later.z);
    Matrix expected;
    ExpectNear(read->GetLocalMatrix(back), original->GetLocalMatrix(expected), 1e-5f * 70);
  }
}

// Read back against the saved rotation and scale, sheared and mirrored
// placements give the written matrix bit for bit, so that saving what was read
// writes the same file; the few that the search misses stay within rounding.
TEST_F(ObjectMatricesTest, SetMlKeepingRotationGivesMostMatricesBackBitForBit) {
  constexpr int32_t kPlacements = 2000;
  int32_t exact = 0;
  for (int32_t i = 0; i < kPlacements; ++i) {
    TestObject* original = Make();
    // Alternates the direction of the third axis, so that mirrored shears are covered as well as
    // plain ones.
    const float z = i % 2 ? 1.0f : -1.0f;
    original->SetMl(Matrix(RandomVector(100), Vector(1, Uniform(-0.7f, 0.7f), Uniform(-0.7f, 0.7f)),
                           Vector(Uniform(-0.7f, 0.7f), 1, Uniform(-0.7f, 0.7f)),
                           Vector(Uniform(-0.7f, 0.7f), Uniform(-0.7f, 0.7f), z)));
    original->SetRotation(Uniform(-7, 7), Uniform(-3, 3), Uniform(-7, 7));
    original->SetScale(Uniform(0.1f, 10), Uniform(0.1f, 10), Uniform(0.1f, 10));
    Matrix written;
    original->GetLocalMatrix(written);
    TestObject* read = Make();
    const Vector &p = original->GetPosition(), &s = original->GetScale(), &r = original->GetRotation();
    read->SetPosition(p.x, p.y, p.z);
    read->SetScale(s.x, s.y, s.z);
    read->SetRotation(r.x, r.y, r.z);
    read->SetMlKeepingRotation(written);
    Matrix back;
    read->GetLocalMatrix(back);
    // Counts exact matches only. A miss is not yet a failure, since the tolerance check below
    // still bounds it.
    if (MatrixSameBits(back, written)) ++exact;
    SCOPED_TRACE(i);
    ExpectNear(back, written, 1e-5f * 100);
    if (HasFailure()) break;
  }
  // 2000 * 99 / 100 = 1980, so at most 20 placements may differ in some bit. Multiplying first
  // keeps the integer division exact.
  EXPECT_GE(exact, kPlacements * 99 / 100);
}

// A matrix that is only another turn than the saved rotation takes its turn from
// the matrix, as SetMl does, and leaves no residual.
TEST_F(ObjectMatricesTest, SetMlKeepingRotationTakesAPlainTurnFromTheMatrix) {
  TestObject* object = Make();
  object->SetRotation(0.1f, 0, 0);
  Matrix turned;
  HpbToMatrix(turned, 0.5f, 0.2f, -0.1f);
  // Stretching an axis leaves the three perpendicular, so the matrix is still a rotation with a
  // scale, here (1, 2, 1), and needs no residual.
  turned.v2.Scale(2);
  turned.offset = Vector(4, 5, 6);
  object->SetMlKeepingRotation(turned);
  ExpectNear(object->GetRotation(), Vector(0.5f, 0.2f, -0.1f), 1e-5f, "rotation");
  ExpectNear(object->GetScale(), Vector(1, 2, 1), 1e-5f, "scale");
  // Tolerance 0: the residual has to be the identity itself, not merely close to it.
  ExpectNear(object->GetAxisResidual(), Matrix(), 0);
  Matrix back;
  ExpectNear(object->GetLocalMatrix(back), turned, 1e-5f);
}

// Where the arc cosine and sine of MatrixToHpb lose part of a turn (a bank near
// 0 or pi, a heading near a quarter turn, axes near vertical), the angles still
// take all of it: no turn is left in the residual to ride along under a later
// rotation, which a file read back would not have.
TEST_F(ObjectMatricesTest, SetMlPutsTheWholeTurnIntoTheAngles) {
  // A bank of 1e-4 shows the difficulty: its cosine is about 1 - 5e-9, which a float rounds to 1,
  // so an arc cosine alone would answer 0 and lose the bank.
  const struct {
    const char* name;
    Vector angles;
  } turns[] = {
      {"small bank", Vector(0.7f, -0.3f, 1e-4f)},
      {"bank near pi", Vector(2.1f, 0.4f, 3.1415927f - 2e-4f)},
      {"heading near a quarter turn", Vector(1.5707963f + 3e-4f, 0.2f, 0.5f)},
      {"an aimed camera's child", Vector(1.60093486f, 0.00341100805f, -1.03e-4f)},
      {"nearly vertical", Vector(0.3f, -1.5707963f, 2e-4f)},
  };
  const Vector scale(2.5f, 0.75f, 1), later(0.4f, -0.2f, 1.1f);
  for (const auto& t : turns) {
    SCOPED_TRACE(t.name);
    Matrix m;
    HpbToMatrix(m, t.angles.x, t.angles.y, t.angles.z);
    // Only v1 and v2 are stretched, as scale.z is 1.
    m.v1.Scale(scale.x);
    m.v2.Scale(scale.y);
    m.offset = Vector(3, -4, 5);
    TestObject* object = Make();
    object->SetMl(m);
    // Compared by bits, because even a tiny turn left here would be carried along by the later
    // rotation.
    EXPECT_TRUE(MatrixSameBits(object->GetAxisResidual(), Matrix()));
    Matrix back;
    ExpectNear(object->GetLocalMatrix(back), m, 2e-6f * scale.x);

    object->SetRotation(later.x, later.y, later.z);
    Matrix expected;
    HpbToMatrix(expected, later.x, later.y, later.z);
    // Uses the scale the object holds, not the table's, since taking the lengths from the matrix
    // may round them and the comparison below allows no difference.
    expected.v1.Scale(object->GetScale().x);
    expected.v2.Scale(object->GetScale().y);
    expected.v3.Scale(object->GetScale().z);
    expected.offset = m.offset;
    EXPECT_TRUE(MatrixSameBits(object->GetLocalMatrix(back), expected));
  }
}

TEST_F(ObjectMatricesTest, UnscaledMatrixIsRotationAndPosition) {
  TestObject* object = Make();
  object->SetPosition(1, 2, 3);
  // Unequal scales that must leave no trace in the result, which is compared with a matrix of unit
  // axes.
  object->SetScale(5, 6, 7);
  object->SetRotation(0.5f, 0.25f, 0.125f);
  Matrix unscaled, expected;
  HpbToMatrix(expected, 0.5f, 0.25f, 0.125f);
  expected.offset = Vector(1, 2, 3);
  ExpectNear(object->GetLocalMatrixUnscaled(unscaled), expected, 1e-6f);
}

TEST_F(ObjectMatricesTest, GlobalMatrixAndSetMgAlongTheTree) {
  ObjectListHead head;
  TestObject* parent = types_.NewObject(types_.polygon);
  // The parent belongs to a list head here and is not in the fixture's list, so TearDown leaves it
  // alone.
  head.InsertFirst(parent);
  parent->SetScale(2, 2, 2);
  parent->SetPosition(10, 0, 0);
  parent->SetRotation(0.3f, 0, 0);
  TestObject* child = MakeUnder(parent);
  TestObject* second = MakeUnder(parent);  // a first child now; child follows it
  TestObject* grandchild = MakeUnder(child);

  Matrix local, global;
  // Nothing lies above the parent, so its global and local matrices must be equal without
  // tolerance.
  ExpectNear(parent->GetGlobalMatrix(global), parent->GetLocalMatrix(local), 0);

  Matrix world;
  world.offset = Vector(1, 2, 3);
  world.v1 = Vector(3, 0, 0);
  world.v2 = Vector(0, 3, 0);
  world.v3 = Vector(0, 0, 3);
  // The requested world axes have length 3 and the parent already scales by 2, so the child's own
  // scale becomes 3 / 2 = 1.5.
  child->SetMg(world);
  ExpectNear(child->GetScale(), Vector(1.5f, 1.5f, 1.5f), 1e-5f, "half the scale");
  ExpectNear(child->GetGlobalMatrix(global), world, 1e-5f);

  // A free object takes the matrix as it is.
  TestObject* loose = Make();
  loose->SetMg(world);
  ExpectNear(loose->GetScale(), Vector(3, 3, 3), 1e-6f, "free scale");

  // Deeper: global = parent x child x grandchild, also through a non-first child.
  grandchild->SetPosition(0, 1, 0);
  Matrix expected, part;
  // Two buffers are needed because both local matrices are in use during the same multiplication.
  // The next line also has MatrixMul write its result over one of its factors.
  MatrixMul(expected, parent->GetLocalMatrix(part), child->GetLocalMatrix(local));
  MatrixMul(expected, expected, grandchild->GetLocalMatrix(local));
  ExpectNear(grandchild->GetGlobalMatrix(global), expected, 1e-5f);
  EXPECT_EQ(child->GetPrev(), second);  // not the first child
}

TEST_F(ObjectMatricesTest, BoxMatrixMapsTheUnitCubeOntoThePointBox) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    TestObject* parent = Make();
    parent->SetPosition(Uniform(-5, 5), Uniform(-5, 5), Uniform(-5, 5));
    parent->SetRotation(Uniform(-3, 3), Uniform(-1, 1), Uniform(-3, 3));
    // Unequal parent scales above a turned child shear the global matrix, so the box axes cannot
    // be assumed perpendicular.
    parent->SetScale(Uniform(0.5f, 2), Uniform(0.5f, 2), Uniform(0.5f, 2));
    TestObject* object = MakeUnder(parent);
    object->SetPosition(Uniform(-5, 5), Uniform(-5, 5), Uniform(-5, 5));
    object->SetRotation(Uniform(-3, 3), Uniform(-1, 1), Uniform(-3, 3));
    Vector points[10];
    // Starts inside out, far beyond the points' range of -4 to 4, so that the first point sets
    // both limits.
    Vector low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
    for (Vector& p : points) {
      p = RandomVector(4);
      low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
      high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    types_.SetPoints(object, points, 10);
    Matrix box, global;
    ASSERT_EQ(object->GetBoxMatrix(0, box), 1);
    object->GetGlobalMatrix(global);
    for (int corner = 0; corner < 8; ++corner) {
      // Bits 0, 1 and 2 of the number select the x, y and z side. Corner 5 (binary 101) is (1, -1,
      // 1) in the cube and (high.x, low.y, high.z) in the object's box.
      const Vector unit(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
      const Vector own(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y, corner & 4 ? high.z : low.z);
      Vector mapped, expected;
      Vector::MulMatrixTo(mapped, unit, box);
      Vector::MulMatrixTo(expected, own, global);
      ExpectNear(mapped, expected, 1e-3f, "corner");
    }
  }
}

TEST_F(ObjectMatricesTest, BoxMatrixWithChildrenAndWithoutPoints) {
  TestObject* object = Make();
  object->SetPosition(1, 2, 3);
  Matrix box, global;
  object->GetGlobalMatrix(global);
  // Spoils the box first, so that the comparison shows the call writes the global matrix even when
  // it answers 0 for want of points.
  box.offset = Vector(9, 9, 9);
  EXPECT_EQ(object->GetBoxMatrix(1, box), 0);
  ExpectNear(box, global, 0);

  // Points only in a grandchild, flat in z: the z axis keeps length 1.
  TestObject* child = MakeUnder(object);
  TestObject* grandchild = MakeUnder(child);
  child->SetPosition(10, 0, 0);
  const Vector points[2] = {{0, 0, 0}, {2, 4, 0}};
  types_.SetPoints(grandchild, points, 2);
  EXPECT_EQ(object->GetBoxMatrix(0, box), 0);
  ASSERT_EQ(object->GetBoxMatrix(1, box), 1);
  // The points span 0..2 and 0..4, so their middle is (1, 2, 0) and the half sizes are 1 and 2.
  // Adding the child's 10 and the object's (1, 2, 3) gives (12, 4, 3).
  ExpectNear(box.offset, Vector(1 + 10 + 1, 2 + 2, 3), 1e-5f, "centre");
  ExpectNear(box.v1, Vector(1, 0, 0), 1e-6f, "v1");
  ExpectNear(box.v2, Vector(0, 2, 0), 1e-6f, "v2");
  ExpectNear(box.v3, Vector(0, 0, 1), 1e-6f, "flat v3");
}

TEST_F(ObjectMatricesTest, ApplyMatrixToPointsWithAndWithoutDescendants) {
  TestObject* object = Make();
  TestObject* child = MakeUnder(object);
  const Vector one[1] = {{1, 1, 1}};
  types_.SetPoints(object, one, 1);
  types_.SetPoints(child, one, 1);
  Matrix twice;
  MatrixScaling(twice, Vector(2, 2, 2));
  ApplyMatrixToPoints(object, twice, 0);
  ExpectNear(object->GetPoints()[0], Vector(2, 2, 2), 0, "object");
  ExpectNear(child->GetPoints()[0], Vector(1, 1, 1), 0, "child untouched");
  // The second call doubles the object from 2 to 4 but the child only from 1 to 2, as the first
  // call did not reach it.
  ApplyMatrixToPoints(object, twice, 1);
  ExpectNear(object->GetPoints()[0], Vector(4, 4, 4), 0, "object again");
  ExpectNear(child->GetPoints()[0], Vector(2, 2, 2), 0, "child");
  EXPECT_EQ(child->updates, 1);
}

TEST_F(ObjectMatricesTest, TransformObjectTreeKeepsWorldPlacesAndPoints) {
  // Objects built in world coordinates: placements and points are world values.
  TestObject* parent = Make();
  TestObject* sibling = types_.NewObject(types_.polygon);
  // The sibling is neither a child nor in the fixture's list, so the test has to unlink and delete
  // it itself at the end.
  sibling->InsertAfter(parent);
  TestObject* child = MakeUnder(parent);
  parent->SetPosition(5, 0, 0);
  parent->SetRotation(0.5f, 0, 0);
  child->SetPosition(5, 3, 1);
  child->SetRotation(0.5f, 0.2f, 0);
  sibling->SetPosition(-2, 0, 0);
  const Vector worldPoints[3] = {{6, 3, 1}, {4, 3, 2}, {5, 5, 5}};
  types_.SetPoints(parent, worldPoints, 3);
  types_.SetPoints(child, worldPoints, 3);
  types_.SetPoints(sibling, worldPoints, 3);
  Matrix parentWorld, childWorld;
  // The expected places are read before the conversion, which overwrites the placements they come
  // from.
  parent->GetLocalMatrixUnscaled(parentWorld);
  child->GetLocalMatrixUnscaled(childWorld);

  TransformObjectTree(parent, Matrix(), 1);

  Matrix global;
  ExpectNear(parent->GetGlobalMatrix(global), parentWorld, 1e-5f);
  ExpectNear(child->GetGlobalMatrix(global), childWorld, 1e-5f);
  for (SceneObject* object : {static_cast<SceneObject*>(parent), static_cast<SceneObject*>(child),
                              static_cast<SceneObject*>(sibling)}) {
    object->GetGlobalMatrix(global);
    for (int i = 0; i < 3; ++i) {
      Vector world;
      Vector::MulMatrixTo(world, object->GetPoints()[i], global);
      ExpectNear(world, worldPoints[i], 1e-4f, "point back in the world");
    }
  }
  // The sibling sits at (-2, 0, 0) without a turn, so the world point (6, 3, 1) becomes (6 + 2, 3,
  // 1).
  ExpectNear(sibling->GetPoints()[0], Vector(8, 3, 1), 1e-5f, "sibling converted too");
  sibling->Unlink();
  sibling->Delete(1);
}

TEST_F(ObjectMatricesTest, TransformObjectTreeTreatsASingularFrameAsIdentity) {
  TestObject* object = Make();
  object->SetPosition(1, 2, 3);
  object->SetScale(4, 4, 4);
  Matrix singular;
  // One zero axis makes the determinant 0, so this frame has no inverse to convert with.
  singular.v1 = Vector();
  TransformObjectTree(object, singular, 0);
  ExpectNear(object->GetPosition(), Vector(1, 2, 3), 0, "position");
  // The scale of 4 is dropped, not divided out: the object ends with 1 on each axis.
  ExpectNear(object->GetScale(), Vector(1, 1, 1), 0, "scale ignored");
}

}  // namespace object_matrices_test
}  // namespace
}  // namespace vorlan
