#include "editor/tools/path_tool_action.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "editor/tools/path_handle.h"
#include "editor/tools/path_test_support.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace path_tool_action_test {

using testing::ExpectNear;
using testing::MouseStep;
using testing::Steps;

std::vector<PSRKeyData> PathOf(SceneObject* object) {
  std::vector<PSRKeyData> out;
  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
    for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
      for (Key* key = s->GetFirstKey(); key; key = key->GetNext())
        out.push_back(*PSRKeyData::Of(key));
    }
  }
  return out;
}

bool SameBits(const std::vector<PSRKeyData>& a, const std::vector<PSRKeyData>& b) {
  return a.size() == b.size() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(PSRKeyData)) == 0;
}

float Angle(const Vector& a, const Vector& b) {
  return std::acos(VectorDot(a, b) / (Vector::Length(a) * Vector::Length(b)));
}

class PathToolTest : public testing::PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    track = AddTrack();
    AddKey(track, {0, 0, 0}, {0, 40, 0}, {30, 0, 0});
    AddKey(track, {200, 0, 0}, {-20, 0, 0}, {20, 10, 0});
  }
  Key* FirstKey() { return cube->GetFirstTrack()->GetFirstSequence()->GetFirstKey(); }
  int32_t PressAt(const Vector& local, const std::vector<MouseStep>& steps) {
    int32_t x, y;
    At(local, &x, &y);
    return Drag(steps, 1, x, y);
  }
  // The undo that replaced the cube's copy back into the scene.
  void Reload() {
    cube = parent->GetDown();
    track = cube->GetFirstTrack();
  }

  Track* track = nullptr;
};

// In the Object and Model modes a press on a key point drags the key, whatever
// the edit action; the object follows only when the time is set again.
TEST_F(PathToolTest, APressOnAKeyPointDragsTheKeyNotTheObject) {
  for (int32_t mode : {TOOL_MODE_OBJECT, TOOL_MODE_MODEL}) {
    SCOPED_TRACE(mode);
    document.SetToolMode(mode);
    SetAction(EDIT_SCALE, 1);
    const Vector position = cube->GetPosition();
    EXPECT_EQ(PressAt({0, 0, 0}, Steps(2, -10, 0)), 1);
    ExpectNear(PSRKeyData::Of(FirstKey())->value, Vector(20, 0, 0), 1e-4f);
    EXPECT_EQ(std::memcmp(&cube->GetPosition(), &position, sizeof(Vector)), 0);
    EXPECT_EQ(Undo()->GetLastEntry()->kind, UNDO_KEY_DATA);
    ASSERT_EQ(GetEventList().Count(), 1);
    EXPECT_EQ(GetEventList().Pending(0).level, ACTIVE_OBJECT_CHANGED);
    EXPECT_EQ(GetEventList().Pending(0).p1, 2);
    InitEventList();

    Time at;
    document.SetTime(at.SetSeconds(0), 0, 0, 0, 0);
    ExpectNear(cube->GetPosition(), Vector(20, 0, 0), 1e-3f);
    Undo()->Undo();
    ExpectNear(PSRKeyData::Of(FirstKey())->value, Vector(0, 0, 0), 0.0f);
  }
}

// A right tangent end: without Shift the left tangent keeps its angle to it and
// its share of the length; with Shift only the right one changes.
TEST_F(PathToolTest, ATangentEndTurnsTheOtherUnlessShiftIsHeld) {
  document.SetToolMode(TOOL_MODE_ANIMATION_PATH);
  for (int32_t shift : {0, 1}) {
    SCOPED_TRACE(shift);
    window.shift = shift;
    const PSRKeyData start = *PSRKeyData::Of(FirstKey());
    EXPECT_EQ(PressAt({30, 0, 0}, Steps(1, 0, -20)), 1);
    const PSRKeyData now = *PSRKeyData::Of(FirstKey());
    EXPECT_EQ(now.right.x, 30.0f);
    EXPECT_NEAR(std::fabs(now.right.y), 20.0f, 1e-4f);
    EXPECT_EQ(std::memcmp(&now.value, &start.value, sizeof(Vector)), 0);
    if (shift) {
      EXPECT_EQ(std::memcmp(&now.left, &start.left, sizeof(Vector)), 0);
    } else {
      EXPECT_NEAR(Angle(now.left, now.right), Angle(start.left, start.right), 1e-5f);
      EXPECT_NEAR(Vector::Length(now.left) / Vector::Length(start.left),
                  Vector::Length(now.right) / Vector::Length(start.right), 1e-5f);
      EXPECT_EQ(now.left.z, 0.0f);
    }
    Undo()->Undo();
  }
  window.shift = 0;
}

