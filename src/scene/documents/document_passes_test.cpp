#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/documents/document.h"
#include "scene/documents/document_test_support.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace document_passes_test {

using testing::Frames;
using testing::TestThing;

// Outlives the single test, so SetUp has to empty it.
std::vector<std::string> runLog;

// A position-type track that records its runs.
class RecordingTrack : public Track {
 public:
  std::string name;
  int32_t pass = 0;
  int32_t movesPosition = 0;
  int32_t restrictedToo = 1;
  int32_t GetType() override { return TRACK_POSITION; }
  int32_t GetSequenceType() override { return TRACK_POSITION + 100; }
  int32_t GetKeyType() override { return TRACK_POSITION + 200; }
  int32_t GetPass() override { return pass; }
  int32_t MovesPosition() override { return movesPosition; }
  int32_t MovesScale() override { return 0; }
  int32_t MovesRotation() override { return 0; }
  int32_t RunsInRestrictedPass() override { return restrictedToo; }
  void Animate(Document*, SceneObject*, const Time&) override { runLog.push_back(name); }
};

class PassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterStandInTypes();
    testing::RegisterDocumentStandIns();
    document.SetFps(25);
    runLog.clear();
  }

  SceneObject* Add(const char* name, SceneObject* parent = nullptr, int32_t type = OBJECT_POLYGON) {
    SceneObject* object = AllocObject(type);
    object->SetName(name);
    SceneObject* last = parent ? parent->GetDown() : document.GetFirstObject();
    while (last && last->GetNext()) last = last->GetNext();
    // The parent is passed just for a first child. Later children are placed by the sibling before
    // them, which keeps the order of the Add calls.
    document.InsertObject(object, last ? nullptr : parent, last, 0);
    return object;
  }

  RecordingTrack* AddTrack(SceneObject* object, const char* name, int32_t pass,
                           int32_t movesPosition = 0) {
    auto* track = new (testing::kDocumentTestMemoryTag) RecordingTrack();
    track->name = name;
    track->pass = pass;
    track->movesPosition = movesPosition;
    // The track lands behind those already there, and a pass runs from the last track to the
    // first, so the log shows one object's tracks in reverse order of adding.
    object->InsertTrack(track, 0);
    return track;
  }

  // A sequence from..to (frames) with a key at keyFrame.
  void AddSequence(Track* track, double from, double to, double keyFrame) {
    Sequence* sequence = AllocSequence(track);
    sequence->SetStart(Frames(from));
    sequence->SetEnd(Frames(to));
    ASSERT_EQ(track->InsertSequence(sequence), 1);
    Key* key = AllocKey(track);
    key->SetTime(Frames(keyFrame));
    ASSERT_EQ(sequence->InsertKey(key), 1);
  }

  // A visibility sequence over 0..100 frames: `before` up to frame 49, `after` from 50.
  void AddVisibility(SceneObject* object, float before, float after) {
    Track* track = AllocTrack(TRACK_VISIBILITY);
    object->InsertTrack(track, 0);
    Sequence* sequence = AllocSequence(track);
    sequence->SetStart(Frames(0));
    sequence->SetEnd(Frames(100));
    ASSERT_EQ(track->InsertSequence(sequence), 1);
    // Two keys on each side hold the value flat. The change falls wholly between frames 49 and 50,
    // away from the times the test uses.
    for (auto [frame, value] :
         {std::pair{0.0, before}, {49.0, before}, {50.0, after}, {100.0, after}}) {
      Key* key = AllocKey(track);
      key->SetTime(Frames(frame));
      static_cast<testing::StandInRealKey*>(key)->value = value;
      ASSERT_EQ(sequence->InsertKey(key), 1);
    }
  }

  Document document;
};

