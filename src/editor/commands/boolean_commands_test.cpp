/*
 * Checks the Boolean entry in the table, then runs the command from the menu of a main window. The
 * answers to its dialog are put on a timer before the command starts, because the call comes back
 * only after the dialog has closed. The run collects its results in local variables, which are
 * compared after the window run has ended.
 */
#include "editor/commands/boolean_commands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <string>

#include "editor/command_table.h"
#include "editor/main_window_fixture.h"
#include "geometry/boolean/boolean_command.h"
#include "geometry/boolean/boolean_engine.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/solid_commands.h"
#include "geometry/primitives/solid_shapes.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {
namespace boolean_commands_test {

using namespace dialog_ids::BooleanDialog;

TEST(BooleanCommandsTest, TheMenuIdRunsTheBooleanCommand) {
  RegisterBooleanCommands();
  const CommandEntry* entry = FindCommand(command_ids::kToolsBoolean);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->handler, &CmdBoolean);
  EXPECT_EQ(entry->needsObject, 0) << "the dialog names the objects";
  EXPECT_EQ(entry->undoKind, 0) << "the command records its own step";
  EXPECT_EQ(entry->event, DOCUMENT_CHANGED);
}

class BooleanMenuRun : public MainWindowRun {};

// Without a parent or predecessor the cube becomes the first object of the document. The order
// checks of the test below rely on this.
SceneObject* AddCube(Document* document, const char* name, float x, float y, float z, float edge) {
  SceneObject* cube = BuildSolid(SOLID_HEXAHEDRON, name, edge);
  cube->SetPosition(x, y, z);
  document->InsertObject(cube, nullptr, nullptr, 0);
  return cube;
}

// The command pumps events before its dialog opens: wait for it.
void WhenDialogOpens(std::function<void(ValueDialog*)> steps, int32_t tries = 400) {
  // Looks for the dialog every 5 ms and starts a new timer while it is missing. With 400 tries
  // that makes 401 looks, about two seconds, after which it gives up silently. The steps are
  // captured by value because they outlive this call.
  QTimer::singleShot(5, [steps, tries] {
    ValueDialog* dialog = OpenCommandDialog();
    if (!dialog) {
      if (tries > 0) WhenDialogOpens(steps, tries - 1);
      return;
    }
    steps(dialog);
    // A dialog still open after the steps is ended here, otherwise the command that opened it
    // would not return.
    if (dialog->IsOpen()) dialog->SendCommand(2);
  });
}

void AnswerDialog(const char* a, const char* b, int32_t mode) {
  // The lambda copies only the pointers a and b, so the texts must live until the timer fires;
  // string literals do.
  WhenDialogOpens([=](ValueDialog* d) {
    static_cast<QLineEdit*>(d->GetControl(kNameAEdit))->setText(a);
    static_cast<QLineEdit*>(d->GetControl(kNameBEdit))->setText(b);
    d->SetSelection(kModeCombo, mode);
    d->SendCommand(1);
  });
}

// From the menu: the dialog, the result first and active, then moved into view
// like every new object; a mode that makes nothing leaves the active object where
// it was.
TEST_F(BooleanMenuRun, BooleanFromTheMenuInsertsTheResultOrNothing) {
  bool enabled = false;
  std::string first, active;
  bool hidden = false;
  // Starting at -1 keeps a command that was not run from looking like one that answered 0 or 1.
  int32_t answered = -1, answeredEmpty = -1;
  Vector before, after;
  Run("", [&] {
    Document* document = ActiveDocument();
    ASSERT_NE(document, nullptr);
    GetApplication()->preferences.center = 1;
    SceneObject* b = AddCube(document, "Block", 100, 100, 100, 200);
    SceneObject* a = AddCube(document, "Cube", 0, 0, 0, 200);
    // The item needs objects in the document.
    MainWindow()->UpdateMenus();
    enabled = Enabled(command_ids::kToolsBoolean);
    // Lower case and a shortened name are enough: "cube" has to find Cube and "bl" has to find
    // Block.
    AnswerDialog("cube", "bl", BOOLEAN_MINUS);
    answered = AppCommand(command_ids::kToolsBoolean);
    SceneObject* result = document->GetFirstObject();
    first = result->GetName();
    active = document->GetActiveObject() ? document->GetActiveObject()->GetName() : "";
    hidden = a->GetDisplayInfo() && a->GetDisplayInfo()->hide_editor && b->GetDisplayInfo()->hide_render;
    // A small cube inside a box: nothing of it lies outside. (The result's parts
    // carry the names Cube and Block now, so new names.)
    AddCube(document, "Box", 100, 100, 100, 200);
    // Same position as Box but edge 20 against 200, so taking what lies outside Box leaves
    // nothing.
    SceneObject* inner = AddCube(document, "Inner", 100, 100, 100, 20);
    SceneObject* far = AddCube(document, "Far", 5000, 0, 0, 10);
    // Far is made active as a witness: if the empty result were still followed by a move into
    // view, its position would change.
    document->SetActiveObject(far);
    before = far->GetPosition();
    AnswerDialog("inner", "box", BOOLEAN_WITHOUT);
    answeredEmpty = AppCommand(command_ids::kToolsBoolean);
    after = far->GetPosition();
    EXPECT_EQ(document->GetFirstObject(), far);
    // The list must still read Far, Inner, Box, result. Two steps on from Inner is therefore the
    // first run's result, and nothing was inserted in between.
    EXPECT_EQ(inner->GetNext()->GetNext(), result);
  });
  EXPECT_TRUE(enabled);
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(first, "Cube-Block");
  EXPECT_EQ(active, "Cube-Block");
  EXPECT_TRUE(hidden);
  EXPECT_EQ(answeredEmpty, 1) << "the dispatch answers for the menu";
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.z, before.z);
}

}  // namespace boolean_commands_test
}  // namespace
}  // namespace vorlan
