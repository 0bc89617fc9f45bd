// The Time Manager inside the program: the Window menu opens it and the main
// window's record command keys the active object through it.
#include <gtest/gtest.h>

#include "animation/windows/time_manager_keys.h"
#include "editor/main_window_fixture.h"
#include "editor/window/editor_window.h"
#include "editor/window/manager_windows.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_meshes.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"
#include "scene/tracks/track.h"

namespace vorlan {
namespace {
namespace time_manager_wiring_test {

class TimeManagerWiringRun : public MainWindowRun {};

// Opens the manager by command, then records twice: without an object, and with a box active.
// withoutObject starts at -1, so the expected 0 can only come from RecordKeys.
TEST_F(TimeManagerWiringRun, WindowMenuOpensItAndRecordKeysTheActiveObject) {
  bool opened = false;
  int32_t recordedAt = 0, withoutObject = -1;
  bool position = false, scale = false, direction = false, posted = false;
  Run("", [&] {
    EditorWindow* window = MainWindow();
    TimeManager* manager = window->GetManagerWindows()->GetTimeManager();
    window->Command(command_ids::kTimeManager);
    opened = manager->IsOpen();

    Document* document = ActiveDocument();
    // Called directly because its return value is what counts; nothing has been inserted or made
    // active here yet.
    withoutObject = window->GetManagerWindows()->GetTimeManager()->RecordKeys();
    SceneObject* box = MakeBoxMesh("Box", 100, 100, 100);
    document->InsertObject(box, nullptr, nullptr, 1);
    document->SetActiveObject(box);
    Time t;
    // The same t serves the lookups below, so the sequences must be found at the time the record
    // command ran.
    document->SetTime(t.Set(1, 1), 1, 0, 0, 0);
    // Inserting and activating the box may have posted events; clearing them leaves only those of
    // the record command.
    InitEventList();
    window->Command(command_ids::kRecord);
    for (int32_t n = 0; n < GetEventList().Count(); ++n) {
      if (GetEventList().Pending(n).level == ACTIVE_OBJECT_CHANGED) posted = true;
    }
    position = FindSequenceAt(box, t, TRACK_POSITION) != nullptr;
    scale = FindSequenceAt(box, t, TRACK_SCALE) != nullptr;
    direction = FindSequenceAt(box, t, TRACK_DIRECTION) != nullptr;
    // Without a sequence the count is 0, which fails the check instead of reading through null.
    // One recording must give exactly one key.
    recordedAt = position ? FindSequenceAt(box, t, TRACK_POSITION)->GetKeyCount() : 0;
  });
  EXPECT_TRUE(opened);
  EXPECT_EQ(withoutObject, 0);
  EXPECT_TRUE(position && scale && direction);
  EXPECT_EQ(recordedAt, 1);
  EXPECT_TRUE(posted);
}

}  // namespace time_manager_wiring_test
}  // namespace
}  // namespace vorlan