// Move of the whole path shifts every key of every sequence and track and
// keeps the tangents; Esc gives back every key bit for bit.
TEST_F(PathToolTest, MovingTheWholePathAndEscape) {
  AddKey(track, {0, 100, 0}, {1, 2, 3}, {4, 5, 6}, 1);
  AddKey(AddTrack(), {-300, 0, 50}, {7, 0, 0}, {0, 8, 0});
  document.SetToolMode(TOOL_MODE_ANIMATION_PATH);
  SetAction(EDIT_MOVE, 1);
  const std::vector<PSRKeyData> before = PathOf(cube);
  ASSERT_EQ(before.size(), 4u);
  const Vector empty(300, -150, 0);  // no handle there

  EXPECT_EQ(PressAt(empty, Steps(3, -10, 5)), 1);
  EXPECT_EQ(Undo()->GetLastEntry()->kind, UNDO_OBJECT_FULL);
  EXPECT_EQ(GetEventList().Pending(0).p1, 2);
  const std::vector<PSRKeyData> after = PathOf(cube);
  Vector d;
  VectorSub(d, after[0].value, before[0].value);
  EXPECT_NEAR(d.x, 30, 1e-4f);
  EXPECT_NEAR(std::fabs(d.y), 15, 1e-4f);
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(i);
    Vector expected;
    ExpectNear(after[i].value, VectorAdd(expected, before[i].value, d), 1e-4f);
    ExpectNear(after[i].left, before[i].left, 0.0f);
    ExpectNear(after[i].right, before[i].right, 0.0f);
  }
  Undo()->Undo();
  Reload();

  // Esc, in a whole-path drag and in a handle drag.
  for (const Vector& press : {empty, Vector(0, 40, 0)}) {
    EXPECT_EQ(PressAt(press, Steps(3, -10, 5) + std::vector<MouseStep>{{0, 0, 1, 0, 1}}), 1);
    Reload();
    EXPECT_TRUE(SameBits(PathOf(cube), before));
  }
}

// Tracks, sequences and keys pair by order; what has no partner in the copy
// stays as it is.
TEST_F(PathToolTest, KeysWithoutAPartnerInTheCopyStay) {
  AddKey(track, {400, 0, 0});
  Key* lone = AddKey(AddTrack(), {7, 7, 7});
  Track* stored = AddTrack(parent);
  AddKey(stored, {1, 1, 1}, {1, 0, 0}, {0, 1, 0});
  AddKey(stored, {2, 2, 2});
  PathToolAction action;
  action.tracks = cube->GetFirstTrack();
  action.copy_tracks = stored;
  action.action = EDIT_MOVE;
  action.object_system = 1;
  action.Apply(Vector(5, 0, 0), 0);
  const std::vector<PSRKeyData> path = PathOf(cube);
  ExpectNear(path[0].value, Vector(6, 1, 1), 0.0f);
  ExpectNear(path[0].right, Vector(0, 1, 0), 0.0f);
  ExpectNear(path[1].value, Vector(7, 2, 2), 0.0f);
  ExpectNear(path[2].value, Vector(400, 0, 0), 0.0f);
  ExpectNear(PSRKeyData::Of(lone)->value, Vector(7, 7, 7), 0.0f);
}

}  // namespace path_tool_action_test
}  // namespace
}  // namespace vorlan
