/*
 * The first two tests compare the table entries with written lists. The others run the commands in
 * a main window and look at the document and at the last entry of its undo buffer. Values are
 * collected inside the run and compared after it, and most start at something that would fail the
 * check if the run stopped early.
 */
#include "editor/commands/modelling_commands.h"

#include <gtest/gtest.h>

#include "editor/command_table.h"
#include "editor/main_window_fixture.h"
#include "geometry/functions/modelling_commands.h"
#include "geometry/functions/modelling_settings.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_meshes.h"
#include "geometry/spline/spline_object.h"
#include "objects/nurbs/extrude_object.h"
#include "resources/command_ids.h"
#include "scene/element_factories.h"
#include "platform/os/event_list.h"
#include "scene/object_type_ids.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace modelling_commands_test {

TEST(ModellingCommandsTest, EachNeedsAnObjectAndRecordsItWithItsChildren) {
  RegisterModellingCommands();
  const struct {
    int32_t id;
    CommandHandler handler;
  } expected[] = {{command_ids::kSubdivide, &CmdSubdivide}, {command_ids::kCrumple, &CmdCrumple}, {command_ids::kDeform, &CmdDeform}, {command_ids::kWrap, &CmdWrap}};
  // These four share their conditions, so only id and handler differ from case to case.
  for (const auto& e : expected) {
    const CommandEntry* entry = FindCommand(e.id);
    ASSERT_NE(entry, nullptr) << e.id;
    EXPECT_EQ(entry->handler, e.handler) << e.id;
    EXPECT_EQ(entry->needsObject, 1) << e.id;
    EXPECT_EQ(entry->undoKind, UNDO_OBJECT_FULL_R) << e.id;
    EXPECT_EQ(entry->event, ACTIVE_OBJECT_CHANGED) << e.id;
  }
}

TEST(ModellingCommandsTest, TheToolsAndStructureEntriesCarryTheirLevelsUndoKindsAndEvents) {
  RegisterModellingCommands();
  const struct {
    int32_t id, level, needsObject, undoKind, event;
  } expected[] = {
      {command_ids::kMirror, 3, 1, UNDO_OBJECT_DATA, ACTIVE_OBJECT_CHANGED},      {command_ids::kTransfer, 3, 1, UNDO_OBJECT_DATA, ACTIVE_OBJECT_CHANGED},
      {command_ids::kResetSystem, 3, 1, 0, ACTIVE_OBJECT_CHANGED},                     {command_ids::kConvertToPolygons, 2, 1, 0, NEW_ACTIVE_OBJECT},
      {command_ids::kTriangulate, 3, 1, UNDO_OBJECT_FULL_R, ACTIVE_OBJECT_CHANGED},    {command_ids::kOptimise, 3, 1, UNDO_OBJECT_FULL_R, ACTIVE_OBJECT_CHANGED},
      {command_ids::kArrange, 3, kNeedsGroup, UNDO_OBJECT_DATA_R, ACTIVE_OBJECT_CHANGED},
      {command_ids::kCentre, 3, kNeedsGroup, UNDO_OBJECT_DATA_R, ACTIVE_OBJECT_CHANGED},
      {command_ids::kRandomise, 3, 1, UNDO_OBJECT_DATA_R, ACTIVE_OBJECT_CHANGED},   {command_ids::kDuplicate, 3, 1, 0, NEW_ACTIVE_OBJECT},
  };
  for (const auto& e : expected) {
    const CommandEntry* entry = FindCommand(e.id);
    ASSERT_NE(entry, nullptr) << e.id;
    // Only tested for presence: Duplicate and Convert to Polygons are entered through lambdas,
    // which have no name to compare with.
    EXPECT_NE(entry->handler, nullptr) << e.id;
    EXPECT_EQ(entry->level, e.level) << e.id;
    EXPECT_EQ(entry->needsObject, e.needsObject) << e.id;
    EXPECT_EQ(entry->undoKind, e.undoKind) << e.id;
    EXPECT_EQ(entry->event, e.event) << e.id;
  }
}

using ModellingMenuRun = MainWindowRun;

