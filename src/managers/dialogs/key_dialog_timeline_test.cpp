// The Key dialog as the Time Line's and the Space Control's commands reach it
// once installed, and the Sequence dialog behind the Time Line's Edit Time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "animation/timeline/quiet_timeline_host.h"
#include "animation/animation_types.h"
#include "animation/timeline/timeline_commands.h"
#include "animation/timeline/timeline_selection.h"
#include "animation/timeline/timeline_window.h"
#include "animation/time_document_test_support.h"
#include "animation/timecontrol/time_control_test_support.h"
#include "managers/space_control/space_control.h"
#include "managers/dialogs/key_dialog.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/tracks/key.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {
namespace {
namespace key_dialog_timeline_test {

using namespace dialog_ids::KeyDialog;

class Thing : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_POLYGON; }
};

TEST(KeyDialogTimeLineTest, EditTimeRefusesATimeOutsideTheKeysSequence) {
  TypeEntry* entry = nullptr;
  if (!TypeRegistry::Find(TRACK_POSITION, &entry, TYPE_TRACK)) {
    ASSERT_EQ(RegisterAnimationTypes(), 1);
  }
  ASSERT_NE(CreateApplication(), nullptr);
  InstallDocumentOperations();
  auto* document = new (4713) Document();
  document->SetFps(25);
  AddDocument(document);
  InitEventList();
  auto* object = new (4713) Thing();
  document->InsertObject(object, nullptr, nullptr, 0);
  Track* track = AllocTrack(TRACK_POSITION);
  object->InsertTrack(track, 0);
  Sequence* sequence = AllocSequence(track);
  Time t;
  sequence->SetStart(t.Set(10, 25));
  sequence->SetEnd(t.Set(20, 25));
  ASSERT_EQ(track->InsertSequence(sequence), 1);
  Key* key = AllocKey(track);
  key->SetTime(t.Set(15, 25));
  sequence->InsertKey(key);
  SelectAnimKey(key);

  InstallKeyDialog();
  PromptRecorder prompts;
  QuietTimeLineHost host;
  TimeLineLayout layout;
  {
    TimeLineWindow window(&host, &layout);
    bool stayedOpen = false;
    WhenValueDialogShown([&](ValueDialog* d) {
      d->SetString(kTimeField, "21F");
      d->SendCommand(1);
      stayedOpen = d->IsOpen();
    });
    window.Command(command_ids::kEditTime);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(key->GetTime().GetFrame(25), 15);
    WhenValueDialogShown([](ValueDialog* d) {
      d->SetString(kTimeField, "20F");
      d->SendCommand(1);
    });
    window.Command(command_ids::kEditTime);
    EXPECT_EQ(key->GetTime().GetFrame(25), 20);
  }
  SetKeyTimeDialog(nullptr);
  FreeApplication();
  Settle();
}

// OK pressed on each dialog as it opens, with nothing typed.
void PressOkOnTheDialog() {
  WhenValueDialogShown([](ValueDialog* d) { d->SendCommand(1); });
}

// The Time Line's Edit Time of each key, confirmed with nothing typed.
void OkOnEditTimeOf(TimeLineWindow& window, const std::vector<Key*>& keys) {
  for (Key* key : keys) {
    if (!key) continue;
    SelectAnimKey(key);
    PressOkOnTheDialog();
    window.Command(command_ids::kEditTime);
  }
}

// The Space Control's Edit Time of the first count keys of the sequence, the same.
void OkOnSpaceEditTime(SpaceControl& space, Sequence* sequence, int32_t count) {
  SelectAnimSequence(sequence);
  for (int32_t i = 0; i < count; ++i) {
    space.selectedKey = i;
    PressOkOnTheDialog();
    space.Command(command_ids::kSpaceControlEditTime);
  }
}

std::vector<int32_t> KeyFrames(Sequence* sequence, int32_t fps) {
  std::vector<int32_t> frames;
  for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
    frames.push_back(key->GetTime().GetFrame(fps));
  }
  return frames;
}

