/*
 * Runs Mirror, Transfer and Reset System on small cube scenes and compares local and global
 * matrices, points, undo steps and messages with values worked out by hand or recorded beforehand.
 * The fixture switches option dialogs off, so Mirror and Reset take their settings straight from
 * the records, while Transfer always opens and needs a handler that answers it. Handlers are
 * installed before the command, because the dialog runs inside that call. A tolerance of 0 in a
 * comparison means that the value must not have been touched at all.
 */
#include "geometry/functions/axis_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/functions/axis_system_dialogs.h"
#include "geometry/boolean/boolean_test_support.h"
#include "geometry/functions/functions_test_support.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace axis_system_test {

using namespace dialog_ids::AxisSystemDialogs;

using testing::ExpectVectorNear;

void ExpectMatrixNear(const Matrix& got, const Matrix& want, double tolerance, const std::string& what) {
  ExpectVectorNear(got.offset, want.offset, tolerance, what + " offset");
  ExpectVectorNear(got.v1, want.v1, tolerance, what + " v1");
  ExpectVectorNear(got.v2, want.v2, tolerance, what + " v2");
  ExpectVectorNear(got.v3, want.v3, tolerance, what + " v3");
}

Matrix Local(SceneObject* object) {
  Matrix m;
  return object->GetLocalMatrix(m);
}

Matrix Global(SceneObject* object) {
  Matrix m;
  return object->GetGlobalMatrix(m);
}

// Sets the three parts of the placement and returns the same object, so that the call can be
// nested inside Add.
SceneObject* Placed(SceneObject* object, const Vector& p, const Vector& hpb, const Vector& s) {
  object->SetPosition(p.x, p.y, p.z);
  object->SetRotation(hpb.x, hpb.y, hpb.z);
  object->SetScale(s.x, s.y, s.z);
  return object;
}

SceneObject* Cube(const char* name, float edge = 100.0f) {
  return testing::MakeCube(name, 0, 0, 0, edge);
}

class AxisSystemTest : public testing::ActiveDocumentTest {
 protected:
  void SetUp() override {
    ActiveDocumentTest::SetUp();
    GetApplication()->optionDialogs = 0;
  }
  // A rotated object inside a rotated, unevenly scaled parent, made active.
  SceneObject* Nested() {
    // The uneven scale makes the child's global axes skewed, which shows up a mirror that handles
    // the parent wrongly.
    SceneObject* parent = Add(Placed(Cube("Parent"), Vector(10, -20, 30), Vector(0.4f, -0.3f, 0.9f), Vector(2, 1, 0.5f)));
    SceneObject* child = Add(Placed(Cube("Child"), Vector(5, 6, -7), Vector(-0.7f, 0.2f, 0.3f), Vector(1, 3, 2)), parent);
    document.SetActiveObject(child);
    return child;
  }
  // Runs Transfer with the dialog answered by OK on what it shows.
  int32_t Transfer(int32_t position, int32_t scale, int32_t rotation, const char* name) {
    transferSettings.position = position;
    transferSettings.scale = scale;
    transferSettings.rotation = rotation;
    // The name goes into the record first; the dialog shows it, finds its match and stores that
    // when OK is sent.
    StrCopyBounded(transferSettings.object, name, kModellingNameLength);
    WhenValueDialogShown([](ValueDialog* d) { d->SendCommand(1); });
    return CmdTransfer(&document, nullptr);
  }
  int32_t Reset(int32_t normals, int32_t align, int32_t offsets, int32_t subObjects) {
    // The fields are filled by position, so this order must follow the declaration of
    // ResetSystemSettings.
    resetSystemSettings = ResetSystemSettings{normals, align, offsets, subObjects};
    return CmdResetSystem(&document, nullptr);
  }
};

TEST_F(AxisSystemTest, MirrorInTheObjectsAxesNegatesTheAxisNormalToThePlane) {
  const struct {
    int32_t plane;
    Vector v1, v2, v3;
  } cases[] = {
      {MIRROR_XY, Vector(2, 0, 0), Vector(0, 2, 0), Vector(0, 0, -2)},
      {MIRROR_ZY, Vector(-2, 0, 0), Vector(0, 2, 0), Vector(0, 0, 2)},
      {MIRROR_XZ, Vector(2, 0, 0), Vector(0, -2, 0), Vector(0, 0, 2)},
  };
  for (const auto& c : cases) {
    // Add makes a new first-level object the active one, so each round mirrors its own box.
    SceneObject* object = Add(Placed(Cube("Box"), Vector(1, 2, 3), Vector(), Vector(2, 2, 2)));
    mirrorSettings = MirrorSettings{c.plane, MIRROR_OBJECT};
    ASSERT_EQ(CmdMirror(&document, nullptr), 1);
    const Matrix m = Local(object);
    // The position (1, 2, 3) is expected unchanged, and the one negated axis keeps its length of
    // 2.
    ExpectMatrixNear(m, Matrix(Vector(1, 2, 3), c.v1, c.v2, c.v3), 1e-6, "plane " + std::to_string(c.plane));
  }
}