// The commands that record their own steps leave exactly one; Arrange and
// Centre want a group.
TEST_F(ModellingMenuRun, StructureAndPlacementCommandsRunFromTheMenuUnderOneStepEach) {
  // Answers message boxes in place of a user and keeps their texts, so that the test can check
  // which ones appeared.
  ScriptedPrompts prompts({ANSWER_OK, ANSWER_OK});
  int32_t convertedKind = 0, duplicatedKind = 0, resetKind = 0, resetSteps = 0, arrangeSteps = -1;
  std::string convertedName, groupName;
  float scaleAfterReset = 0, scaleAfterUndo = 0;
  Run("", [&] {
    EditorWindow* window = MainWindow();
    Document* document = ActiveDocument();
    // Switched off before the commands run, so that no options dialog waits for input.
    GetApplication()->optionDialogs = 0;
    SceneObject* box = MakeBoxMesh("Box", 100, 100, 100);
    document->InsertObject(box, nullptr, nullptr, 1);
    document->SetActiveObject(box);
    UndoBuffer* undo = document->GetUndoBuffer();
    window->Command(command_ids::kConvertToPolygons);
    convertedName = document->GetActiveObject()->GetName();
    convertedKind = undo->GetLastEntry()->kind;
    // Convert to Polygons made its result the active object, so the box has to be chosen again;
    // the same is needed after Duplicate.
    document->SetActiveObject(box);
    window->Command(command_ids::kDuplicate);
    groupName = document->GetActiveObject()->GetName();
    duplicatedKind = undo->GetLastEntry()->kind;
    document->SetActiveObject(box);
    // Gives Reset System something to do: the scale must go from 3 to 1, and back to 3 after the
    // undo.
    box->SetScale(3, 1, 1);
    // The last entry serves as a mark. If a single Undo makes it the last one again, Reset System
    // added exactly one step; with two steps the first would still lie above it.
    UndoEntry* before = undo->GetLastEntry();
    window->Command(command_ids::kResetSystem);
    resetKind = undo->GetLastEntry()->kind;
    scaleAfterReset = document->GetActiveObject()->GetScale().x;
    undo->Undo();
    resetSteps = undo->GetLastEntry() == before ? 1 : 0;
    // Read through the document and not through box, so the check does not depend on the undo
    // keeping the same object in place.
    scaleAfterUndo = document->GetActiveObject()->GetScale().x;
    // Without children Arrange shows 6019 and keeps no step.
    before = undo->GetLastEntry();
    window->Command(command_ids::kArrange);
    arrangeSteps = undo->GetLastEntry() == before ? 0 : 1;
  });
  EXPECT_EQ(convertedName, "Box.1");
  EXPECT_EQ(convertedKind, UNDO_OBJECT_NEW);
  EXPECT_EQ(groupName, "Object group");
  EXPECT_EQ(duplicatedKind, UNDO_OBJECT_NEW);
  EXPECT_EQ(resetKind, UNDO_OBJECT_FULL_R);
  EXPECT_FLOAT_EQ(scaleAfterReset, 1.0f);
  EXPECT_EQ(resetSteps, 1);
  EXPECT_FLOAT_EQ(scaleAfterUndo, 3.0f);
  EXPECT_EQ(arrangeSteps, 0);
  // The one text comes from Arrange; the three commands before it must run without a message.
  EXPECT_EQ(prompts.texts, std::vector<std::string>{"Please select an object group"});
}

