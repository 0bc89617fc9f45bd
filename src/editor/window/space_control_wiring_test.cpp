// The Space Control inside the program: Alt+6's command opens it in its layout
// slot with menu 107, and the Time Line's selection of a sequence reaches it.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>

#include "animation/timeline/timeline_selection.h"
#include "editor/main_window_fixture.h"
#include "editor/window/editor_window.h"
#include "editor/window/manager_windows.h"
#include "managers/space_control/space_control.h"
#include "platform/gui/color_table.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {
namespace {
namespace space_control_wiring_test {

// Adds nothing to the main window fixture; the name of its own only groups this test.
class SpaceControlWiringRun : public MainWindowRun {};

// True as soon as one pixel has the table's colour. The mask drops the alpha byte, so only red,
// green and blue are compared; a null image counts as not showing the colour.
bool Shows(QImage* image, int32_t colour) {
  if (!image) return false;
  for (int32_t y = 0; y < image->height(); ++y) {
    for (int32_t x = 0; x < image->width(); ++x) {
      if ((image->pixel(x, y) & 0xFFFFFF) == ColorTableRgb(colour)) return true;
    }
  }
  return false;
}

// Results are gathered in locals and checked after Run. Each flag starts at the value that fails
// its check, so a callback that never ran cannot pass: spanBefore starts true because false is
// expected.
TEST_F(SpaceControlWiringRun, AltSixOpensItAndTheTimeLineSelectionReachesIt) {
  bool inSlot = false, opened = false, withMenu = false, spanBefore = true, spanAfter = false;
  Run("", [&] {
    EditorWindow* window = MainWindow();
    SpaceControl* control = window->GetManagerWindows()->GetSpaceControl();
    // Read before the command, so the control must hold its slot without having been opened here.
    inSlot = GetApplication()->layoutWindows[LAYOUT_SPACE_CONTROL] == control;
    window->Command(command_ids::kSpaceControl);
    opened = control->IsOpen() && control->GetTemplate() == 247;
    for (QAction* action : control->GetHwnd()->findChildren<QAction*>()) {
      withMenu = withMenu || action->text().startsWith("Overview");
    }

    Document* document = ActiveDocument();
    SceneObject* object = AllocObject(OBJECT_POLYGON);
    document->InsertObject(object, nullptr, nullptr, 1);
    Track* track = AllocTrack(TRACK_POSITION);
    object->InsertTrack(track, 0);
    Sequence* sequence = AllocSequence(track);
    Time t;
    sequence->SetEnd(t.Set(50, document->GetFps()));
    track->InsertSequence(sequence);
    Key* key = AllocKey(track);
    sequence->InsertKey(key);
    // The sequence is in the document but not selected yet: colour 4 must be absent now, or
    // finding it later would prove nothing.
    control->Redraw();
    spanBefore = Shows(control->GetBackingImage(), 4);
    // No Redraw follows: the selection itself has to bring the control's image up to date.
    SelectAnimSequence(sequence);
    spanAfter = Shows(control->GetBackingImage(), 4);
    control->Close();
  });
  EXPECT_TRUE(inSlot);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(withMenu);
  EXPECT_FALSE(spanBefore);
  EXPECT_TRUE(spanAfter);
}

}  // namespace space_control_wiring_test
}  // namespace
}  // namespace vorlan