TEST_F(AxisSystemTest, MirrorInTheWorldReflectsTheGlobalAxesAndTwiceRestores) {
  // Indexed by the MirrorPlane value: XY flips z, ZY flips x and XZ flips y.
  const Vector flips[] = {Vector(1, 1, -1), Vector(-1, 1, 1), Vector(1, -1, 1)};
  for (int32_t system : {MIRROR_WORLD, MIRROR_OBJECT}) {
    for (int32_t plane : {MIRROR_XY, MIRROR_ZY, MIRROR_XZ}) {
      const std::string what = "system " + std::to_string(system) + " plane " + std::to_string(plane);
      SceneObject* object = Nested();
      const Matrix before = Local(object), globalBefore = Global(object);
      mirrorSettings = MirrorSettings{plane, system};
      ASSERT_EQ(CmdMirror(&document, nullptr), 1);
      if (system == MIRROR_WORLD) {
        // Each global axis reflected in the world plane; the origin stays.
        const Matrix g = Global(object);
        const Vector& f = flips[plane];
        ExpectVectorNear(g.offset, globalBefore.offset, 1e-4, what);
        const Vector* axes[] = {&globalBefore.v1, &globalBefore.v2, &globalBefore.v3};
        const Vector* got[] = {&g.v1, &g.v2, &g.v3};
        for (int32_t n = 0; n < 3; ++n) {
          // In the world the same component flips on all three axes, whereas the object system
          // negates one whole axis.
          ExpectVectorNear(*got[n], Vector(axes[n]->x * f.x, axes[n]->y * f.y, axes[n]->z * f.z), 1e-5, what);
        }
      }
      ASSERT_EQ(CmdMirror(&document, nullptr), 1);
      // A reflection is its own inverse, so the second run has to lead back to the first matrix,
      // up to rounding.
      ExpectMatrixNear(Local(object), before, 1e-5, what + " twice");
    }
  }
}

TEST_F(AxisSystemTest, TransferCopiesTheTargetsGlobalPlacementIntoTheActiveObjectsFrame) {
  SceneObject* holder = Add(Placed(Cube("Holder"), Vector(100, 0, 0), Vector(1.0f, 0, 0), Vector(2, 2, 2)));
  SceneObject* target = Add(Placed(Cube("Target"), Vector(0, 50, 0), Vector(0.3f, 0.2f, 0.1f), Vector(1, 1.5f, 1)), holder);
  // A parent scaled evenly, so that the target's axes stay perpendicular in its frame.
  SceneObject* parent = Add(Placed(Cube("Parent"), Vector(10, -20, 30), Vector(0.4f, -0.3f, 0.9f), Vector(2, 2, 2)));
  SceneObject* active = Add(Placed(Cube("Child"), Vector(5, 6, -7), Vector(-0.7f, 0.2f, 0.3f), Vector(1, 3, 2)), parent);
  document.SetActiveObject(active);
  const Matrix targetGlobal = Global(target);
  ASSERT_EQ(Transfer(1, 0, 1, "Target"), 1);
  const Matrix g = Global(active);
  ExpectVectorNear(g.offset, targetGlobal.offset, 1e-3, "position");
  Vector want, got;
  for (const auto& axes : {std::pair(&g.v1, &targetGlobal.v1), std::pair(&g.v3, &targetGlobal.v3)}) {
    // Directions are compared at unit length because scale was left out of this transfer: the
    // active object keeps its own scale of 1, 3, 2.
    ExpectVectorNear(Vector::Normalized(got, *axes.first), Vector::Normalized(want, *axes.second), 1e-4, "direction");
  }
  // Only the scale: a first-level object takes the doubled scale of a target in a
  // parent scaled by 2.
  SceneObject* plain = Add(Cube("Plain"));
  ASSERT_EQ(Transfer(0, 1, 0, "Target"), 1);
  // Without a parent the target's global axis lengths are taken as they are: the holder's 2 times
  // 1, 1.5 and 1 gives 2, 3 and 2.
  ExpectVectorNear(plain->GetScale(), Vector(2, 3, 2), 1e-5, "scale");
  ExpectVectorNear(plain->GetPosition(), Vector(), 0, "position kept");
  ExpectVectorNear(plain->GetRotation(), Vector(), 0, "rotation kept");
  // Both names were found, so no complaint was shown.
  EXPECT_TRUE(Messages().empty());
}

