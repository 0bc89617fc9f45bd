#include "editor/commands/modelling_commands.h"

#include <gtest/gtest.h>

#include "editor/command_table.h"
#include "editor/main_window_fixture.h"
#include "geometry/functions/modelling_commands.h"
#include "geometry/functions/modelling_settings.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_meshes.h"
#include "platform/os/event_list.h"
#include "scene/undo_buffer.h"

namespace vorlan {
namespace {

TEST(ModellingCommandsTest, EachNeedsAnObjectAndRecordsItWithItsChildren) {
  RegisterModellingCommands();
  const struct {
    int32_t id;
    CommandHandler handler;
  } expected[] = {{40078, &CmdSubdivide}, {40075, &CmdCrumple}, {40079, &CmdDeform}, {40080, &CmdWrap}};
  for (const auto& e : expected) {
    const CommandEntry* entry = FindCommand(e.id);
    ASSERT_NE(entry, nullptr) << e.id;
    EXPECT_EQ(entry->handler, e.handler) << e.id;
    EXPECT_EQ(entry->needsObject, 1) << e.id;
    EXPECT_EQ(entry->undoKind, UNDO_OBJECT_FULL_R) << e.id;
    EXPECT_EQ(entry->event, ACTIVE_OBJECT_CHANGED) << e.id;
  }
}

using ModellingMenuRun = MainWindowRun;

// From the Tools menu of the running program: greyed without an object, one
// undo step that takes the whole change back, no step left when nothing changed.
TEST_F(ModellingMenuRun, TheToolsMenuRunsThemUnderOneUndoStep) {
  ScriptedPrompts prompts({ANSWER_OK});
  bool enabledWithout = true, enabledWith = false;
  int32_t quadrangles = 0, undone = 0, kind = 0, deformed = 0, keptSteps = -1;
  Run("", [&] {
    EditorWindow* window = MainWindow();
    Document* document = ActiveDocument();
    GetApplication()->optionDialogs = 0;
    window->UpdateMenus();
    enabledWithout = Enabled(40078);
    SceneObject* box = MakeBoxMesh("Box", 100, 100, 100);
    document->InsertObject(box, nullptr, nullptr, 1);
    document->SetActiveObject(box);
    window->UpdateMenus();
    enabledWith = Enabled(40078) && Enabled(40075) && Enabled(40079) && Enabled(40080);
    UndoBuffer* undo = document->GetUndoBuffer();
    window->Command(40078);
    box = document->GetActiveObject();
    quadrangles = box->GetQuadrangleCount();
    kind = undo->GetLastEntry() ? undo->GetLastEntry()->kind : 0;
    undo->Undo();
    undone = document->GetActiveObject()->GetQuadrangleCount();
    const Vector corner = document->GetActiveObject()->GetPoints()[0];
    window->Command(40079);
    deformed = VectorNotEqual(&corner, &document->GetActiveObject()->GetPoints()[0]);
    // Wrap of an object without points changes nothing and keeps no step.
    SceneObject* empty = CreatePolygonObject("Empty", 0, 0, 0, 0);
    document->InsertObject(empty, nullptr, nullptr, 1);
    document->SetActiveObject(empty);
    UndoEntry* last = undo->GetLastEntry();
    window->Command(40080);
    keptSteps = undo->GetLastEntry() == last ? 1 : 0;
  });
  EXPECT_FALSE(enabledWithout);
  EXPECT_TRUE(enabledWith);
  EXPECT_EQ(quadrangles, 24);
  EXPECT_EQ(kind, UNDO_OBJECT_FULL_R);
  EXPECT_EQ(undone, 6);
  EXPECT_EQ(deformed, 1);
  EXPECT_EQ(keptSteps, 1);
  EXPECT_TRUE(prompts.texts.empty());
}

}  // namespace
}  // namespace vorlan