TEST_F(PassesTest, PassesRunOverTheWholeTreeInOrder) {
  SceneObject* a = Add("A");
  SceneObject* child = Add("Child", a);
  SceneObject* b = Add("B");
  // Although a1 is added first, pass 0 covers the whole tree, Child included, before pass 1
  // begins.
  AddTrack(a, "a1", 1);
  AddTrack(a, "a0", 0);
  AddTrack(child, "child0", 0);
  AddTrack(b, "b3", 3)->restrictedToo = 0;

  // With effects off and no argument set, pass 0 runs alone, so a1 and b3 stay out.
  document.GetDisplayInfo()->animation_effects = 0;
  document.SetTime(Frames(10), 0, 0, 0, 0);
  EXPECT_EQ(runLog, (std::vector<std::string>{"a0", "child0"}));

  runLog.clear();
  // The third argument brings in the later passes: a1 from pass 1, then b3 from pass 3.
  document.SetTime(Frames(10), 0, 1, 0, 0);
  EXPECT_EQ(runLog, (std::vector<std::string>{"a0", "child0", "a1", "b3"}));

  runLog.clear();
  document.GetDisplayInfo()->animation_effects = 1;
  document.SetTime(Frames(10), 0, 0, 1, 0);
  EXPECT_EQ(runLog, (std::vector<std::string>{"a0", "child0", "a1"}))
      << "restricted leaves effect tracks out";

  runLog.clear();
  // Goes through all five passes unrestricted, but over B alone: b3 runs although it refuses
  // restricted passes, and nothing of A runs.
  document.AnimateObject(b, Frames(10));
  EXPECT_EQ(runLog, (std::vector<std::string>{"b3"}));
}

TEST_F(PassesTest, AnActiveTrackWinsItsChannel) {
  SceneObject* object = Add("Object");
  RecordingTrack* first = AddTrack(object, "first", 0, 1);
  RecordingTrack* second = AddTrack(object, "second", 0, 1);
  // Moves no channel, so MayRun lets it through at each of the times below.
  AddTrack(object, "other channel", 0, 0);
  AddSequence(first, 0, 50, 5);
  AddSequence(second, 60, 100, 60);

  // At frame 10 the first track is active, from its key at 5 to its end at 50. The second starts
  // at 60 and gives way.
  document.SetTime(Frames(10), 0, 0, 0, 0);
  EXPECT_EQ(runLog, (std::vector<std::string>{"other channel", "first"}));

  // Neither covers frame 55: both run, the last first.
  runLog.clear();
  document.SetTime(Frames(55), 0, 0, 0, 0);
  EXPECT_EQ(runLog, (std::vector<std::string>{"other channel", "second", "first"}));

  // A first key after t makes the track inactive although its sequence has begun.
  runLog.clear();
  document.SetTime(Frames(3), 0, 0, 0, 0);
  EXPECT_EQ(runLog, (std::vector<std::string>{"other channel", "second", "first"}));
}

TEST_F(PassesTest, EmittersStepWithTheSceneForces) {
  auto* emitter = static_cast<TestThing*>(Add("Emitter"));
  auto* nested = static_cast<TestThing*>(Add("Nested", emitter));
  static_cast<TestThing*>(Add("Wind", nested))->modifier = 1;
  static_cast<TestThing*>(Add("Gravity"))->modifier = 1;
  // Forces are gathered over the whole tree before an emitter steps, so Emitter sees Wind two
  // levels below it and Gravity beside it.
  document.SetTime(Frames(1), 0, 0, 0, 0);
  EXPECT_EQ(emitter->emitted, 1);
  EXPECT_EQ(nested->emitted, 1);
  EXPECT_EQ(emitter->forcesSeen, 2);

  document.SetActiveObject(nested);
  // The last argument limits stepping to the active object: Nested goes from 1 to 2, Emitter stays
  // at 1.
  document.SetTime(Frames(2), 0, 0, 0, 1);
  EXPECT_EQ(emitter->emitted, 1);
  EXPECT_EQ(nested->emitted, 2);
}

TEST_F(PassesTest, CameraCutsSwitchTheCameraInUse) {
  ASSERT_EQ(document.CreateDefaultCamera(), 1);
  SceneObject* holder = Add("Holder");
  SceneObject* b = Add("B", holder, OBJECT_CAMERA);
  SceneObject* a = Add("A", nullptr, OBJECT_CAMERA);
  // At 25 frames a second, 1 s is frame 25, where A shows, and 3 s is frame 75, where B shows.
  AddVisibility(a, 1.0f, 0.0f);
  AddVisibility(b, 0.0f, 1.0f);

  // Looking through the default camera, nothing switches.
  document.SetTime(testing::Seconds(3), 0, 0, 0, 0);
  EXPECT_EQ(document.GetActiveCamera(), document.GetDefaultCamera());

  // Leaving the default camera lets the cuts take over. B itself is hidden at 1 s, so A replaces
  // it.
  document.SetActiveCamera(b);
  document.SetTime(testing::Seconds(1), 0, 0, 0, 0);
  EXPECT_EQ(document.GetActiveCamera(), a);
  document.SetTime(testing::Seconds(3), 0, 0, 0, 0);
  EXPECT_EQ(document.GetActiveCamera(), b);
}

}  // namespace document_passes_test
}  // namespace
}  // namespace vorlan