TEST_F(AxisSystemTest, TheTransferDialogShowsTheBestMatchAndRefusesUnknownNames) {
  Add(Cube("Target"));
  SceneObject* active = Add(Placed(Cube("Active"), Vector(7, 8, 9), Vector(), Vector(1, 1, 1)));
  GetApplication()->optionDialogs = 0;  // it opens all the same
  WhenValueDialogShown([](ValueDialog* d) {
    char shown[32] = {};
    Type(d, kNameEdit, "");
    d->GetString(kNameDisplay, shown, 32);
    EXPECT_STREQ(shown, "");
    // An empty name matches nothing, so OK is refused and the dialog is still open for the second
    // attempt.
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    // Part of the name in another case is enough to find the object.
    Type(d, kNameEdit, "targ");
    d->GetString(kNameDisplay, shown, 32);
    EXPECT_STREQ(shown, "Target");
    d->SendCommand(1);
  });
  ASSERT_EQ(CmdTransfer(&document, nullptr), 1);
  // The record holds the full name of the match, not the typed text.
  EXPECT_STREQ(transferSettings.object, "Target");
  // Exactly one message, from the refused OK; the later one passed in silence.
  EXPECT_EQ(Messages(), std::vector<std::string>{"Please select existing object"});
  // The handler ticks no box, so this depends on the record's position flag being on already. The
  // target lies at the origin, which moves the active object from (7, 8, 9) to zero.
  ExpectVectorNear(active->GetPosition(), Vector(), 0, "the target's position");
  // Cancelled: nothing changes and the command answers 0.
  active->SetPosition(1, 1, 1);
  WhenValueDialogShown([](ValueDialog* d) { d->SendCommand(2); });
  EXPECT_EQ(CmdTransfer(&document, nullptr), 0);
  ExpectVectorNear(active->GetPosition(), Vector(1, 1, 1), 0, "cancelled");
}

TEST_F(AxisSystemTest, ResetAxesNormalisesAndAlignsAsTheCrossProductsSay) {
  const float c = 0.5f, s = std::sqrt(3.0f) / 2;  // 60 degrees
  // The 60 degree case in numbers: s is 0.866 and c is 0.5. The first product has length 0.866,
  // the second 0.866 * 1 and the third 0.866 * 0.866 = 0.75. With normals switched off the earlier
  // lengths are put back, so axes of length 2 stay at 2. The last case checks that normalising
  // leaves a zero axis at zero.
  const struct {
    Matrix m;
    ResetSystemSettings settings;
    Vector v1, v2, v3;
  } cases[] = {
      {Matrix(Vector(), Vector(1, 1, 0), Vector(0, 1, 0), Vector(0, 0, 1)), {1, 1, 0, 0}, Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)},
      {Matrix(Vector(), Vector(1, 1, 0), Vector(0, 1, 0), Vector(0, 0, 1)), {0, 1, 0, 0}, Vector(std::sqrt(2.0f), 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)},
      // Unit axes at 60 degrees come out with the lengths sin, sin and sin squared.
      {Matrix(Vector(), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, c, s)), {1, 1, 0, 0}, Vector(s, 0, 0), Vector(0, s * s, -s * c), Vector(0, s * s * c, s * s * s)},
      // Without normals each axis keeps its length.
      {Matrix(Vector(), Vector(2, 0, 0), Vector(0, 2, 0), Vector(0, 2 * c, 2 * s)), {0, 1, 0, 0}, Vector(2, 0, 0), Vector(0, 2 * s, -2 * c), Vector(0, 2 * c, 2 * s)},
      {Matrix(Vector(), Vector(3, 0, 0), Vector(0, 1, 0), Vector(0, 0, 0)), {1, 0, 0, 0}, Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 0)},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Matrix r = ResetAxes(cases[i].m, cases[i].settings);
    ExpectMatrixNear(r, Matrix(Vector(), cases[i].v1, cases[i].v2, cases[i].v3), 1e-6, "case " + std::to_string(i));
  }
}

