// Position track to spline and back, for objects at the top level and under a
// moved and turned parent.
#include <cmath>

#include "editor/window/main_window_commands_test_support.h"
#include "editor/window/position_track_spline.h"
#include "geometry/spline/spline_test_support.h"
#include "platform/os/res_string.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tags/tangent_tag.h"
#include "scene/tracks/track.h"

namespace vorlan::testing {
namespace {
namespace position_track_spline_test {

constexpr int32_t kFps = 25;

struct KeyValues {
  int32_t frame;
  Vector value, left, right;
};

Time Frames(int32_t frame) {
  Time t;
  t.Set(frame, kFps);
  return t;
}

// The object's position keys in order.
std::vector<PSRKeyData> Keys(Track* track) {
  std::vector<PSRKeyData> keys;
  for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
    for (Key* k = s->GetFirstKey(); k; k = k->GetNext()) keys.push_back(*PSRKeyData::Of(k));
  }
  return keys;
}

std::vector<float> KeyTimes(Track* track) {
  std::vector<float> times;
  for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
    for (Key* k = s->GetFirstKey(); k; k = k->GetNext()) times.push_back(k->GetTime().Get());
  }
  return times;
}

Track* LastTrack(SceneObject* object) {
  Track* last = nullptr;
  for (Track* t = object->GetFirstTrack(); t; t = t->GetNext()) last = t;
  return last;
}

// Answers the object dialog with a name typed into its search field.
void AnswerName(const char* name) {
  WhenDialogOpens([name](ValueDialog* d) {
    d->SetString(dialog_ids::ObjectDialogs::kSearchItem, name);
    d->EditChanged(dialog_ids::ObjectDialogs::kSearchItem);
    d->SendCommand(1);
  });
}

class PositionTrackSplineTest : public MainWindowCommandTest {
 protected:
  void SetUp() override {
    MainWindowCommandTest::SetUp();
    document->SetFps(kFps);
    parent = MakeCube(10).release();
    child = MakeCube(5).release();
    ASSERT_TRUE(parent && child);
    parent->SetName("Parent");
    child->SetName("Child");
    document->InsertObject(parent, nullptr, nullptr, 1);
    document->InsertObject(child, parent, nullptr, 1);
  }
  // A position track of three keys in two sequences.
  Track* AddPath(SceneObject* object) {
    Track* track = AllocTrack(TRACK_POSITION);
    const KeyValues keys[] = {{0, {0, 0, 0}, {-1, 0, 0}, {1, 0, 0}},
                              {10, {50, 20, 0}, {0, -2, 0}, {0, 2, 0}},
                              {30, {80, 0, 40}, {0, 0, -3}, {0, 0, 3}}};
    const int32_t spans[2][2] = {{0, 10}, {20, 30}};
    int32_t k = 0;
    for (const auto& span : spans) {
      Sequence* sequence = AllocSequence(track);
      sequence->SetStart(Frames(span[0]));
      sequence->SetEnd(Frames(span[1]));
      EXPECT_EQ(track->InsertSequence(sequence), 1);
      for (; k < 3 && keys[k].frame <= span[1]; ++k) {
        Key* key = AllocKey(track);
        key->SetTime(Frames(keys[k].frame));
        PSRKeyData* data = PSRKeyData::Of(key);
        data->value = keys[k].value;
        data->left = keys[k].left;
        data->right = keys[k].right;
        EXPECT_EQ(sequence->InsertKey(key), 1);
      }
    }
    object->InsertTrack(track, 0);
    return track;
  }

