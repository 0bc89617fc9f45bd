#include "scene/inverse_kinematics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/math/rotation.h"
#include "scene/files/data_stream.h"
#include "scene/documents/document.h"
#include "scene/documents/document_test_support.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/tags/kinematic_tag.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace inverse_kinematics_test {

// 45 degrees in radians, so a quarter turn is written 2 * kQuarter.
constexpr float kQuarter = float(std::numbers::pi / 4.0);

Vector GlobalPosition(const SceneObject* object) {
  Matrix m;
  return object->GetGlobalMatrix(m).offset;
}

float Distance(const Vector& a, const Vector& b) {
  Vector d;
  return Vector::Length(VectorSub(d, a, b));
}

// root -> upper -> lower -> end, each link 100 units along the given direction.
class KinematicsTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs without the kinematic tag
  // type.
  void SetUp() override {
    testing::RegisterDocumentStandIns();
    TypeEntry* entry = nullptr;
    ASSERT_TRUE(TypeRegistry::Find(TAG_KINEMATIC, &entry, TYPE_TAG));
  }

  // Positions are relative to the parent: a link of (0, 100, 0) puts the end at (0, 300, 0) in the
  // world. All four pointers are replaced, so a rebuild needs no cleanup beyond emptying the
  // document.
  void Build(const Vector& link) {
    root = Add(nullptr, Vector());
    upper = Add(root, link);
    lower = Add(upper, link);
    end = Add(lower, link);
  }

  SceneObject* Add(SceneObject* parent, const Vector& position) {
    SceneObject* object = AllocObject(OBJECT_POLYGON);
    object->SetPosition(position.x, position.y, position.z);
    document.InsertObject(object, parent, nullptr, 0);
    return object;
  }

  // The record stays with the tag, and the solver looks it up at every joint, so edits through
  // this pointer count from the next solve on.
  KinematicTagData* Joint(SceneObject* object) {
    Tag* tag = object->MakeTag(TAG_KINEMATIC, 0, nullptr);
    return tag ? static_cast<KinematicTagData*>(tag->GetData()) : nullptr;
  }

  static void ExpectOrthonormal(const SceneObject* object) {
    Matrix m;
    object->GetGlobalMatrix(m);
    const Vector* axes[] = {&m.v1, &m.v2, &m.v3};
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(Vector::Length(*axes[i]), 1.0f, 1e-5f);
      for (int32_t j = i + 1; j < 3; ++j) EXPECT_NEAR(VectorDot(*axes[i], *axes[j]), 0.0f, 1e-5f);
    }
  }

  // Compares only the diagonal with the identity's, which changes with the square of a small
  // angle: 0.005 radians about z lowers v1.x and v2.y by 0.0000125 each, and the sum of 0.000025
  // still passes the threshold.
  static bool TurnedInWorld(const SceneObject* object) {
    Matrix m;
    object->GetGlobalMatrix(m);
    return std::fabs(m.v1.x - 1.0f) + std::fabs(m.v2.y - 1.0f) + std::fabs(m.v3.z - 1.0f) > 1e-5f;
  }

  Document document;
  SceneObject* root = nullptr;
  SceneObject* upper = nullptr;
  SceneObject* lower = nullptr;
  SceneObject* end = nullptr;
};

TEST_F(KinematicsTest, OnePassBringsTheEndNearerAndKeepsTheMatricesOrthonormal) {
  Build(Vector(0.0f, 100.0f, 0.0f));
  Vector d(120.0f, -60.0f, 40.0f);
  Vector target;
  VectorAdd(target, GlobalPosition(end), d);
  float before = Vector::Length(d);
  for (int32_t pass = 0; pass < 4; ++pass) {
    SolveInverseKinematics(end, d.x, d.y, d.z);
    // The solver takes an offset from the end's current position, so what is left to the fixed
    // target is measured again after each pass.
    VectorSub(d, target, GlobalPosition(end));
    const float now = Distance(GlobalPosition(end), target);
    EXPECT_LT(now, before) << pass;
    before = now;
    for (SceneObject* o : {root, upper, lower, end}) ExpectOrthonormal(o);
  }

  // Called on an object with children, that object is the first joint.
  const Vector lowerRotation = lower->GetRotation();
  const Vector upperRotation = upper->GetRotation();
  SolveInverseKinematics(lower, 30.0f, 0.0f, 0.0f);
  Vector change;
  EXPECT_EQ(Vector::AnyDiffers(VectorSub(change, lowerRotation, lower->GetRotation()), 0.0f), 1);
  // The walk goes on above the object it was called on, so the parent turns too.
  EXPECT_EQ(Vector::AnyDiffers(VectorSub(change, upperRotation, upper->GetRotation()), 0.0f), 1);
}