TEST_F(AxisSystemTest, ResetSystemWithOffsetsKeepsTheGeometryInTheWorldUnderOneUndoStep) {
  SceneObject* object = Add(Placed(Cube("Box"), Vector(10, 0, 0), Vector(), Vector(3, 1, 1)));
  // Both are taken before the first reset: the corner in the world, at x = 10 + 3 * local.x, and
  // the same point in the object's own coordinates.
  const Vector corner = testing::GlobalPoint(object, 0), local = object->GetPoints()[0];
  // Axis normals only: the object shrinks in the world.
  ASSERT_EQ(Reset(1, 0, 0, 0), 1);
  ExpectVectorNear(object->GetScale(), Vector(1, 1, 1), 1e-6, "scale");
  // The factor 3 is gone from the matrix and the points haven't changed, so the corner moves
  // towards the origin of the object.
  EXPECT_NEAR(testing::GlobalPoint(object, 0).x, 10 + local.x, 1e-4);
  ASSERT_EQ(document.GetUndoBuffer()->Undo(), 1);
  // Fetched again after Undo, which may have put another object in place of the old pointer.
  object = document.GetActiveObject();
  ExpectVectorNear(object->GetScale(), Vector(3, 1, 1), 0, "undone");
  // With offsets the points take the scale instead.
  ASSERT_EQ(Reset(1, 0, 1, 0), 1);
  ExpectVectorNear(object->GetScale(), Vector(1, 1, 1), 1e-6, "scale");
  // The factor that left the matrix is now in the points, which is why the world position below
  // agrees with the recorded corner.
  ExpectVectorNear(object->GetPoints()[0], Vector(3 * local.x, local.y, local.z), 1e-3, "points");
  ExpectVectorNear(testing::GlobalPoint(object, 0), corner, 1e-3, "world");
  EXPECT_EQ(document.GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_FULL_R);
  ASSERT_EQ(document.GetUndoBuffer()->Undo(), 1);
  object = document.GetActiveObject();
  ExpectVectorNear(object->GetScale(), Vector(3, 1, 1), 0, "undone scale");
  ExpectVectorNear(object->GetPoints()[0], local, 0, "undone points");
  // One Undo has emptied the buffer, so the second reset recorded its matrix and point changes as
  // a single step.
  EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0);
}

TEST_F(AxisSystemTest, ResetSubObjectsResetsEveryChildAndKeepsTheWorldWithOffsets) {
  SceneObject* top = Add(Placed(Cube("Top"), Vector(0, 5, 0), Vector(0.3f, 0, 0), Vector(2, 1, 1)));
  SceneObject* child = Add(Placed(Cube("Child"), Vector(50, 0, 0), Vector(0, 0.5f, 0), Vector(1, 4, 1)), top);
  SceneObject* grand = Add(Placed(Cube("Grand"), Vector(0, 0, 30), Vector(), Vector(1, 1, 5)), child);
  document.SetActiveObject(top);
  // World positions are recorded for all three levels before the reset. A child's position depends
  // on the matrices above it, so an error higher up would show here too.
  const Vector corners[] = {testing::GlobalPoint(top, 3), testing::GlobalPoint(child, 3), testing::GlobalPoint(grand, 3)};
  ASSERT_EQ(Reset(1, 1, 1, 1), 1);
  const SceneObject* objects[] = {top, child, grand};
  for (int32_t i = 0; i < 3; ++i) {
    SceneObject* o = const_cast<SceneObject*>(objects[i]);
    ExpectVectorNear(o->GetScale(), Vector(1, 1, 1), 1e-5, o->GetName());
    ExpectVectorNear(testing::GlobalPoint(o, 3), corners[i], 1e-3, o->GetName());
  }
  // Without sub-objects the children keep their matrices (and with offsets their place).
  const Matrix childBefore = Local(child);
  // Gives the top object something to reset again; its children must then keep their local
  // matrices bit for bit.
  top->SetScale(2, 2, 2);
  ASSERT_EQ(Reset(1, 1, 0, 0), 1);
  ExpectMatrixNear(Local(child), childBefore, 0, "child untouched");
}

TEST_F(AxisSystemTest, ProtectedObjectsKeepTheirMatrixAndPointsWhileTheCommandsAnswer1) {
  Add(Cube("Target"));
  SceneObject* object = Add(Placed(Cube("Guarded"), Vector(1, 2, 3), Vector(0.2f, 0, 0), Vector(3, 1, 1)));
  // The tag makes the object protected. The setters then leave its matrix alone, and the reset
  // skips moving its points, which would otherwise shift against an unchanged matrix.
  ASSERT_NE(object->MakeTag(TAG_PROTECTION, 0, nullptr), nullptr);
  const Matrix before = Local(object);
  const Vector point = object->GetPoints()[0];
  mirrorSettings = MirrorSettings{MIRROR_XY, MIRROR_WORLD};
  EXPECT_EQ(CmdMirror(&document, nullptr), 1);
  EXPECT_EQ(Transfer(1, 1, 1, "Target"), 1);
  // Offsets are on, since this is the setting under which the points could move.
  EXPECT_EQ(Reset(1, 1, 1, 0), 1);
  ExpectMatrixNear(Local(object), before, 0, "matrix");
  ExpectVectorNear(object->GetPoints()[0], point, 0, "points");
}

