// The Key dialog as the Time Line's commands reach it once installed.
#include <gtest/gtest.h>

#include "animation/timeline/quiet_timeline_host.h"
#include "animation/animation_types.h"
#include "animation/timeline/timeline_commands.h"
#include "animation/timeline/timeline_selection.h"
#include "animation/timeline/timeline_window.h"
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

}  // namespace key_dialog_timeline_test
}  // namespace
}  // namespace vorlan