TEST_F(KinematicsTest, DampingAnchorsAndNearTargetsStopTheirJoints) {
  struct Case {
    const char* what;
    float dx;
    bool dampLower;
    bool anchorUpper;
    bool lowerTurns, upperTurns, rootTurns;
  } cases[] = {
      {"free", 100.0f, false, false, true, true, true},
      {"damping 1 on the first joint", 100.0f, true, false, false, true, true},
      {"anchor on the upper link", 100.0f, false, true, true, false, false},
      {"target 0.5 away", 0.5f, false, false, true, false, false},
  };
  for (const Case& c : cases) {
    // Leaves the fixture's pointers stale until Build sets them again.
    document.FreeContents();
    Build(Vector(0.0f, 100.0f, 0.0f));
    // Damping 1 gives weight 0, so the solver skips this joint but still moves on to its parent.
    if (c.dampLower) Joint(lower)->damping = 1.0f;
    if (c.anchorUpper) {
      ASSERT_NE(upper->MakeTag(TAG_ANCHOR, 0, nullptr), nullptr);
    }
    // With dx 0.5 the squared distance is 0.25, below the solver's 0.5, but the first joint is
    // exempt from that check and turns; the walk then stops at the upper link.
    SolveInverseKinematics(end, c.dx, 0.0f, 0.0f);
    // Links keep their orientation in the world unless their joint turned them.
    EXPECT_EQ(TurnedInWorld(lower), c.lowerTurns) << c.what;
    EXPECT_EQ(TurnedInWorld(upper), c.upperTurns) << c.what;
    EXPECT_EQ(TurnedInWorld(root), c.rootTurns) << c.what;
  }

  // Along the link nothing turns.
  document.FreeContents();
  Build(Vector(0.0f, 100.0f, 0.0f));
  // The wanted direction equals the link's own, so the cross product is zero and each joint is
  // passed over.
  SolveInverseKinematics(end, 0.0f, 50.0f, 0.0f);
  for (SceneObject* o : {root, upper, lower}) EXPECT_EQ(Vector::AnyDiffers(o->GetRotation(), 0.0f), 0);
}

TEST_F(KinematicsTest, HeadingLimitStopsTheJoint) {
  // Only the first joint works; the end should swing a quarter turn about the vertical.
  Build(Vector(100.0f, 0.0f, 0.0f));
  ASSERT_NE(upper->MakeTag(TAG_ANCHOR, 0, nullptr), nullptr);
  // The arm (100, 0, 0) plus the offset gives (0, 0, 100), exactly 90 degrees away.
  SolveInverseKinematics(end, -100.0f, 0.0f, 100.0f);
  EXPECT_NEAR(std::fabs(lower->GetRotation().x), 2.0f * kQuarter, 1e-4f);

  document.FreeContents();
  Build(Vector(100.0f, 0.0f, 0.0f));
  ASSERT_NE(upper->MakeTag(TAG_ANCHOR, 0, nullptr), nullptr);
  KinematicTagData* limits = Joint(lower);
  limits->limit_h = 1;
  // The same 90 degree turn is now cut to the record's default range, which ends at 45.
  SolveInverseKinematics(end, -100.0f, 0.0f, 100.0f);
  EXPECT_NEAR(std::fabs(lower->GetRotation().x), kQuarter, 1e-5f);
}