  SceneObject* parent = nullptr;
  SceneObject* child = nullptr;
};

TEST_F(PositionTrackSplineTest, TheKeysOfAChildBecomeAWorldSplineAndComeBack) {
  parent->SetPosition(100, 0, 0);
  parent->SetRotation(0.5f, 0.25f, 0.0f);
  Track* path = AddPath(child);
  const std::vector<PSRKeyData> original = Keys(path);
  Matrix world;
  parent->GetGlobalMatrix(world);
  document->SetActiveObject(child);
  InitEventList();

  EXPECT_EQ(window.Command(command_ids::kPositionTrackToSpline), 1);
  SceneObject* spline = document->GetActiveObject();
  ASSERT_NE(spline, child);
  ASSERT_EQ(spline->GetType(), OBJECT_SPLINE);
  EXPECT_EQ(spline->GetUp(), nullptr);
  EXPECT_EQ(document->GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_NEW);
  EXPECT_TRUE(EventPending(NEW_ACTIVE_OBJECT));
  const SplineData* data = GetSplineData(spline);
  EXPECT_EQ(data->type, SPL_HERMITE);
  EXPECT_EQ(data->closed, 0);
  ASSERT_EQ(spline->GetPointCount(), 3);
  const auto* tangents = static_cast<const Tangent*>(spline->GetTagData(TAG_TANGENT, 0));
  ASSERT_NE(tangents, nullptr);
  for (int32_t i = 0; i < 3; ++i) {
    Vector point, left, right;
    Vector::MulMatrixTo(point, original[i].value, world);
    Vector::MulMatrixDirection(left, original[i].left, world);
    Vector::MulMatrixDirection(right, original[i].right, world);
    ExpectNear(spline->GetPoints()[i], point, 1e-3f, "point " + std::to_string(i));
    ExpectNear(tangents[i].left, left, 1e-4f, "left " + std::to_string(i));
    ExpectNear(tangents[i].right, right, 1e-4f, "right " + std::to_string(i));
  }
  // With the parent only moved, the points lie 100 further along x.
  parent->SetRotation(0, 0, 0);
  document->SetActiveObject(child);
  EXPECT_EQ(window.Command(command_ids::kPositionTrackToSpline), 1);
  SceneObject* moved = document->GetActiveObject();
  for (int32_t i = 0; i < 3; ++i) {
    Vector want = original[i].value;
    want.x += 100;
    ExpectNear(moved->GetPoints()[i], want, 1e-4f, "moved " + std::to_string(i));
  }

  // Back onto the child: the original values, within the parent's frame.
  document->SetActiveObject(child);
  InitEventList();
  AnswerName(moved->GetName());
  EXPECT_EQ(window.Command(command_ids::kSplineToPositionTrack), 1);
  EXPECT_EQ(document->GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_FULL);
  ASSERT_TRUE(EventPending(ACTIVE_OBJECT_CHANGED));
  EXPECT_EQ(GetEventList().Pending(0).p1, 2);
  Track* back = LastTrack(child);
  ASSERT_NE(back, path);
  ASSERT_EQ(back->GetType(), TRACK_POSITION);
  const std::vector<PSRKeyData> keys = Keys(back);
  ASSERT_EQ(keys.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    ExpectNear(keys[i].value, original[i].value, 1e-4f, "value " + std::to_string(i));
    ExpectNear(keys[i].left, original[i].left, 1e-4f, "left " + std::to_string(i));
    ExpectNear(keys[i].right, original[i].right, 1e-4f, "right " + std::to_string(i));
  }
  // Spread over the whole animation, which ends with the last key.
  EXPECT_EQ(KeyTimes(back), (std::vector<float>{0.0f, 0.6f, 1.2f}));
}

TEST_F(PositionTrackSplineTest, SplineKeysFollowTheIntermediateMode) {
  const std::vector<Vector> square = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
  SplineObject* spline = MakeSpline(square, SPL_LINEAR, 1).release();
  ASSERT_NE(spline, nullptr);
  spline->SetName("Square");
  document->InsertObject(spline, nullptr, nullptr, 1);

  // Every control point once and the first again; no animation: 5 seconds.
  // Through the window: the dialog's loop may ask for a draw, which must wait
  // until the track is in.
  document->SetActiveObject(parent);
  AnswerName("Square");
  ASSERT_EQ(window.Command(command_ids::kSplineToPositionTrack), 1);
  Track* track = LastTrack(parent);
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->GetSequenceCount(), 1);
  EXPECT_EQ(track->GetFirstSequence()->GetStart().Get(), 0.0f);
  EXPECT_EQ(track->GetFirstSequence()->GetEnd().Get(), 5.0f);
  EXPECT_EQ(KeyTimes(track), (std::vector<float>{0.0f, 1.25f, 2.5f, 3.75f, 5.0f}));
  std::vector<PSRKeyData> keys = Keys(track);
  for (size_t i = 0; i < keys.size(); ++i) {
    ExpectNear(keys[i].value, square[i % 4], 0.0f, "value " + std::to_string(i));
    ExpectNear(keys[i].left, Vector(), 0.0f, "left");
    ExpectNear(keys[i].right, Vector(), 0.0f, "right");
  }

  // Eight samples evenly in the curve parameter, tangents set for them.
  SplineData data = spline->data;
  data.type = SPL_CUBIC;
  data.closed = 0;
  data.inter = INT_NATURAL;
  data.number = 8;
  window.StopDrawing();
  SetSplineData(spline, data);
  AnswerName("Square");
  ASSERT_EQ(window.Command(command_ids::kSplineToPositionTrack), 1);
  Track* const first = track;
  track = LastTrack(parent);
  ASSERT_NE(track, first);
  keys = Keys(track);
  ASSERT_EQ(keys.size(), 8u);
  for (size_t i = 0; i < keys.size(); ++i) {
    ExpectNear(keys[i].value, GetSplinePos(spline, float(i) / 7.0f), 1e-4f, "sample " + std::to_string(i));
  }
  EXPECT_GT(Vector::Length(keys[3].right), 0.0f);
}

TEST_F(PositionTrackSplineTest, RefusalsChangeNothing) {
  ScriptedPrompts prompts({ANSWER_OK});
  document->SetActiveObject(child);
  // A name that is no spline: the message, and the undo step is dropped.
  const UndoEntry* before = document->GetUndoBuffer()->GetLastEntry();
  AnswerName("Parent");
  EXPECT_EQ(window.Command(command_ids::kSplineToPositionTrack), 1);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], GetResString(4476));
  EXPECT_EQ(document->GetUndoBuffer()->GetLastEntry(), before);
  EXPECT_EQ(child->GetFirstTrack(), nullptr);
  // The edits below bypass the window, which stops its draw before editing.
  window.StopDrawing();

  // No position track: nothing happens.
  InitEventList();
  EXPECT_EQ(PositionTrackToSpline(document, &window), 0);
  // A track without keys: nothing to convert, the spline made for it goes.
  child->InsertTrack(AllocTrack(TRACK_POSITION), 0);
  EXPECT_EQ(PositionTrackToSpline(document, &window), 1);
  EXPECT_EQ(document->GetActiveObject(), child);
  EXPECT_EQ(document->FindObject("Spline"), nullptr);

  // Without an active object: "Please select an object".
  document->ClearActive(1, 0, 0, nullptr);
  EXPECT_EQ(PositionTrackToSpline(document, &window), 0);
  EXPECT_EQ(SplineToPositionTrack(document, &window), 0);
  EXPECT_EQ(prompts.texts.back(), GetResString(4078));
}

}  // namespace position_track_spline_test
}  // namespace
}  // namespace vorlan::testing
