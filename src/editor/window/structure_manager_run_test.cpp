// The Structure Manager inside the program: a changed spline gives one undo
// step and event 602, a refused command or another object none.
#include "editor/window/manager_windows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QWidget>

#include <vector>

#include "editor/main_window_fixture.h"
#include "editor/window/manager_windows.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "geometry/spline/spline_point_commands.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"
#include "scene/index_selection.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace structure_manager_run_test {


// Puts a spline into the document, sends a command to the Structure Manager and measures what came
// of it. The helpers work through the main window, so the tests call them only inside Run's
// callback.
class StructureSplineRun : public MainWindowRun {
 protected:
  static DialogWindow* Structure() {
    return MainWindow()->GetManagerWindows()->Window(LAYOUT_STRUCTURE_MANAGER);
  }
  // A spline of three points, inserted and active.
  static SceneObject* InsertSpline(Document* document, int32_t type) {
    SplineObject* spline = CreateSplineObject("Spline", 3);
    // The points are (0,0,0), (1,1,1) and (2,4,2): no two are alike and their heights differ, so
    // both reversing and levelling have something to change.
    for (int32_t i = 0; i < 3; ++i) spline->GetPoints()[i] = Vector(float(i), float(i * i), float(i));
    SplineData data = spline->data;
    data.type = type;
    SetSplineData(spline, data);
    document->InsertObject(spline, nullptr, nullptr, 1);
    document->SetActiveObject(spline);
    spline->OnActivate();
    return spline;
  }
  // The undo steps added and the events posted while the command ran.
  struct Outcome {
    int32_t steps;
    std::vector<int32_t> events;
  };
  // Counts steps by discarding them, so the document has no undo history left after a call. The
  // buffer is emptied first, up to 200 steps, so that what is counted afterwards is the command's
  // own.
  static Outcome Send(Document* document, int32_t id) {
    UndoBuffer* undo = document->GetUndoBuffer();
    int32_t before = 0;
    while (undo->CanUndo() && before < 200) {
      undo->DiscardLast();
      ++before;
    }
    // Drops the events that setting up the scene posted; the second call below keeps the command's
    // events from reaching whatever runs next.
    InitEventList();
    Structure()->Command(id);
    Outcome outcome{0, {}};
    // The level field carries the event's number, which the tests compare with
    // ACTIVE_OBJECT_CHANGED.
    for (int32_t n = 0; n < GetEventList().Count(); ++n) outcome.events.push_back(GetEventList().Pending(n).level);
    while (undo->CanUndo()) {
      undo->DiscardLast();
      ++outcome.steps;
    }
    InitEventList();
    return outcome;
  }
  // Finds the item by the command id in its action's data. A missing item is reported as a
  // failure, since a bare false would look like a greyed entry.
  static bool MenuEnabled(int32_t id) {
    for (QAction* action : Structure()->GetHwnd()->findChildren<QAction*>()) {
      if (action->data().toInt() == id) return action->isEnabled();
    }
    ADD_FAILURE() << "no menu item " << id;
    return false;
  }
};

// Sends four commands and keeps their outcomes in order: a reversal, a levelling without a
// selection, the same levelling with point 1 selected, and a reversal with a polygon object
// active. Only the first and third may leave an undo step.
TEST_F(StructureSplineRun, ChangedSplinesKeepOneUndoStepAndPost602) {
  std::vector<Outcome> outcomes;
  SceneObject* other = nullptr;
  Vector otherPoint;
  Run("", [&] {
    GetApplication()->optionDialogs = 0;
    Document* document = ActiveDocument();
    SceneObject* spline = InsertSpline(document, SPL_HERMITE);
    outcomes.push_back(Send(document, command_ids::kReverseSequence));  // changes the spline
    outcomes.push_back(Send(document, command_ids::kSplinesLevel));    // nothing selected: refused
    spline->GetElementSelections()->points.Select(1);
    outcomes.push_back(Send(document, command_ids::kSplinesLevel));
    // A polygon object is left alone.
    other = CreatePolygonObject("Mesh", 1, 0, 0, 0);
    other->GetPoints()[0] = Vector(1, 2, 3);
    document->InsertObject(other, nullptr, nullptr, 1);
    document->SetActiveObject(other);
    outcomes.push_back(Send(document, command_ids::kReverseSequence));
    // Copied by value, because the check comes after the callback has ended.
    otherPoint = other->GetPoints()[0];
  });
  // Fatal, as the lines below index the outcomes up to 3.
  ASSERT_EQ(outcomes.size(), 4u);
  EXPECT_EQ(outcomes[0].steps, 1);
  EXPECT_EQ(outcomes[0].events, std::vector<int32_t>{ACTIVE_OBJECT_CHANGED});
  EXPECT_EQ(outcomes[1].steps, 0);
  EXPECT_TRUE(outcomes[1].events.empty());
  EXPECT_EQ(outcomes[2].steps, 1);
  EXPECT_EQ(outcomes[3].steps, 0);
  EXPECT_TRUE(outcomes[3].events.empty());
  EXPECT_EQ(otherPoint.z, 3.0f);
}

TEST_F(StructureSplineRun, TheMenuEnablesTheSplineCommandsForWhatIsActive) {
  struct Seen {
    bool hard, reverse;
  };
  std::vector<Seen> seen;
  Run("", [&] {
    Document* document = ActiveDocument();
    MainWindow()->Command(command_ids::kStructureManager);  // opens the Structure Manager
    // A failure here leaves only the lambda; the size check after Run then ends the test before
    // the table is compared.
    ASSERT_TRUE(Structure()->IsOpen());
    // MenuLoop comes first, so that the states read belong to the present active object and tool
    // mode.
    const auto look = [&] {
      Structure()->MenuLoop();
      seen.push_back({MenuEnabled(command_ids::kSplinesHardInterpolation), MenuEnabled(command_ids::kReverseSequence)});
    };
    look();  // nothing active
    InsertSpline(document, SPL_LINEAR);
    look();
    InsertSpline(document, SPL_HERMITE);
    look();
    document->SetToolMode(3);
    look();
    document->SetToolMode(5);
    Structure()->Close();
  });
  ASSERT_EQ(seen.size(), 4u);
  // One row per look, as hard interpolation and reversal: nothing active, a linear spline, a
  // Hermite spline, and that same Hermite spline in tool mode 3, where both are off again.
  const bool expected[4][2] = {{false, false}, {false, true}, {true, true}, {false, false}};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(seen[k].hard, expected[k][0]) << k;
    EXPECT_EQ(seen[k].reverse, expected[k][1]) << k;
  }
}

}  // namespace structure_manager_run_test
}  // namespace
}  // namespace vorlan
