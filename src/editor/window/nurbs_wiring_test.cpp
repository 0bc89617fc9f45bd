// The NURBS generators inside the program: the NURBS menu creates them through
// their dialogs, and the views draw a lathe's polygon form from its spline.
#include <gtest/gtest.h>

#include "editor/main_window_fixture.h"
#include "geometry/spline/spline_object.h"
#include "objects/nurbs/bezier_object.h"
#include "objects/nurbs/extrude_object.h"
#include "objects/nurbs/lathe_object.h"
#include "objects/nurbs/loft_object.h"
#include "objects/nurbs/sweep_object.h"
#include "platform/gui/window_test_support.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "scene/documents/document.h"

namespace vorlan {
namespace {
namespace nurbs_wiring_test {

using namespace dialog_ids::NurbsDialog;

class NurbsWiringRun : public MainWindowRun {};

// The command stops the views' drawing first, which lets timers run: the steps
// wait until the dialog is open.
void WhenDialogOpens(std::function<void(ValueDialog*)> steps) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, steps] {
    ValueDialog* open = OpenCommandDialog();
    if (!open) return;
    poll->stop();
    poll->deleteLater();
    steps(open);
    if (open->IsOpen()) open->SendCommand(2);
  });
  poll->start(5);
}

TEST_F(NurbsWiringRun, TheNurbsMenuCreatesBothGeneratorsAndTheViewsDrawThem) {
  int32_t extrudeType = 0, latheType = 0, cancelled = -1;
  std::string latheName;
  bool drawn = false;
  Run("", [&] {
    ASSERT_NE(MenuAction(command_ids::kExtrudeNurbs), nullptr);
    ASSERT_NE(MenuAction(command_ids::kLatheNurbs), nullptr);
    Document* document = ActiveDocument();
    WhenDialogOpens([](ValueDialog* d) { d->SendCommand(1); });
    MainWindow()->Command(command_ids::kExtrudeNurbs);
    extrudeType = document->GetActiveObject() ? document->GetActiveObject()->GetType() : 0;
    WhenDialogOpens([](ValueDialog* d) {
      d->SetString(kNameField, "Vase");
      d->SetCheck(kShowIsoparmsBox, 0);
      d->SendCommand(1);
    });
    MainWindow()->Command(command_ids::kLatheNurbs);
    SceneObject* made = document->GetActiveObject();
    ASSERT_NE(made, nullptr);
    latheType = made->GetType();
    latheName = made->GetName();
    SceneObject* cancelledFrom = made;
    WhenDialogOpens([](ValueDialog* d) { d->SendCommand(2); });
    MainWindow()->Command(command_ids::kLatheNurbs);
    cancelled = document->GetActiveObject() == cancelledFrom ? 1 : 0;

    // A profile under the lathe: the views draw its polygon form.
    SplineObject* profile = CreateSplineObject("Profile", 3);
    ASSERT_NE(profile, nullptr);
    profile->GetPoints()[0] = Vector(10, 0, 0);
    profile->GetPoints()[1] = Vector(40, 50, 0);
    profile->GetPoints()[2] = Vector(10, 100, 0);
    profile->Update();
    document->InsertObject(profile, made, nullptr, 0);
    MainWindow()->RedrawViews(0, 0, 0);
    drawn = true;
  });
  EXPECT_EQ(extrudeType, OBJECT_EXTRUDE_NURBS);
  EXPECT_EQ(latheType, OBJECT_LATHE_NURBS);
  EXPECT_EQ(latheName, "Vase");
  EXPECT_EQ(cancelled, 1);
  EXPECT_TRUE(drawn);
}

TEST_F(NurbsWiringRun, LoftSweepAndBezierComeFromTheMenuAndTheBezierShowsItsGrid) {
  std::vector<int32_t> types;
  int32_t points = 0;
  bool drawn = false;
  Run("", [&] {
    Document* document = ActiveDocument();
    for (int32_t id : {command_ids::kLoftNurbs, command_ids::kSweepNurbs, command_ids::kBezierNurbs}) {
      ASSERT_NE(MenuAction(id), nullptr) << id;
      WhenDialogOpens([](ValueDialog* d) {
        d->SetCheck(kShowIsoparmsBox, 0);
        d->SendCommand(1);
      });
      MainWindow()->Command(id);
      SceneObject* made = document->GetActiveObject();
      types.push_back(made ? made->GetType() : 0);
    }
    // The new Bezier is active: its polygon form and control grid in the points mode.
    SceneObject* bezier = document->GetActiveObject();
    ASSERT_NE(bezier, nullptr);
    points = bezier->GetPointCount();
    document->SetToolMode(5);
    MainWindow()->RedrawViews(0, 0, 0);
    drawn = true;
  });
  EXPECT_EQ(types, (std::vector<int32_t>{OBJECT_LOFT_NURBS, OBJECT_SWEEP_NURBS, OBJECT_BEZIER_NURBS}));
  EXPECT_EQ(points, 9);
  EXPECT_TRUE(drawn);
}

}  // namespace nurbs_wiring_test
}  // namespace
}  // namespace vorlan
