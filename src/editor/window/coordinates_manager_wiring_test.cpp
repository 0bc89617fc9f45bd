// The Coordinates Manager inside the program: Alt+0's command opens it, the
// drags' refreshes and angles reach it, typed values change the scene and the
// main window's Undo takes them back.
#include <gtest/gtest.h>

#include "editor/main_window_fixture.h"
#include "editor/tools/coordinates_fields.h"
#include "editor/window/editor_window.h"
#include "editor/window/manager_windows.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_meshes.h"
#include "managers/coordinates/coordinates_manager.h"
#include "platform/gui/value_fields.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {
namespace coordinates_manager_wiring_test {

class CoordinatesManagerWiringRun : public MainWindowRun {};

// Returns the field's text as a number. The -1 is what comes back if parsing leaves the value
// unset, and it differs from the values expected below.
float FieldValue(DialogWindow* window, int32_t item) {
  char text[kFieldTextSize];
  window->GetText(item, text, sizeof text);
  float value = -1.0f;
  ParseFieldReal(text, 2, true, &value);
  return value;
}

TEST_F(CoordinatesManagerWiringRun, CommandOpensItDragsRefreshItAndApplyIsOneUndoStep) {
  // Filled inside the run and checked after it. If the assertion in the lambda fails, it leaves
  // only the lambda, and these defaults then fail the checks below.
  bool opened = false, placementOpen = false;
  float refreshed = 0, heading = 0, applied = 0, undone = 0;
  Run("", [&] {
    EditorWindow* window = MainWindow();
    auto* manager = dynamic_cast<CoordinatesManager*>(
        window->GetManagerWindows()->Window(LAYOUT_COORDINATES_MANAGER));
    ASSERT_NE(manager, nullptr);
    // Closed first, so that IsOpen afterwards proves the command opened it.
    manager->Close();
    Document* document = ActiveDocument();
    SceneObject* box = MakeBoxMesh("Box", 100, 100, 100);
    document->InsertObject(box, nullptr, nullptr, 1);
    document->SetActiveObject(box);
    document->SetToolMode(CoordinatesTool::kObject);
    window->Command(command_ids::kCoordinatesManager);
    opened = manager->IsOpen();
    placementOpen = GetApplication()->layouts.coordinates.placement.valid != 0;

    box->SetPosition(70, 0, 0);
    // The box was moved directly, so this call is what brings the 70 into the field.
    RefreshCoordinates();
    refreshed = FieldValue(manager, CoordinatesManager::ITEM_POSITION_X);
    // Angles are passed in radians and shown in degrees, so the field should read 30.
    ShowCoordinateAngles(Vector(float(kRadiansPerDegree * 30), 0, 0));
    heading = FieldValue(manager, CoordinatesManager::ITEM_HEADING);

    manager->SetText(CoordinatesManager::ITEM_POSITION_X, "-25");
    // The field still shows the 30 from above, which Apply would otherwise read as typed.
    manager->SetText(CoordinatesManager::ITEM_HEADING, "0");
    // One Apply covers both fields, so a single Undo must bring x back from -25 to 70.
    manager->SendCommand(CoordinatesManager::ITEM_APPLY);
    applied = box->GetPosition().x;
    // Undo is the main window's command, handed on by the manager.
    manager->SendCommand(command_ids::kUndo);
    undone = box->GetPosition().x;
  });
  EXPECT_TRUE(opened);
  EXPECT_TRUE(placementOpen);
  EXPECT_FLOAT_EQ(refreshed, 70);
  EXPECT_NEAR(heading, 30, 1e-3);
  EXPECT_FLOAT_EQ(applied, -25);
  EXPECT_FLOAT_EQ(undone, 70);
}

}  // namespace coordinates_manager_wiring_test
}  // namespace
}  // namespace vorlan