TEST_F(KinematicsTest, GlobalRotationMatchesTheAxesUnderARotatedParent) {
  Build(Vector(0.0f, 100.0f, 0.0f));
  root->SetRotation(0.3f, 0.2f, 0.1f);
  Matrix wanted;
  HpbToMatrix(wanted, 1.0f, -0.4f, 0.5f);
  SetGlobalRotation(upper, wanted);
  Matrix global;
  upper->GetGlobalMatrix(global);
  EXPECT_NEAR(global.v1.x, wanted.v1.x, 1e-5f);
  EXPECT_NEAR(global.v2.y, wanted.v2.y, 1e-5f);
  EXPECT_NEAR(global.v3.z, wanted.v3.z, 1e-5f);

  // A minimum above the maximum wins.
  KinematicTagData* limits = Joint(lower);
  limits->limit_b = 1;
  limits->minimum.z = 0.5f;
  limits->maximum.z = 0.2f;
  Matrix flat;
  // The maximum is applied first and the minimum last, so whatever the bank angle was, it ends at
  // exactly 0.5.
  SetGlobalRotation(lower, flat);
  EXPECT_FLOAT_EQ(lower->GetRotation().z, 0.5f);
}

TEST(KinematicTagDataTest, StoredFormRoundTripsAndShortRecordsStopTheStream) {
  KinematicTagData data;
  EXPECT_FLOAT_EQ(data.minimum.y, -kQuarter);
  EXPECT_FLOAT_EQ(data.maximum.z, kQuarter);
  data.limit_p = 1;
  data.minimum = Vector(-1.0f, -2.0f, -3.0f);
  data.damping = 0.25f;
  const testing::Bytes bytes = testing::WrittenBytes([&](DataStream* s) { data.Write(s); });
  // Three one-byte flags and seven four-byte floats: 3 + 28.
  ASSERT_EQ(bytes.size(), 31u);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_NE(bytes[1], 0);

  KinematicTagData back;
  ASSERT_EQ(testing::ReadFromBytes(bytes, [&](DataStream* s) { EXPECT_EQ(back.Read(s, 0), 1); }), FILE_RESULT_OK);
  // Comparing the rewritten bytes covers every stored field at once.
  EXPECT_EQ(testing::WrittenBytes([&](DataStream* s) { back.Write(s); }), bytes);
  KinematicTagData untouched;
  // With -1 the read still succeeds, but the set limit_p in the bytes does not reach the record.
  ASSERT_EQ(testing::ReadFromBytes(bytes, [&](DataStream* s) { EXPECT_EQ(untouched.Read(s, -1), 1); }),
            FILE_RESULT_OK);
  EXPECT_EQ(untouched.limit_p, 0);
  // Nothing at all, the flags alone, a cut inside the floats, and one byte short of the whole.
  for (size_t length : {0u, 3u, 20u, 30u}) {
    KinematicTagData cut;
    EXPECT_NE(testing::ReadFromBytes(testing::Bytes(bytes.begin(), bytes.begin() + length),
                                     [&](DataStream* s) { cut.Read(s, 0); }),
              FILE_RESULT_OK);
  }

  // The tag copies, writes and reads its record whole.
  testing::RegisterDocumentStandIns();
  Tag* tag = AllocTag(TAG_KINEMATIC, 0);
  ASSERT_NE(tag, nullptr);
  TagInfo info;
  tag->GetInfo(&info);
  // Packs four fields into one number: 3 is 1 + 2, a user tag shown in managers, with the other
  // two fields 0.
  EXPECT_EQ(info.isUserTag + info.shownInManagers * 2 + info.multipleAllowed * 4 + info.value * 8, 3);
  *static_cast<KinematicTagData*>(tag->GetData()) = back;
  Tag* copy = tag->Clone(nullptr, 0);
  ASSERT_NE(copy, nullptr);
  // Equal bytes also show that the tag writes nothing around its record.
  EXPECT_EQ(testing::WrittenBytes([&](DataStream* s) { copy->Write(s, nullptr); }), bytes);
  // Neither tag was put into a document, so the test deletes both itself.
  copy->Delete(1);
  tag->Delete(1);
}

}  // namespace inverse_kinematics_test
}  // namespace
}  // namespace vorlan