TEST_F(AxisSystemTest, EmptyObjectsSingularParentsNanAndDeepTreesCrashNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A scale of zero makes this matrix singular, so inverting it for the empty object inside is the
  // case under test.
  SceneObject* flat = Add(Placed(Cube("Flat"), Vector(), Vector(), Vector(0, 0, 0)));
  SceneObject* inside = Add(Placed(CreatePolygonObject("Empty", 0, 0, 0, 0), Vector(1, 1, 1), Vector(), Vector(1, 1, 1)), flat);
  // Not-a-number values in position, rotation and scale pass through normalising, cross products
  // and inversion.
  SceneObject* broken = Add(Placed(Cube("Broken"), Vector(nan, 0, 0), Vector(nan, 0, 0), Vector(1, nan, 1)));
  SceneObject* deep = Add(Cube("Deep"));
  SceneObject* parent = deep;
  // Each cube becomes the parent of the next, and at the end parent is the innermost of the 100
  // levels. The scales can multiply up to 1.5 to the power of 100, about 4e17, which still fits in
  // a float.
  for (int32_t i = 0; i < 100; ++i) parent = Add(Placed(Cube("Level"), Vector(1, 0, 0), Vector(0.1f, 0, 0), Vector(1.5f, 1, 1)), parent);
  Add(Cube("Target"), parent);
  // The results are not compared, just the answer 1. Starting at deep, the reset recurses through
  // the whole chain, and the target lies below the active object.
  for (SceneObject* active : {inside, broken, deep, parent}) {
    document.SetActiveObject(active);
    for (int32_t system : {MIRROR_WORLD, MIRROR_OBJECT}) {
      mirrorSettings = MirrorSettings{MIRROR_ZY, system};
      EXPECT_EQ(CmdMirror(&document, nullptr), 1);
    }
    EXPECT_EQ(Transfer(1, 1, 1, "Target"), 1);
    EXPECT_EQ(Reset(1, 1, 1, 1), 1);
    // Aligning without normals takes the branch that measures the axes and puts their lengths
    // back.
    EXPECT_EQ(Reset(0, 1, 1, 1), 1);
  }
}

TEST_F(AxisSystemTest, TheResetAndMirrorDialogsEditTheirRecords) {
  Add(Cube("Box"));
  GetApplication()->optionDialogs = 1;
  WhenValueDialogShown([](ValueDialog* d) {
    // These checks depend on the settings the record holds when the test starts: normals on,
    // offsets off.
    EXPECT_EQ(d->DialogWindow::GetCheck(1379), 1);
    EXPECT_EQ(d->DialogWindow::GetCheck(1381), 0);
    d->SetCheck(1379, 0);
    d->SetCheck(1382, 1);
    d->SendCommand(1);
  });
  ASSERT_EQ(RunResetSystemDialog(&document, nullptr), 1);
  EXPECT_EQ(resetSystemSettings.axisNormals, 0);
  // Never touched in the handler, so it shows that reading the checks back keeps the other values.
  EXPECT_EQ(resetSystemSettings.alignOrthogonally, 1);
  EXPECT_EQ(resetSystemSettings.resetSubObjects, 1);
  WhenValueDialogShown([](ValueDialog* d) {
    EXPECT_EQ(d->DialogWindow::GetSelection(kSystem), MIRROR_OBJECT);
    d->SetSelection(kPlane, MIRROR_XZ);
    d->SetSelection(kSystem, MIRROR_WORLD);
    d->SendCommand(1);
  });
  ASSERT_EQ(RunMirrorDialog(&document, nullptr), 1);
  EXPECT_EQ(mirrorSettings.plane, MIRROR_XZ);
  EXPECT_EQ(mirrorSettings.system, MIRROR_WORLD);
  // Cancel restores the record.
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetSelection(kPlane, MIRROR_XY);
    // Makes OnCommand write the new plane into the record before the cancel arrives. The record
    // then has to be restored, not merely left unwritten.
    d->SendCommand(kPlane);
    d->SendCommand(2);
  });
  EXPECT_EQ(CmdMirror(&document, nullptr), 0);
  EXPECT_EQ(mirrorSettings.plane, MIRROR_XZ);
}

}  // namespace axis_system_test
}  // namespace
}  // namespace vorlan