// From the Tools menu of the running program: greyed without an object, one
// undo step that takes the whole change back, no step left when nothing changed.
TEST_F(ModellingMenuRun, TheToolsMenuRunsThemUnderOneUndoStep) {
  // An answer is ready in case a message appears, although the test expects none.
  ScriptedPrompts prompts({ANSWER_OK});
  bool enabledWithout = true, enabledWith = false;
  int32_t quadrangles = 0, undone = 0, kind = 0, deformed = 0, keptSteps = -1;
  Run("", [&] {
    EditorWindow* window = MainWindow();
    Document* document = ActiveDocument();
    GetApplication()->optionDialogs = 0;
    // The enabled state is read only after UpdateMenus, here with no object in the document and
    // again below with the box active.
    window->UpdateMenus();
    enabledWithout = Enabled(command_ids::kSubdivide);
    SceneObject* box = MakeBoxMesh("Box", 100, 100, 100);
    document->InsertObject(box, nullptr, nullptr, 1);
    document->SetActiveObject(box);
    window->UpdateMenus();
    enabledWith = Enabled(command_ids::kSubdivide) && Enabled(command_ids::kCrumple) && Enabled(command_ids::kDeform) && Enabled(command_ids::kWrap);
    UndoBuffer* undo = document->GetUndoBuffer();
    window->Command(command_ids::kSubdivide);
    // Fetched again because the command may have put another object in the place of the box.
    box = document->GetActiveObject();
    quadrangles = box->GetQuadrangleCount();
    kind = undo->GetLastEntry() ? undo->GetLastEntry()->kind : 0;
    undo->Undo();
    undone = document->GetActiveObject()->GetQuadrangleCount();
    // A copy, not a reference: Deform may change the point array or replace it, and the old corner
    // is needed for the comparison.
    const Vector corner = document->GetActiveObject()->GetPoints()[0];
    window->Command(command_ids::kDeform);
    deformed = VectorNotEqual(&corner, &document->GetActiveObject()->GetPoints()[0]);
    // Wrap of an object without points changes nothing and keeps no step.
    SceneObject* empty = CreatePolygonObject("Empty", 0, 0, 0, 0);
    document->InsertObject(empty, nullptr, nullptr, 1);
    document->SetActiveObject(empty);
    // Wrap is entered with an undo kind, so a step is opened around it. The same last entry
    // afterwards shows that the step was dropped when nothing changed.
    UndoEntry* last = undo->GetLastEntry();
    window->Command(command_ids::kWrap);
    keptSteps = undo->GetLastEntry() == last ? 1 : 0;
  });
  EXPECT_FALSE(enabledWithout);
  EXPECT_TRUE(enabledWith);
  // A box has 6 quadrangles and one subdivision makes four of each: 6 x 4 = 24. The undo must
  // bring back 6.
  EXPECT_EQ(quadrangles, 24);
  EXPECT_EQ(kind, UNDO_OBJECT_FULL_R);
  EXPECT_EQ(undone, 6);
  EXPECT_EQ(deformed, 1);
  EXPECT_EQ(keptSteps, 1);
  EXPECT_TRUE(prompts.texts.empty());
}

// The real extrude generator: its ribbon at its world placement, with a copy of
// its spline below, neither with tracks; the generator stays.
TEST_F(ModellingMenuRun, ConvertToPolygonsTurnsAnExtrudeGeneratorIntoItsRibbon) {
  ScriptedPrompts prompts({ANSWER_OK});
  int32_t type = 0, quadrangles = 0, childType = 0, generatorStays = 0;
  Vector offset, wanted;
  Run("", [&] {
    EditorWindow* window = MainWindow();
    Document* document = ActiveDocument();
    GetApplication()->optionDialogs = 0;
    SceneObject* extrude = AllocObject(OBJECT_EXTRUDE_NURBS);
    extrude->SetName("Extrude");
    // Position and rotation differ from zero, otherwise a result left at the origin would pass as
    // well.
    extrude->SetPosition(30, 40, 50);
    extrude->SetRotation(0.5f, 0, 0);
    document->InsertObject(extrude, nullptr, nullptr, 1);
    SplineObject* spline = CreateSplineObject("Line", 2);
    // Moving the second point away gives the line a length, so that there is something to extrude.
    spline->GetPoints()[1] = Vector(100, 0, 0);
    // The spline goes below the generator, which takes its shape from this child.
    document->InsertObject(spline, extrude, nullptr, 1);
    document->SetActiveObject(extrude);
    extrude->Update();
    window->Command(command_ids::kConvertToPolygons);
    SceneObject* made = document->GetActiveObject();
    type = made->GetType();
    quadrangles = made->GetQuadrangleCount();
    childType = made->GetDown() ? made->GetDown()->GetType() : 0;
    offset = made->GetPosition();
    // The generator was inserted without a parent, so its own position is also its position in the
    // world.
    wanted = extrude->GetPosition();
    // The result must stand directly before the generator, and the generator must still hold the
    // original spline. The spline below the result is therefore a copy, not the moved child.
    generatorStays = made->GetNext() == extrude && extrude->GetDown() == spline;
  });
  EXPECT_EQ(type, OBJECT_POLYGON);
  // The exact number depends on how finely the ribbon is divided, so the test only asks that there
  // are quadrangles.
  EXPECT_GT(quadrangles, 0);
  EXPECT_EQ(childType, OBJECT_SPLINE);
  EXPECT_NEAR(offset.x, wanted.x, 1e-4);
  EXPECT_NEAR(offset.z, wanted.z, 1e-4);
  EXPECT_EQ(generatorStays, 1);
  EXPECT_TRUE(prompts.texts.empty());
}

}  // namespace modelling_commands_test
}  // namespace
}  // namespace vorlan