// The time shown rounds (0.083 S for frame 2 at 24 fps), yet every key and
// border stays on its frame in every time mode, a third of them no longer a
// frame early.
TEST(KeyDialogTimeLineTest, OkWithNothingTypedMovesNoKeyAndNoBorder) {
  for (int32_t fps : {24, 30}) {
    for (int32_t timeMode : {0, 1, 2}) {
      SCOPED_TRACE(std::to_string(fps) + " fps, time mode " + std::to_string(timeMode));
      Document* document = testing::OpenTimeTestDocument(fps);
      ASSERT_NE(document, nullptr);
      GetApplication()->preferences.units.timeMode = timeMode;
      SceneObject* object = testing::AppendObject(document, new (4713) testing::TimeTestObject());
      // A key on each frame of a second in one sequence, and on each such frame
      // a sequence of its own track that starts there and ends a second later.
      Sequence* keyed = testing::AppendSequence(testing::AppendTrack(object), 0, fps - 1, fps);
      std::vector<int32_t> everyFrame;
      for (int32_t k = 0; k < fps; ++k) {
        testing::AppendKey(keyed, k, fps);
        everyFrame.push_back(k);
      }
      std::vector<Sequence*> spans;
      for (int32_t k = 0; k < fps; ++k) {
        spans.push_back(testing::AppendSequence(testing::AppendTrack(object), k, fps + k, fps));
      }
      InstallKeyDialog();
      PromptRecorder prompts;
      QuietTimeLineHost host;
      TimeLineLayout layout;
      testing::RecordingCurveHost curveHost;
      {
        TimeLineWindow window(&host, &layout);
        // New Key proposes the sequence's start.
        for (Sequence* span : spans) {
          SelectAnimSequence(span);
          PressOkOnTheDialog();
          window.Command(command_ids::kNewKey);
        }
        // Edit Time of a sequence, then of each key in it and in the keyed one.
        for (Sequence* span : spans) {
          SelectAnimSequence(span);
          PressOkOnTheDialog();
          window.Command(command_ids::kEditTime);
        }
        std::vector<Key*> keys;
        for (Key* key = keyed->GetFirstKey(); key; key = key->GetNext()) keys.push_back(key);
        for (Sequence* span : spans) keys.push_back(span->GetFirstKey());
        OkOnEditTimeOf(window, keys);
        // The Space Control's Edit Time on each key of the keyed sequence.
        SpaceControl space(&curveHost);
        OkOnSpaceEditTime(space, keyed, fps);
      }
      EXPECT_EQ(KeyFrames(keyed, fps), everyFrame);
      for (int32_t k = 0; k < fps; ++k) {
        EXPECT_EQ(spans[k]->GetStart().GetFrame(fps), k);
        EXPECT_EQ(spans[k]->GetEnd().GetFrame(fps), fps + k);
        EXPECT_EQ(KeyFrames(spans[k], fps), std::vector<int32_t>{k}) << "new key in " << k;
      }
      EXPECT_TRUE(prompts.shown.empty()) << prompts.shown[0].text;
      SetKeyTimeDialog(nullptr);
      FreeApplication();
      Settle();
    }
  }
}

// Keys and borders between frames, as a change of the frame rate or a paste
// from a document of another rate leaves them: OK with nothing typed keeps each
// at its own time (no key lands on the one a frame below, no end below its last
// key), a typed time takes its frame.
TEST(KeyDialogTimeLineTest, OkWithNothingTypedKeepsKeysBetweenFrames) {
  struct Case {
    int32_t keyFps;
    int32_t documentFps;
  } cases[] = {{25, 24}, {7, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keyFps) + " fps keys at " + std::to_string(c.documentFps));
    Document* document = testing::OpenTimeTestDocument(c.documentFps);
    ASSERT_NE(document, nullptr);
    SceneObject* object = testing::AppendObject(document, new (4713) testing::TimeTestObject());
    Sequence* keyed = testing::AppendSequence(testing::AppendTrack(object), 0, c.documentFps,
                                              c.documentFps);
    // Set before they join the document, the times stay as the other rate made them.
    std::vector<Key*> keys;
    for (int32_t k = 0; k < 4; ++k) keys.push_back(testing::AppendKey(keyed, k, c.keyFps));
    // And a sequence whose end, between frames, holds its last key.
    Sequence* between = testing::AppendSequence(testing::AppendTrack(object), 1, 5, c.keyFps);
    testing::AppendKey(between, 5, c.keyFps);
    const auto expectKeysAt = [&](const std::vector<Time>& times, const char* after) {
      std::vector<Key*> now;
      for (Key* key = keyed->GetFirstKey(); key; key = key->GetNext()) now.push_back(key);
      ASSERT_EQ(now.size(), times.size()) << after;
      for (size_t i = 0; i < times.size(); ++i) {
        EXPECT_TRUE(Time::Equal(now[i]->GetTime(), times[i]))
            << after << ": key " << i << " at " << now[i]->GetTime().Get();
      }
    };
    std::vector<Time> own;
    for (int32_t k = 0; k < 4; ++k) own.push_back(Time().Set(k, c.keyFps));

    InstallKeyDialog();
    PromptRecorder prompts;
    QuietTimeLineHost host;
    TimeLineLayout layout;
    testing::RecordingCurveHost curveHost;
    {
      TimeLineWindow window(&host, &layout);
      OkOnEditTimeOf(window, keys);
      expectKeysAt(own, "the Time Line's Edit Time");
      SpaceControl space(&curveHost);
      OkOnSpaceEditTime(space, keyed, 4);
      expectKeysAt(own, "the Space Control's Edit Time");
      SelectAnimSequence(between);
      PressOkOnTheDialog();
      window.Command(command_ids::kEditTime);
      EXPECT_TRUE(Time::Equal(between->GetStart(), Time().Set(1, c.keyFps)));
      EXPECT_TRUE(Time::Equal(between->GetEnd(), Time().Set(5, c.keyFps)))
          << "the end went below its last key: " << between->GetEnd().Get();
      // A time typed between frames goes down to its frame.
      SelectAnimKey(keys[3]);
      WhenValueDialogShown([](ValueDialog* d) {
        d->SetString(kTimeField, "0.1S");
        d->SendCommand(1);
      });
      window.Command(command_ids::kEditTime);
    }
    std::vector<Time> typed = own;
    typed.pop_back();
    typed.push_back(Time().Set(2, c.documentFps));
    std::sort(typed.begin(), typed.end(),
              [](const Time& a, const Time& b) { return Time::Less(a, b) != 0; });
    expectKeysAt(typed, "0.1 s typed");
    EXPECT_TRUE(prompts.shown.empty());
    SetKeyTimeDialog(nullptr);
    FreeApplication();
    Settle();
  }
}

}  // namespace key_dialog_timeline_test
}  // namespace
}  // namespace vorlan
