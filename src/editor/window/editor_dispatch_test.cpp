// The command levels, the main window's own commands and its keyboard, run
// inside the program with scripted answers to every prompt and requester.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <sys/stat.h>
#include <filesystem>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "editor/command_table.h"
#include "editor/main_window_fixture.h"
#include "editor/window/ctrl_key_maps.h"
#include "editor/window/manager_windows.h"
#include "editor/window/output_window.h"
#include "editor/window/editor_commands.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_meshes.h"
#include "managers/browser/browser_window.h"
#include "materials/standard_material.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/system_file_requester.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "platform/os/text.h"
#include "platform/pictures/picture_registry.h"
#include "render/render_job.h"
#include "resources/command_ids.h"
#include "scene/documents/editor_view_state.h"
#include "scene/element_factories.h"
#include "scene/index_selection.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/undo/undo_buffer.h"
#include "chosen_names.h"

namespace vorlan {
namespace {
namespace editor_dispatch_test {

// Answers every file requester: the path to choose, or cancel when empty.
struct ScriptedRequesters {
  // The object hands its own address to the answerer, so it must stay where it was built until its
  // destructor runs. The previous answerer is kept in old for the destructor to put back.
  ScriptedRequesters() {
    old = SetFileDialogAnswerer(
        [](QFileDialog* dialog, void* user) {
          auto* self = static_cast<ScriptedRequesters*>(user);
          // Counted before the cancel check, so a cancelled requester counts too. The save test
          // relies on this: asked is 1 after the cancelled Save and 2 after the one that writes.
          ++self->asked;
          if (self->choose.empty()) return 0;
          dialog->selectFile(QString::fromStdString(self->choose));
          return 1;
        },
        this);
  }
  ~ScriptedRequesters() { SetFileDialogAnswerer(old, nullptr); }
  std::string choose;
  int32_t asked = 0;
  FileDialogAnswerer old = nullptr;
};

// Reads in binary, so the bytes compare exactly. A file that cannot be opened gives an empty
// string and no error, so a missing output shows up as a failed comparison in the caller.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Fixture for the tests that need the program running. A test body goes through Run or
// RunRecording, gives commands to the main window, and compares the levels EventsOf collects and
// the kind LastUndoKind reads with what it expects.
class DispatchRun : public MainWindowRun {
 protected:
  // Runs during without option dialogs.
  void RunRecording(const std::function<void(EditorWindow*, Document*)>& during) {
    // The document handed on is the one active at the start. A test that closes, opens or reverts
    // must ask ActiveDocument() again, because the parameter may then point to a document that is
    // gone.
    Run("", [&] {
      GetApplication()->optionDialogs = 0;
      during(MainWindow(), ActiveDocument());
    });
  }
  // Drops what is pending, runs the command: the levels it posted.
  static std::vector<int32_t> EventsOf(const std::function<void()>& action) {
    // Emptied before the action so that events of the set-up do not count, and again after reading
    // so that what the action posted does not reach the next measurement. The levels are copied
    // out before the second call for that reason.
    InitEventList();
    action();
    std::vector<int32_t> seen;
    // The levels keep their pending order, so comparing with an Events list checks the kind, the
    // number and the order of the posts together. Parameters such as p1 are not copied; a test
    // that needs them reads the list itself.
    for (int32_t n = 0; n < GetEventList().Count(); ++n) seen.push_back(GetEventList().Pending(n).level);
    InitEventList();
    return seen;
  }
  // A box of 8 points, inserted and active.
  static SceneObject* InsertBox(Document* document) {
    // Works on the document directly and not through a command, so it leaves no undo step. The
    // test of the refusing commands depends on that when it expects CanUndo to be false after a
    // box was inserted.
    SceneObject* box = MakeBoxMesh("Box", 100, 100, 100);
    document->InsertObject(box, nullptr, nullptr, 1);
    document->SetActiveObject(box);
    return box;
  }
  static int32_t LastUndoKind(Document* document) {
    // An empty undo buffer gives a null entry, which is answered as 0, so a test that expects a
    // real kind fails on the comparison instead of crashing.
    UndoEntry* entry = document->GetUndoBuffer()->GetLastEntry();
    return entry ? entry->kind : 0;
  }
};

using Events = std::vector<int32_t>;

// Runs two passes over one table: first the level CommandLevel reports for an id, then what the
// handlers answer while no document is active. Results are gathered inside Run and judged after
// it, so one failure lists all the wrong ids.
TEST_F(DispatchRun, EveryLevelAnswersZeroWithoutADocumentAndEachIdHasOneLevel) {
  struct Case {
    int32_t id;
    int32_t level;
  };
  const Case cases[] = {
      {command_ids::kNew, 1}, {command_ids::kOpen, 1}, {command_ids::kImport, 1}, {command_ids::kRevertToSaved, 1}, {command_ids::kClose, 3}, {command_ids::kSave, 1}, {command_ids::kSaveAsVorlanV5, 1}, {command_ids::kSaveAsWavefront, 1},
      {command_ids::kSavePreferences, 1}, {command_ids::kSavePreferencesAs, 1}, {command_ids::kQuit, 3}, {20000, 3}, {command_ids::kHelp, 1}, {command_ids::kManual, 1}, {1966, 1},  {command_ids::kUndo, 3},
      {command_ids::kRedo, 3}, {command_ids::kCut, 2}, {command_ids::kCopy, 2}, {command_ids::kPaste, 2}, {command_ids::kDelete, 3}, {command_ids::kSelectAll, 1}, {command_ids::kDeselectAll, 2}, {command_ids::kFrontView, 3},
      {command_ids::kFourWayView, 3}, {command_ids::kFitActiveObject, 3}, {command_ids::kFitDefault, 3}, {command_ids::kGouraudShading, 3}, {command_ids::kAsPreset, 3}, {command_ids::kCameraObject, 1}, {command_ids::kCameraEditor, 1}, {command_ids::kRedraw, 1},
      {command_ids::kMove, 3}, {command_ids::kXAxisHeading, 3}, {command_ids::kWorldSystem, 3}, {command_ids::kCameraMode, 3}, {command_ids::kInverseKinematicsMode, 3}, {command_ids::kCube, 3}, {command_ids::kCamera, 3}, {command_ids::kCoordinatesManager, 3},
  };
  std::vector<std::string> wrong;
  std::vector<int32_t> answers;
  Run("", [&] {
    for (const Case& c : cases) {
      if (CommandLevel(c.id) != c.level) wrong.push_back(std::to_string(c.id));
    }
    // Making no document active does not close this one. Its pointer is kept so that it can be
    // made active again before the run ends.
    Document* document = ActiveDocument();
    ActivateDocument(nullptr);
    for (const Case& c : cases) {
      answers.push_back(MainWindow()->Command(c.id));
      // Command and both handlers are called separately, so a missing check for the document in
      // one is not hidden by another. Three answers are stored per case: answers[7] is 2 * 3 + 1,
      // the HandleEditCommand answer for cases[2].
      answers.push_back(HandleEditCommand(MainWindow(), c.id));
      answers.push_back(HandleEditorCommand(MainWindow(), c.id));
    }
    ActivateDocument(document);
  });
  EXPECT_TRUE(wrong.empty()) << "ids on the wrong level: " << ::testing::PrintToString(wrong);
  // The expected list takes its length from the answers, so only the values are judged, and cases
  // can be added without changing this line.
  EXPECT_EQ(answers, std::vector<int32_t>(answers.size(), 0));
}

// A refused command still answers 1, because it was recognised and dealt with by its message. An
// answer of 0 is kept for commands nobody handled.
TEST_F(DispatchRun, CommandsWithoutAnActiveObjectRefuseWithOneMessage) {
  ScriptedPrompts prompts({ANSWER_OK});
  std::vector<int32_t> messages;
  RunRecording([&](EditorWindow* window, Document* document) {
    // Mode 5 is an element mode (see IsElementMode), where Select All works on parts of the active
    // object and so needs one. In the Object mode it would treat the top-level objects instead and
    // give no such message.
    document->SetToolMode(5);
    for (int32_t id : {command_ids::kCut, command_ids::kCopy, command_ids::kDelete, command_ids::kSelectAll, command_ids::kDeselectAll, command_ids::kAlignNormals, command_ids::kConnect}) {
      prompts.texts.clear();
      EXPECT_EQ(window->Command(id), 1);
      messages.push_back(int32_t(prompts.texts.size()));
      if (!prompts.texts.empty()) {
        EXPECT_EQ(prompts.texts[0], "Please select an object") << id;
      }
    }
    // Connect needs a group: an object without children gets the other message only.
    InsertBox(document);
    prompts.texts.clear();
    window->Command(command_ids::kConnect);
    EXPECT_EQ(prompts.texts, std::vector<std::string>{"Please select an object group"});
    // Covers the whole run up to here: neither the seven refusals nor the refused Connect may
    // leave an undo step behind.
    EXPECT_FALSE(document->GetUndoBuffer()->CanUndo());
  });
  // One entry for each of the seven ids in the loop, and each must be 1. A command added to the
  // list needs the 7 raised with it.
  EXPECT_EQ(messages, std::vector<int32_t>(7, 1));
}

// The steps form one chain on a single box, each starting from the state the one before left.
// Deselect All must leave no active object, for example, before Select All can show that it makes
// the box active again.
TEST_F(DispatchRun, EditCommandsRecordTheirUndoKindAndPostTheirEvent) {
  ScriptedPrompts prompts({ANSWER_OK});
  RunRecording([&](EditorWindow* window, Document* document) {
    SceneObject* box = InsertBox(document);

    // Select All in the Points mode selects every point.
    document->SetToolMode(5);
    EXPECT_EQ(EventsOf([&] { window->Command(command_ids::kSelectAll); }), Events{ACTIVE_OBJECT_CHANGED});
    // This pointer is read again after Deselect All, so the test relies on the command emptying
    // the selection in place and not removing or replacing the tag.
    auto* points = static_cast<IndexSelection*>(box->GetTag(TAG_POINT_SELECTION)->GetData());
    EXPECT_EQ(points->GetCount(), box->GetPointCount());
    EXPECT_EQ(EventsOf([&] { window->Command(command_ids::kDeselectAll); }), Events{ACTIVE_OBJECT_CHANGED});
    EXPECT_EQ(points->GetCount(), 0);

    // Deselect All in the Object mode leaves no active object.
    document->SetToolMode(1);
    EXPECT_EQ(EventsOf([&] { window->Command(command_ids::kDeselectAll); }), Events{NEW_ACTIVE_OBJECT});
    EXPECT_EQ(document->GetActiveObject(), nullptr);
    EXPECT_EQ(LastUndoKind(document), UNDO_OBJECT_ACTIVE);

    // Select All with one top-level object only makes it active.
    EXPECT_EQ(EventsOf([&] { window->Command(command_ids::kSelectAll); }), Events{DOCUMENT_CHANGED});
    EXPECT_EQ(document->GetActiveObject(), box);
    EXPECT_EQ(LastUndoKind(document), UNDO_OBJECT_ACTIVE);

    // Delete, then Undo and Redo.
    EXPECT_EQ(EventsOf([&] { window->Command(command_ids::kDelete); }), Events{DOCUMENT_CHANGED});
    EXPECT_EQ(document->GetFirstObject(), nullptr);
    EXPECT_EQ(LastUndoKind(document), UNDO_OBJECT_KILL);
    EXPECT_EQ(EventsOf([&] { window->Command(command_ids::kUndo); }), Events{DOCUMENT_CHANGED});
    ASSERT_NE(document->GetFirstObject(), nullptr);
    EXPECT_EQ(EventsOf([&] { window->Command(command_ids::kRedo); }), Events{DOCUMENT_CHANGED});
    EXPECT_EQ(document->GetFirstObject(), nullptr);
  });
  EXPECT_TRUE(prompts.texts.empty());
}

// The group lies midway between the boxes: x is (100 - 300) / 2 = -100. The boxes must then be
// held at 200 and -200 inside the group for their global places to stay at 100 and -300.
TEST_F(DispatchRun, SelectAllGroupsSeveralObjectsWithoutMovingThem) {
  RunRecording([&](EditorWindow* window, Document* document) {
    SceneObject* a = InsertBox(document);
    a->SetPosition(100, 0, 0);
    SceneObject* b = InsertBox(document);
    b->SetPosition(-300, 50, 0);
    document->SetToolMode(1);
    EXPECT_EQ(EventsOf([&] { window->Command(command_ids::kSelectAll); }), Events{DOCUMENT_CHANGED});
    SceneObject* group = document->GetFirstObject();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetNext(), nullptr);
    EXPECT_EQ(document->GetActiveObject(), group);
    EXPECT_STREQ(group->GetName(), "Object group");
    EXPECT_FLOAT_EQ(group->GetPosition().x, -100.0f);
    Matrix global;
    // The global matrix is compared and not GetPosition, because a box's own position becomes
    // relative to the group once it is moved under it.
    a->GetGlobalMatrix(global);
    EXPECT_NEAR(global.offset.x, 100.0f, 1e-3);
    b->GetGlobalMatrix(global);
    EXPECT_NEAR(global.offset.x, -300.0f, 1e-3);
    EXPECT_NEAR(global.offset.y, 50.0f, 1e-3);
    EXPECT_TRUE(document->IsChanged());

    // The group connects into one new object of both boxes' points.
    EXPECT_EQ(EventsOf([&] { window->Command(command_ids::kConnect); }), Events{DOCUMENT_CHANGED});
    EXPECT_EQ(LastUndoKind(document), UNDO_OBJECT_NEW);
    ASSERT_NE(group->GetNext(), nullptr);
    EXPECT_EQ(group->GetNext()->GetPointCount(), 16);
    window->Command(command_ids::kUndo);
    EXPECT_EQ(group->GetNext(), nullptr) << "one Undo takes it out";
  });
}

// Two stand-alone commands for the table test. Their answer is what the table frame judges: 0 must
// make it drop the undo step and the event, 1 must make it keep both.
int32_t FailingCommand(Document*, DialogWindow*) { return 0; }
int32_t SucceedingCommand(Document*, DialogWindow*) { return 1; }

// Runs the same id through levels 1 to 3, first with the failing function and then with the
// succeeding one, so the rule is shown to hold on each level.
TEST_F(DispatchRun, TheTableFrameDropsTheUndoStepOfAFailedCommand) {
  constexpr int32_t kTestId = 49990;
  RunRecording([&](EditorWindow* window, Document* document) {
    InsertBox(document);
    for (int32_t level = 1; level <= 3; ++level) {
      SCOPED_TRACE(level);
      // Adding an id again has to take the place of its earlier entry. This test registers the
      // same id six times, changing its level and function, and expects the latest entry to run.
      AddCommand({kTestId, level, 1, UNDO_OBJECT_FULL_R, &FailingCommand, ACTIVE_OBJECT_CHANGED, 0});
      // On the first pass nothing can be undone yet, since InsertBox records no step, so a step
      // left over from the failed command would change this value.
      const int32_t before = document->GetUndoBuffer()->CanUndo();
      // The window answers 1 although the function answered 0: the command was found and run, and
      // its failure shows only in the missing event and undo step.
      EXPECT_EQ(EventsOf([&] { EXPECT_EQ(window->Command(kTestId), 1); }), Events{});
      EXPECT_EQ(document->GetUndoBuffer()->CanUndo(), before);
      AddCommand({kTestId, level, 1, UNDO_OBJECT_FULL_R, &SucceedingCommand, ACTIVE_OBJECT_CHANGED, 0});
      EXPECT_EQ(EventsOf([&] { window->Command(kTestId); }), Events{ACTIVE_OBJECT_CHANGED});
      EXPECT_EQ(LastUndoKind(document), UNDO_OBJECT_FULL_R);
    }
    // The entries point to functions of this test, so they are taken out of the table before the
    // run ends.
    ClearCommands();
  });
}

// Layout 0 is one of the parallel views, so PlaceNewObject uses the view's centre (120, -40, 7)
// and not the spot 900 units in front of the camera. The preference belongs to the application and
// not to the document, so it is set back at the end.
TEST_F(DispatchRun, ACreateCommandPlacesItsObjectWhereTheViewLooks) {
  RunRecording([&](EditorWindow* window, Document* document) {
    GetApplication()->preferences.center = 1;
    document->GetViewState()->paneLayout = 0;
    document->GetViewState()->SetViewOffset(120, -40, 7);
    EXPECT_EQ(EventsOf([&] { window->Command(command_ids::kCube); }), Events{DOCUMENT_CHANGED});
    SceneObject* cube = document->GetActiveObject();
    ASSERT_NE(cube, nullptr);
    EXPECT_FLOAT_EQ(cube->GetPosition().x, 120.0f);
    EXPECT_FLOAT_EQ(cube->GetPosition().y, -40.0f);
    EXPECT_FLOAT_EQ(cube->GetPosition().z, 7.0f);
    GetApplication()->preferences.center = 0;
  });
}

// Checks a save that cannot be written from three sides: the file on disk keeps its bytes, the
// document keeps its changed mark, and a Close that depends on the save leaves the document open.
TEST_F(DispatchRun, AFailedSaveKeepsFileMarkAndDocumentAndStopsClose) {
  const std::string locked = folder + "/locked";
  ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
  const std::string path = locked + "/scene.vlx";
  SaveScene(path);
  const std::string before = ReadAll(path);
  // Both the file and its folder are locked. A read-only file alone could still be replaced
  // through a writable folder, by writing a new file and renaming it over the old one.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  // Root writes anyway; a missing folder fails for everyone.
  const bool readOnlyHolds = access(path.c_str(), W_OK) != 0;
  const std::string folders[] = {locked, folder + "/missing"};
  ScriptedPrompts prompts({ANSWER_OK});
  RunRecording([&](EditorWindow* window, Document* document) {
    InsertBox(document);
    for (const std::string& directory : folders) {
      // Skipping this folder for root still leaves the missing folder to be tested, so the loop
      // does real work for any user.
      if (directory == locked && !readOnlyHolds) continue;
      SCOPED_TRACE(directory);
      std::snprintf(document->GetDirectory(), kDocumentPathLength, "%s", directory.c_str());
      std::snprintf(document->GetName(), kDocumentPathLength, "scene.vlx");
      // With the document marked as saved under its name, Save is expected to go straight to the
      // path set above. No requester is scripted in this test, so none may open.
      document->SetSavedUnderName(1);
      document->SetChanged();
      prompts.texts.clear();
      prompts.answers = {ANSWER_OK};
      window->Command(command_ids::kSave);
      EXPECT_EQ(prompts.texts.size(), 1u) << "the writer's message";
      EXPECT_TRUE(document->IsChanged());
      // Close: Yes to saving, which fails again: the document stays.
      prompts.texts.clear();
      // The first answer is for the question whether to save, the second for the writer's error
      // message. That makes the two texts expected below.
      prompts.answers = {ANSWER_YES, ANSWER_OK};
      window->Command(command_ids::kClose);
      EXPECT_EQ(prompts.texts.size(), 2u);
      EXPECT_EQ(ActiveDocument(), document);
      EXPECT_EQ(GetApplication()->GetDocumentCount(), 1);
      EXPECT_TRUE(document->IsChanged());
    }
    document->ClearChanged();
  });
  // Without write permission on the folder its entries cannot be removed by an ordinary user, so
  // the mode is set back once the commands have run.
  chmod(locked.c_str(), 0755);
  EXPECT_EQ(ReadAll(path), before);
}

// The same document is saved twice, once after a cancelled requester and once through Save As, and
// the two files are compared byte for byte. This also shows that the file's own name does not
// enter its content.
TEST_F(DispatchRun, SaveOfAnUntitledDocumentAsksForAPathAndWritesIt) {
  ScriptedRequesters requesters;
  ScriptedPrompts prompts({ANSWER_OK});
  const std::string path = folder + "/named.vlx";
  const std::string again = folder + "/again.vlx";
  RunRecording([&](EditorWindow* window, Document* document) {
    InsertBox(document);
    document->SetChanged();
    // choose is still empty here, so the requester is cancelled. The changed mark must survive, or
    // the unsaved work would be lost without a question later.
    window->Command(command_ids::kSave);
    EXPECT_EQ(requesters.asked, 1);
    EXPECT_TRUE(document->IsChanged()) << "cancelled: nothing written";
    requesters.choose = path;
    window->Command(command_ids::kSave);
    EXPECT_EQ(requesters.asked, 2);
    EXPECT_STREQ(document->GetName(), "named.vlx");
    EXPECT_FALSE(document->IsChanged());
    // Save As writes the same document byte for byte, and it reads back.
    requesters.choose = again;
    window->Command(command_ids::kSaveAsVorlanV5);
    EXPECT_STREQ(document->GetName(), "again.vlx");
    // The document was just written and is unchanged, so Close asks nothing; a question here would
    // show in prompts.texts at the end. The document parameter must not be used after this line.
    window->Command(command_ids::kClose);
    ASSERT_EQ(OpenSceneFile(again.c_str()), 1);
    SceneObject* box = ActiveDocument()->GetFirstObject();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetPointCount(), 8);
  });
  ASSERT_EQ(access(path.c_str(), F_OK), 0);
  EXPECT_EQ(ReadAll(again), ReadAll(path));
  // The message after << is evaluated only when the check fails, so texts[0] is not touched while
  // the list is empty.
  EXPECT_TRUE(prompts.texts.empty()) << prompts.texts[0];
}

// Save As and an export onto a file that exists ask once, through the prompt
// function (the requester itself does not ask); No writes nothing and the
// document keeps its name.
TEST_F(DispatchRun, SaveAsOntoAnExistingFileAsksOnce) {
  ScriptedRequesters requesters;
  ScriptedPrompts prompts({ANSWER_NO});
  const std::string scene = folder + "/taken.vlx", obj = folder + "/taken.obj";
  // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
  // file before a command looks at it.
  std::ofstream(scene) << "mine";
  std::ofstream(obj) << "mine";
  RunRecording([&](EditorWindow* window, Document* document) {
    InsertBox(document);
    struct Case {
      int32_t command;
      std::string path;
    } cases[] = {{command_ids::kSaveAsVorlanV5, scene}, {command_ids::kSaveAsWavefront, obj}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path);
      requesters.choose = c.path;
      prompts.texts.clear();
      prompts.answers = {ANSWER_NO};
      // Copied into a string, because GetName hands out the document's own buffer and a save may
      // write a new name into it. Comparing the pointer with itself would prove nothing.
      const std::string name = document->GetName();
      window->Command(c.command);
      EXPECT_EQ(prompts.texts.size(), 1u);
      EXPECT_EQ(ReadAll(c.path), "mine");
      EXPECT_EQ(document->GetName(), name);
      prompts.texts.clear();
      prompts.answers = {ANSWER_YES};
      window->Command(c.command);
      // A fatal check, since the next line reads texts[0] and the message reads texts.back(). A
      // second entry would mean that both the requester and the command asked about the same file.
      ASSERT_EQ(prompts.texts.size(), 1u) << "asked twice: " << prompts.texts.back();
      EXPECT_NE(prompts.texts[0].find("already exists"), std::string::npos) << prompts.texts[0];
      EXPECT_NE(ReadAll(c.path), "mine");
    }
    // The second case has exported to taken.obj by now, and the name is still that of the scene:
    // an export does not rename the document, while Save As does.
    EXPECT_STREQ(document->GetName(), "taken.vlx");
    document->ClearChanged();
  });
}

// The project folder gets the document and copies of the textures it names,
// found from where the document was; a texture that is nowhere is reported.
TEST_F(DispatchRun, SaveProjectPutsTheDocumentAndItsTexturesInOneFolder) {
  const std::string old = folder + "/old", project = folder + "/project";
  ASSERT_EQ(mkdir(old.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(project.c_str(), 0755), 0);
  {
    std::ofstream(old + "/wood.bmp", std::ios::binary) << "BM wood";
  }
  ScriptedRequesters requesters;
  ScriptedPrompts prompts({ANSWER_OK});
  RunRecording([&](EditorWindow* window, Document* document) {
    InsertBox(document);
    std::snprintf(document->GetDirectory(), kDocumentPathLength, "%s/", old.c_str());
    std::snprintf(document->GetName(), kDocumentPathLength, "scene.vlx");
    auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
    ASSERT_NE(material, nullptr);
    // Both channels are marked as used. One names a picture that lies beside the document and the
    // other one that exists nowhere, so a single save shows the copying as well as the report.
    material->used[CHANNEL_COLOR] = material->used[CHANNEL_BUMP] = 1;
    StrCopyBounded(material->color.tex, "wood.bmp", kTextureNameLength);
    StrCopyBounded(material->bumpChannel.tex, "gone.bmp", kTextureNameLength);
    document->InsertMaterial(material, nullptr, 1);

    // No folder of this name exists, and the project goes into its parent, as the directory check
    // below shows. In the test that chooses proj the folder does exist, and the project goes
    // inside it.
    requesters.choose = project + "/folder";
    EXPECT_EQ(window->Command(command_ids::kSaveProject), 1);
    EXPECT_EQ(requesters.asked, 1);
    EXPECT_EQ(std::string(document->GetDirectory()), project + "/");
    ASSERT_EQ(prompts.texts.size(), 1u);
    // Looks for the count of textures not found, which is 1 for gone.bmp, without tying the test
    // to the full wording of the message.
    EXPECT_NE(prompts.texts[0].find(": 1"), std::string::npos) << prompts.texts[0];
    // Again into the same folder: the copy already there is the one it finds.
    prompts.texts.clear();
    // The document now lives in the project folder, so its texture is already in place. The single
    // message is again the one for gone.bmp, and the copy must not be damaged by being copied onto
    // itself.
    EXPECT_EQ(window->Command(command_ids::kSaveProject), 1);
    EXPECT_EQ(prompts.texts.size(), 1u);
    window->Command(command_ids::kClose);
    ASSERT_EQ(OpenSceneFile((project + "/scene.vlx").c_str()), 1);
    EXPECT_NE(ActiveDocument()->GetFirstMaterial(), nullptr);
  });
  EXPECT_EQ(ReadAll(project + "/tex/wood.bmp"), "BM wood");
  EXPECT_EQ(access((project + "/tex/gone.bmp").c_str(), F_OK), -1);
}

// The two exporters treat the chosen suffix differently: the 3D Studio one turns scene.out into
// scene.3ds, while the DirectX one is given the suffix it should write and keeps scene.x.
TEST_F(DispatchRun, SaveAsThreeDStudioAndDirectXWriteThroughTheirHooks) {
  ScriptedRequesters requesters;
  ScriptedPrompts prompts({ANSWER_OK});
  RunRecording([&](EditorWindow* window, Document* document) {
    InsertBox(document);
    for (int32_t id : {command_ids::kSaveAsStudio3ds, command_ids::kSaveAsDirectX}) EXPECT_NE(FindCommand(id), nullptr) << id << " is no longer greyed";
    EXPECT_EQ(CommandLevel(command_ids::kPreferencesDirectX), 3);
    requesters.choose = folder + "/scene.out";
    EXPECT_EQ(window->Command(command_ids::kSaveAsStudio3ds), 1);
    requesters.choose = folder + "/scene.x";
    EXPECT_EQ(window->Command(command_ids::kSaveAsDirectX), 1);
  });
  EXPECT_EQ(ReadAll(folder + "/scene.3ds").substr(0, 2), std::string("\x4D\x4D")) << "the suffix becomes 3ds";
  EXPECT_EQ(ReadAll(folder + "/scene.x").substr(0, 16), "xof 0302txt 0064");
  EXPECT_TRUE(prompts.texts.empty()) << prompts.texts[0];
}

// One save of the table: the user's files placed, the save run, and then
// only the files written may differ; a path too long to keep whole gives one
// message and no file. Answers what the prompts showed.
void ExpectOnlyWritten(const std::string& at, const test::ChosenName& name, const std::vector<std::string>& written,
                       ScriptedPrompts& prompts, const std::function<void()>& save) {
  // The order matters: the user's files must be in place before the first snapshot, or they would
  // count as changes of the save. create_directories accepts a folder that exists, which the Save
  // Project test needs because it makes the folder beforehand.
  std::filesystem::create_directories(at);
  test::PlaceUserFiles(at, name);
  const test::FolderFiles before = test::SnapshotFolder(at);
  prompts.texts.clear();
  save();
  // Files named in written are left out of this comparison, so it says nothing about their
  // content. Callers that care check it themselves, by size, by bytes or by opening the file
  // again.
  EXPECT_EQ(test::OtherChanges(before, test::SnapshotFolder(at), written), std::vector<std::string>{})
      << name.chosen;
  // An empty list stands for a save that must be refused. ASSERT leaves only this helper when it
  // fails, so the caller's loop goes on with its next name.
  if (written.empty()) {
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_NE(prompts.texts[0].find("too long"), std::string::npos) << prompts.texts[0];
  } else {
    EXPECT_EQ(prompts.texts, std::vector<std::string>{}) << name.chosen;
  }
}

// Every save whose name comes from a requester, under names with inner dots,
// capitals, none, and a 300-character path, each beside the user's files of
// the names a second suffix strip, another case or a cut would give.
TEST_F(DispatchRun, EverySaveThroughARequesterWritesTheNameChosenAndNoOther) {
  // One way to save: the label for failure traces, the suffix the names are built with, whether a
  // bare name receives that suffix, and the action that starts the save. A new exporter needs one
  // more row in the table below.
  struct Writer {
    const char* what;
    const char* suffix;
    bool addsSuffix;  // the requester gives the suffix to a bare name
    std::function<void(EditorWindow*)> save;
  };
  // Wraps a command id as a save action. The id is captured by value because the returned function
  // outlives the call that made it.
  const auto command = [](int32_t id) { return [id](EditorWindow* window) { window->Command(id); }; };
  const auto browser = [](EditorWindow* window) { return window->GetManagerWindows()->GetBrowser(); };
  const auto output = [](EditorWindow* window) { return window->GetManagerWindows()->GetOutputWindow(); };
  const Writer writers[] = {
      {"Save As", "vlx", true, command(command_ids::kSaveAsVorlanV5)},
      {"Wavefront", "obj", true, command(command_ids::kSaveAsWavefront)},
      {"3D Studio", "3ds", true, command(command_ids::kSaveAsStudio3ds)},
      {"DirectX", "x", false, command(command_ids::kSaveAsDirectX)},
      {"DXF", "dxf", false, command(command_ids::kSaveAsDxf)},
      {"QuickDraw 3D", "3dmf", false, command(command_ids::kSaveAsQuickDraw3d)},
      {"VRML 1", "wrl", false, command(command_ids::kSaveAsVrml1)},
      {"VRML 2", "wrl", false, command(command_ids::kSaveAsVrml2)},
      {"preferences", "prf", true, command(command_ids::kSavePreferencesAs)},
      {"catalog", "cat", true, [&](EditorWindow* window) { browser(window)->SaveCatalog(1); }},
      {"picture", "tif", false, [&](EditorWindow* window) { output(window)->Command(command_ids::kSavePictureTiff); }},
  };
  ScriptedRequesters requesters;
  ScriptedPrompts prompts({ANSWER_OK});
  int32_t n = 0;
  RunRecording([&](EditorWindow* window, Document* document) {
    InitPictureFormats();  // the platform's start-up does this before the program's
    InsertBox(document);
    ASSERT_NE(window->GetManagerWindows(), nullptr);
    // The output window needs a picture before it can save one. A size of 8 by 6 keeps the file
    // small, yet above the 16 bytes checked further down.
    ASSERT_EQ(output(window)->NewPicture(8, 6), 1);
    for (const Writer& writer : writers) {
      SCOPED_TRACE(writer.what);
      const std::string dir = folder + "/" + std::to_string(n++);
      ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
      // Case folders of one length: the long path is 300 characters in each.
      std::vector<test::ChosenName> names = test::ChosenNames(writer.suffix, dir + "/0");
      const std::string dot = std::string(".") + writer.suffix;
      // For vlx the chosen scene.old.vlx must be written as it stands. The user's scene.vlx beside
      // it is the file that would be hit if the suffix were stripped a second time.
      names.push_back({"an old name", "scene.old" + dot, "scene.old" + dot, {"scene" + dot}});
      names.push_back({"many dots", "a.b.c" + dot, "a.b.c" + dot, {"a.b" + dot, "a.b.c"}});
      for (size_t k = 0; k < names.size(); ++k) {
        const test::ChosenName& name = names[k];
        SCOPED_TRACE(name.what);
        const std::string at = dir + "/" + std::to_string(k);
        std::string written = name.written;
        // name.written assumes a suffix is added. A writer that adds none has to write the chosen
        // name unchanged, while an empty entry stays empty because it means a refusal.
        if (!writer.addsSuffix && !written.empty()) written = name.chosen;
        // Set again for every name, since Save As renames the document. Starting from own.vlx also
        // lets the check at the end of the loop see any save that changes the name when it should
        // not.
        std::snprintf(document->GetDirectory(), kDocumentPathLength, "%s/", folder.c_str());
        std::snprintf(document->GetName(), kDocumentPathLength, "own.vlx");
        requesters.choose = at + "/" + name.chosen;
        ExpectOnlyWritten(at, name, written.empty() ? std::vector<std::string>{} : std::vector<std::string>{written},
                          prompts, [&] { writer.save(window); });
        if (!written.empty()) {
          // More than 16 bytes, so that a file which was created but left empty or cut off after a
          // short header does not pass.
          EXPECT_GT(ReadAll(at + "/" + written).size(), 16u);
        }
        // Save As names the document after the file it wrote; the others leave its name.
        const bool named = std::string(writer.what) == "Save As" && !written.empty();
        EXPECT_EQ(std::string(document->GetName()), named ? written : "own.vlx");
      }
    }
    document->ClearChanged();
  });
}

// Ctrl+S of an opened file writes the file it was opened from when that is
// an own file of any letter case ("Scene.VLX"), and the own-format name of a
// foreign file, asking nothing while no file of exactly that name exists; the
// user's files of other cases stay.
TEST_F(DispatchRun, SaveOfAnOpenedFileWritesItsOwnNameAndNoOther) {
  struct Case {
    std::string what;
    std::string opened;
    std::string written;  // empty: refused with a message
    std::vector<std::string> beside;
  };
  // A name that fits until the own suffix goes on.
  const std::string longName(253 - folder.size() - 3, 'n');
  const Case cases[] = {
      {"own, capitals", "Scene.VLX", "Scene.VLX", {"scene.vlx", "Scene.vlx"}},
      {"own, inner dots", "scene.v2.vlx", "scene.v2.vlx", {"scene.vlx", "scene.v2.VLX"}},
      {"own, no suffix", "scene", "scene.vlx", {"scene.VLX", "Scene.vlx"}},
      {"own, 253 characters", longName, "", {longName + ".v"}},  // what a cut to 255 would name
      {"foreign, inner dots", "model.v2.obj", "model.v2.vlx", {"model.vlx", "model.v2.VLX", "model.obj"}},
      {"foreign, capitals", "Model.OBJ", "Model.vlx", {"model.vlx", "Model.VLX", "model.obj"}},
  };
  ScriptedPrompts prompts({ANSWER_OK});
  int32_t n = 0;
  RunRecording([&](EditorWindow* window, Document*) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const std::string at = folder + "/" + std::to_string(n++);
      const std::string opened = at + "/" + c.opened;
      ASSERT_EQ(mkdir(at.c_str(), 0700), 0);
      // The label decides which kind of file is made: one that starts with "own" gets a saved
      // scene, the others a small triangle in Wavefront text. Renaming a label can therefore
      // change what is tested.
      if (c.what.substr(0, 3) == "own") {
        SaveScene(opened);
      } else {
        std::ofstream(opened) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
      }
      const std::vector<std::string> written = c.written.empty() ? std::vector<std::string>{} : std::vector{c.written};
      ExpectOnlyWritten(at, {c.what, c.opened, c.written, c.beside}, written, prompts, [&] {
        // ASSERT inside this lambda leaves only the lambda, so the snapshot comparison in
        // ExpectOnlyWritten still runs after a failed open.
        ASSERT_EQ(OpenSceneFile(opened.c_str()), 1);
        Document* document = ActiveDocument();
        if (!c.written.empty()) {
          EXPECT_STREQ(document->GetName(), c.written.c_str());
        }
        InsertBox(document);
        document->SetChanged();
        window->Command(command_ids::kSave);
        EXPECT_EQ(document->IsChanged(), c.written.empty());
        // After a refused save the document is still changed. Without this Close would ask about
        // it, and the extra text would break the count of one message for a refusal.
        document->ClearChanged();
        window->Command(command_ids::kClose);
      });
      if (c.written.empty()) continue;
      // The work is in the file written: it opens with the box.
      ASSERT_EQ(OpenSceneFile((at + "/" + c.written).c_str()), 1);
      // Finding an object shows that the inserted box reached the file under the expected name,
      // and not just that some file was written there.
      EXPECT_NE(ActiveDocument()->GetFirstObject(), nullptr);
    }
  });
}

// Save Project into a folder holding another project replaces none of its
// files: the document keeps the name it was opened under (Scene.VLX), the
// picture takes a free numbered name. A folder too long to keep whole is
// refused; its parent keeps its project.
TEST_F(DispatchRun, SaveProjectReplacesNoFileOfTheFolder) {
  const std::string old = folder + "/old";
  ASSERT_EQ(mkdir(old.c_str(), 0700), 0);
  std::ofstream(old + "/wood.bmp", std::ios::binary) << "BM wood";
  SaveScene(old + "/Scene.VLX");
  const std::string at = folder + "/0";
  // Makes the chosen path 262 characters: at, a slash and deep. The third case drops 12 to reach
  // 250, where the folder fits but "/Scene.VLX" adds 10 and brings the document to 260.
  std::string deep(262 - at.size() - 1, 'p');
  struct Case {
    test::ChosenName name;
    std::vector<std::string> written;
  };
  // In the first case wood.bmp is taken and Wood_2.BMP blocks number 2 although its case differs,
  // so the picture becomes wood_3.bmp. The document keeps Scene.VLX beside scene.vlx, because its
  // name is compared exactly.
  const Case cases[] = {
      {{"another project", "proj", "", {"proj/scene.vlx", "proj/tex/wood.bmp", "proj/tex/Wood_2.BMP"}},
       {"proj/Scene.VLX", "proj/tex/wood_3.bmp"}},
      {{"262 characters", deep, "", {"Scene.VLX", "tex/wood.bmp"}}, {}},
      // The folder fits, the document's path in it does not.
      {{"250 characters", deep.substr(0, deep.size() - 12), "", {}}, {}},
  };
  ScriptedRequesters requesters;
  ScriptedPrompts prompts({ANSWER_OK});
  int32_t n = 0;
  RunRecording([&](EditorWindow* window, Document*) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name.what);
      const std::string at = folder + "/" + std::to_string(n++);
      std::filesystem::create_directories(at + "/" + c.name.chosen);
      ASSERT_EQ(OpenSceneFile((old + "/Scene.VLX").c_str()), 1);
      Document* document = ActiveDocument();
      InsertBox(document);
      auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
      ASSERT_NE(material, nullptr);
      material->used[CHANNEL_COLOR] = 1;
      // Named without a folder, so Save Project has to find the picture beside the opened document
      // in old. The check after the run compares the bytes of the copy.
      StrCopyBounded(material->color.tex, "wood.bmp", kTextureNameLength);
      document->InsertMaterial(material, nullptr, 1);
      requesters.choose = at + "/" + c.name.chosen;
      ExpectOnlyWritten(at, c.name, c.written, prompts, [&] { window->Command(command_ids::kSaveProject); });
      document->ClearChanged();
      window->Command(command_ids::kClose);
    }
  });
  EXPECT_EQ(ReadAll(folder + "/0/proj/tex/wood_3.bmp"), "BM wood");
}

// The render's output: the name chosen on the Save page is the one written,
// for a single picture, each frame of a sequence and a movie; one suffix is
// replaced once, and the question comes only for a file of exactly that name.
TEST_F(DispatchRun, RenderOutputWritesTheNameChosenAndNoOther) {
  // Puts the frame number before the last dot: a.b.tif with 0001 gives a.b0001.tif. The name must
  // contain a dot, since substr throws when rfind finds none.
  const auto numbered = [](const std::string& name, const char* number) {
    const size_t dot = name.rfind('.');
    return name.substr(0, dot) + number + name.substr(dot);
  };
  struct Writer {
    const char* what;
    int32_t format;
    const char* suffix;
    bool sequence;
  };
  const Writer writers[] = {{"single TIFF", 0, "tif", false}, {"sequence", 0, "tif", true}, {"movie", 6, "avi", false}};
  ScriptedRequesters requesters;
  ScriptedPrompts prompts({ANSWER_OK});
  int32_t n = 0;
  RunRecording([&](EditorWindow* window, Document* document) {
    InitPictureFormats();  // the platform's start-up does this before the program's
    RenderSettings* settings = document->GetRenderSettings();
    settings->resolutionPreset = 3;
    settings->width = 8;
    settings->height = 6;
    settings->nameFormat = 0;
    const auto render = [&](const std::string& chosen, int32_t format, bool sequence) {
      // As the Save page's Path... takes it.
      char path[kMaxPath] = "";
      requesters.choose = chosen;
      // Cleared first, so that a refused path cannot leave the picture path of the render before
      // in the settings. The refusal returns without rendering, and its message is what
      // ExpectOnlyWritten then looks for.
      settings->picturePath[0] = 0;
      if (!SelectPictureFile(window, path, 0, nullptr)) return;
      StrCopyBounded(settings->picturePath, path, kRenderPathLength);
      settings->format = format;
      // A sequence runs from frame 0 to frame 1 inclusive, which is why the expected files end in
      // 0000 and 0001. The single picture and the movie each give one file.
      settings->frameRange = sequence ? 0 : 1;
      settings->from.Set(0, document->GetFps());
      settings->to.Set(1, document->GetFps());
      window->Command(command_ids::kNewWindow);
      // The job may be null when no render began, which the loop below accepts. The loop keeps
      // handling Qt events until the job stops, so the files are finished before the second
      // snapshot is taken.
      RenderJob* job = GetPictureRenderJob();
      while (job && job->IsRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    for (const Writer& writer : writers) {
      SCOPED_TRACE(writer.what);
      const std::string dir = folder + "/" + std::to_string(n++);
      const std::vector<test::ChosenName> names = test::ChosenNames(writer.suffix, dir + "/0");
      for (size_t k = 0; k < names.size(); ++k) {
        const test::ChosenName& name = names[k];
        SCOPED_TRACE(name.what);
        std::vector<std::string> written;
        if (!name.written.empty() && writer.sequence) written = {numbered(name.written, "0000"), numbered(name.written, "0001")};
        else if (!name.written.empty()) written = {name.written};
        const std::string at = dir + "/" + std::to_string(k);
        ExpectOnlyWritten(at, name, written, prompts, [&] { render(at + "/" + name.chosen, writer.format, writer.sequence); });
      }
    }
    // A movie's name given to a JPEG picture loses its one suffix only.
    const std::string at = folder + "/jpeg";
    // movie.v2.avi becomes movie.v2.jpg. Stripping twice would give movie.jpg, which is one of the
    // user's files and would show as a change. The expected file is passed as its own list, not
    // through the name's empty written entry.
    ExpectOnlyWritten(at, {"movie name", "movie.v2.avi", "", {"movie.jpg", "movie.avi"}}, {"movie.v2.jpg"}, prompts,
                      [&] { render(at + "/movie.v2.avi", 4, false); });
  });
}

// A round trip: the exported world is opened again and must hold one mesh with the box's 8 points.
// The first 15 characters are compared because a reader recognises the format by that line.
TEST_F(DispatchRun, SaveAsVrml2WritesAWorldThatOpensAgain) {
  ScriptedRequesters requesters;
  ScriptedPrompts prompts({ANSWER_OK});
  RunRecording([&](EditorWindow* window, Document* document) {
    InsertBox(document);
    EXPECT_NE(FindCommand(command_ids::kSaveAsVrml2), nullptr) << "VRML 2... is no longer greyed";
    requesters.choose = folder + "/world.wrl";
    EXPECT_EQ(window->Command(command_ids::kSaveAsVrml2), 1);
    ASSERT_EQ(OpenSceneFile((folder + "/world.wrl").c_str()), 1);
    // Our own file folds each Transform and its Shape back into the one mesh.
    int32_t meshes = 0;
    // Walks the top-level objects only. A mesh left one level down under its transform would not
    // be counted, so the expected 1 also proves that the two were folded together.
    for (SceneObject* o = ActiveDocument()->GetFirstObject(); o; o = o->GetNext()) {
      if (o->GetPointCount() == 8) ++meshes;
    }
    EXPECT_EQ(meshes, 1);
  });
  EXPECT_EQ(ReadAll(folder + "/world.wrl").substr(0, 15), "#VRML V2.0 utf8");
  EXPECT_TRUE(prompts.texts.empty()) << prompts.texts[0];
}

// Checks the drawing both by opening it again and by its text. The last four characters must be
// the closing EOF line, so a file cut short fails even if a reader would accept it.
TEST_F(DispatchRun, SaveAsDxfWritesADrawingThatOpensAgain) {
  ScriptedRequesters requesters;
  ScriptedPrompts prompts({ANSWER_OK});
  RunRecording([&](EditorWindow* window, Document* document) {
    InsertBox(document);
    EXPECT_NE(FindCommand(command_ids::kSaveAsDxf), nullptr) << "DXF... is no longer greyed";
    requesters.choose = folder + "/drawing.dxf";
    EXPECT_EQ(window->Command(command_ids::kSaveAsDxf), 1);
    ASSERT_EQ(OpenSceneFile((folder + "/drawing.dxf").c_str()), 1);
    SceneObject* opened = ActiveDocument()->GetFirstObject();
    ASSERT_NE(opened, nullptr);
    // The mesh may be the first object or the first child under it. Both point counts are added,
    // and a missing child counts as 0.
    EXPECT_GT(opened->GetPointCount() + (opened->GetDown() ? opened->GetDown()->GetPointCount() : 0), 0);
  });
  const std::string drawing = ReadAll(folder + "/drawing.dxf");
  EXPECT_NE(drawing.find("AC1009"), std::string::npos);
  EXPECT_NE(drawing.find("ENTITIES"), std::string::npos);
  EXPECT_EQ(drawing.substr(drawing.size() - 4), "EOF\n");
  EXPECT_TRUE(prompts.texts.empty()) << prompts.texts[0];
}

// Each case aims the document at a file and scripts the answer. Only a confirmed revert to a real
// scene may replace the document; otherwise the same document must stay, with its unsaved box.
TEST_F(DispatchRun, RevertNeedsTheFileAsksAndOpensOnlyScenes) {
  const std::string scene = folder + "/kept.vlx";
  SaveScene(scene);
  struct Case {
    const char* name;
    const char* file;     // the document's file name
    const char* content;  // written over the file first; null keeps the scene
    int32_t answer;
    const char* firstMessage;
    bool reverted;
  };
  const Case cases[] = {
      {"missing file", "gone.vlx", nullptr, ANSWER_YES, "Unable to find old version of the document", false},
      {"No", "kept.vlx", nullptr, ANSWER_NO, nullptr, false},
      {"Cancel", "kept.vlx", nullptr, ANSWER_CANCEL, nullptr, false},
      {"Yes", "kept.vlx", nullptr, ANSWER_YES, nullptr, true},
      {"a script", "script.vlx", "main() { println(\"run\"); }\n", ANSWER_YES, nullptr, false},
  };
  for (const Case& c : cases) {
    if (c.content) std::ofstream(folder + "/" + c.file) << c.content;
  }
  ScriptedPrompts prompts({ANSWER_OK});
  RunRecording([&](EditorWindow* window, Document*) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Asked for anew in each pass, because a successful revert replaces the active document and
      // the earlier pointer is then stale.
      Document* document = ActiveDocument();
      std::snprintf(document->GetDirectory(), kDocumentPathLength, "%s", folder.c_str());
      std::snprintf(document->GetName(), kDocumentPathLength, "%s", c.file);
      // The case that reverts may leave a document without objects. A box is put in again, so that
      // the next case has unsaved content to lose.
      if (!document->GetFirstObject()) InsertBox(document);
      prompts.texts.clear();
      // The first answer goes to the first prompt, whether that is the question or the message
      // about a missing file. The OK after it serves the further message in the script case.
      prompts.answers = {c.answer, ANSWER_OK};
      window->Command(command_ids::kRevertToSaved);
      Document* active = ActiveDocument();
      SceneObject* first = active->GetFirstObject();
      // After a revert the old document may be gone, so document is compared here only as an
      // address. The object list is read from the active document.
      EXPECT_EQ(active == document, !c.reverted);
      EXPECT_EQ(first && std::string(first->GetName()) == "Box", !c.reverted);
      EXPECT_EQ(GetApplication()->GetDocumentCount(), 1);
      ASSERT_GE(prompts.texts.size(), 1u);
      if (c.firstMessage) {
        EXPECT_EQ(prompts.texts[0], c.firstMessage);
      }
      if (std::string(c.name) == "a script") {
        ASSERT_EQ(prompts.texts.size(), 2u);
        EXPECT_EQ(prompts.texts[1], "Unknown file format!");
      }
      active->ClearChanged();
    }
  });
}

TEST_F(DispatchRun, KeysCycleActionsDocumentsAndToolsAndRunTheirMaps) {
  RunRecording([&](EditorWindow* window, Document* first) {
    const int32_t action = first->GetEditAction();
    // The arguments after the key are the Ctrl and the Shift state. An answer of 0 does not mean
    // that nothing happened: the digit 3 below also answers 0 and yet sets the edit action, so the
    // tests check the document's state as well.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(window->OnKeyWith(VK_RETURN, 0, 0), 0);
    EXPECT_EQ(first->GetEditAction(), action);
    EXPECT_EQ(window->OnKeyWith(VK_ESCAPE, 0, 0), 1);

    // Space twice returns to the tool before the camera.
    first->SetToolMode(5);
    window->OnKeyWith(VK_SPACE, 0, 0);
    EXPECT_EQ(first->GetToolMode(), TOOL_CAMERA);
    window->OnKeyWith(VK_SPACE, 0, 0);
    EXPECT_EQ(first->GetToolMode(), 5);

    // Keys of the map: the digit 3 (the keypad's too) is Move, R the Object
    // Axis tool; Ctrl+Y Redo.
    first->SetEditAction(2);
    EXPECT_EQ(window->OnKeyWith('3', 0, 0), 0);
    EXPECT_EQ(first->GetEditAction(), 0);
    window->OnKeyWith('R', 0, 0);
    EXPECT_EQ(first->GetToolMode(), 2);
    // Ctrl changes the meaning of a digit: with it 4 picks pane layout 3, the perspective view,
    // where a plain digit picks an edit action.
    window->OnKeyWith('4', 1, 0);
    EXPECT_EQ(first->GetViewState()->paneLayout, 3);

    // Tab with Shift goes from the first document to the last.
    // A changed document does not give way to a new one.
    first->SetChanged();
    ASSERT_EQ(CreateNewDocument(), 1);
    ActiveDocument()->SetChanged();
    ASSERT_EQ(CreateNewDocument(), 1);
    Document* last = ActiveDocument();
    ActivateDocument(first);
    // There are three documents now. Shift+Tab steps backward from the first and wraps to the
    // last, then Tab steps forward from the last and wraps to the first. A switch posts one
    // ALL_CHANGED.
    EXPECT_EQ(EventsOf([&] { EXPECT_EQ(window->OnKeyWith(VK_TAB, 0, 1), 1); }), Events{ALL_CHANGED});
    EXPECT_EQ(ActiveDocument(), last);
    window->OnKeyWith(VK_TAB, 0, 0);
    EXPECT_EQ(ActiveDocument(), first);
  });
}

// The same keys act on different things depending on tool mode and pane layout: the parallel view,
// the camera, the active object or its texture tag. The blocks share one document, so values set
// in one carry over to the next.
TEST_F(DispatchRun, ArrowsAndZoomMoveTheViewOrTheCameraInOneUndoStep) {
  RunRecording([&](EditorWindow* window, Document* document) {
    SceneObject* box = InsertBox(document);
    EditorViewState* state = document->GetViewState();
    Vector offset;

    // The camera tool moves the parallel view even with an active object.
    document->SetToolMode(TOOL_CAMERA);
    document->SetEditAction(0);
    state->paneLayout = 0;
    state->SetViewOffset(0, 0, 0);
    // With Shift, Left moves along z instead of x, here from 0 to -50. The y check after it needs
    // no reset because it reads another axis.
    EXPECT_EQ(EventsOf([&] { window->OnKeyWith(VK_LEFT, 0, 1); }), Events{DOCUMENT_CHANGED});
    state->GetViewOffset(offset);
    EXPECT_FLOAT_EQ(offset.z, -50.0f);
    window->OnKeyWith(VK_DOWN, 0, 0);
    state->GetViewOffset(offset);
    EXPECT_FLOAT_EQ(offset.y, -50.0f);
    EXPECT_FLOAT_EQ(box->GetPosition().x, 0.0f);
    EXPECT_EQ(LastUndoKind(document), kUndoView);

    // Four panes: the camera moves, the parallel panes stay.
    state->paneLayout = 4;
    SceneObject* camera = document->GetActiveCamera();
    ASSERT_NE(camera, nullptr);
    const float x = camera->GetPosition().x;
    window->OnKeyWith(VK_RIGHT, 0, 0);
    // The camera moves by the same 50 units as the parallel view, measured from where it stood.
    // The view offset must still have x = 0, which shows that one key press does not move both.
    EXPECT_FLOAT_EQ(camera->GetPosition().x, x + 50.0f);
    state->GetViewOffset(offset);
    EXPECT_FLOAT_EQ(offset.x, 0.0f);

    // Plus: the focal length in the camera layouts, else the zoom.
    const float focal = GetCameraFocalLength(camera);
    window->OnKeyWith(VK_OEM_PLUS, 0, 0);
    EXPECT_NEAR(GetCameraFocalLength(camera), focal * 1.25f, 1e-3);
    state->paneLayout = 1;
    state->SetZoom(2.0f);
    window->OnKeyWith(VK_OEM_PLUS, 0, 0);
    EXPECT_FLOAT_EQ(state->GetZoom(), 2.5f);
    EXPECT_EQ(LastUndoKind(document), kUndoView);
    // One Undo must bring the zoom from 2.5 back to 2.0, so a key press may record one step and
    // not several.
    document->GetUndoBuffer()->Undo();
    EXPECT_FLOAT_EQ(state->GetZoom(), 2.0f);

    // Another tool moves the active object by the grid's step.
    document->SetToolMode(1);
    const float step = GetApplication()->preferences.display.grid.moveStep;
    window->OnKeyWith(VK_UP, 0, 0);
    EXPECT_FLOAT_EQ(box->GetPosition().y, step);
    EXPECT_EQ(LastUndoKind(document), UNDO_OBJECT_DATA);

    // The texture tools move the active texture tag, the Delete key removes it.
    Tag* tag = box->MakeTag(TAG_TEXTURE, 0, nullptr);
    ASSERT_NE(tag, nullptr);
    // The texture tools work on the active tag, so making the tag is not enough; it has to be made
    // active on the box as well.
    document->SetActiveTag(box, tag);
    auto* texture = static_cast<TextureTagData*>(tag->GetData());
    document->SetToolMode(3);
    window->OnKeyWith(VK_RIGHT, 0, 0);
    // Mode 3 shifts the texture's offset by a hundredth of the grid step, so a step of 100 would
    // move it by 1. Mode 4 below moves the tag's position by the full step.
    EXPECT_FLOAT_EQ(texture->off_x, 0.01f * step);
    EXPECT_EQ(LastUndoKind(document), UNDO_TAG_DATA);
    document->SetToolMode(4);
    window->OnKeyWith(VK_LEFT, 0, 1);
    EXPECT_FLOAT_EQ(texture->position.z, -step);
    EXPECT_FLOAT_EQ(box->GetPosition().y, step) << "the object stays";
    // In a texture mode Delete removes the tag and leaves the box. The pointers tag and texture
    // must not be used after this line.
    EXPECT_EQ(EventsOf([&] { window->OnKeyWith(VK_DELETE, 0, 0); }), Events{ACTIVE_OBJECT_CHANGED});
    EXPECT_EQ(box->GetTag(TAG_TEXTURE), nullptr);
    EXPECT_EQ(LastUndoKind(document), UNDO_TAG_KILL);
  });
}

// Needs no running program, since a map only turns a key into an answer. 1 with an id is the
// window's own command, 0 with an id is one to pass on, and 0 with 0 means the key is not in the
// map.
TEST(CtrlKeyMaps, MapsAnswerOwnCommandsForwardCommonOnesAndCompareTheLowByte) {
  struct Case {
    const char* name;
    CtrlKeyMap map;
    int32_t key, ctrl;
    int32_t result, command;
  };
  // Ctrl+B shows why the maps are separate: it picks the blue channel in the output window,
  // imports a directory in the browser, and is passed on by the object manager.
  const Case cases[] = {
      {"main Ctrl+R", &CtrlKeyMapMainWindow, 'R', 1, 1, command_ids::kRenderPictureAll},
      {"main R", &CtrlKeyMapMainWindow, 'R', 0, 1, command_ids::kObjectAxisMode},
      {"main 6 alone", &CtrlKeyMapMainWindow, '6', 0, 0, 0},
      {"main Ctrl+A (an accelerator)", &CtrlKeyMapMainWindow, 'A', 1, 0, 0},
      {"output Ctrl+B blue", &CtrlKeyMapOutput, 'B', 1, 1, command_ids::kChannelBlue},
      {"object manager Ctrl+B forwards", &CtrlKeyMapObjectManager, 'B', 1, 0, command_ids::kPreferencesRender},
      {"browser Ctrl+B imports", &CtrlKeyMapBrowser, 'B', 1, 1, command_ids::kImportDirectory},
      {"browser B alone", &CtrlKeyMapBrowser, 'B', 0, 0, 0},
      {"structure Ctrl+D", &CtrlKeyMapStructureManager, 'D', 1, 1, command_ids::kDeselectAll},
      {"time line Ctrl+E forwards", &CtrlKeyMapTimeLine, 'E', 1, 0, command_ids::kPreferencesGeneral},
      {"high bits ignored", &CtrlKeyMapSpaceControl, 0x100 | 'G', 1, 1, command_ids::kOverview},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at -1, a value no case expects, so a map that returns without setting the command is
    // caught even where 0 is the right result.
    int32_t command = -1;
    EXPECT_EQ(c.map(c.key, c.ctrl, 0, &command), c.result);
    EXPECT_EQ(command, c.command);
  }
}

}  // namespace editor_dispatch_test
}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {
namespace editor_dispatch_test {

// Input that leads nowhere must leave the open document as it was: the same document, the same
// single box, and nothing merged in from a file that could not be read.
TEST_F(DispatchRun, BadPathsPluginIdsAndCommandsDuringADrawLoseNothing) {
  const std::string text = folder + "/notes.vlx";
  std::ofstream(text) << "no scene at all\n";
  // A name of 300 characters, a path through a folder that does not exist, and a real file that
  // has the scene suffix but no scene in it, so a check of the suffix alone would not refuse it.
  const std::string paths[] = {
      std::string(300, 'a'),
      folder + "/missing/folder/scene.vlx",
      text,
  };
  ScriptedRequesters requesters;
  ScriptedPrompts prompts({ANSWER_OK});
  RunRecording([&](EditorWindow* window, Document* document) {
    SceneObject* box = InsertBox(document);
    document->SetChanged();
    for (const std::string& path : paths) {
      SCOPED_TRACE(path.substr(0, 60));
      requesters.choose = path;
      for (int32_t id : {command_ids::kOpen, command_ids::kImport}) {
        EXPECT_EQ(window->Command(id), 1);
        EXPECT_EQ(ActiveDocument(), document);
        EXPECT_EQ(GetApplication()->GetDocumentCount(), 1);
        EXPECT_EQ(document->GetFirstObject(), box);
        EXPECT_EQ(box->GetNext(), nullptr) << "nothing merged";
      }
    }
    // Plug-in entries without a hook behind them do nothing.
    for (int32_t id : {30000, 30099, 45000, 55099}) {
      EXPECT_EQ(EventsOf([&] { EXPECT_EQ(window->Command(id), 1); }), Events{}) << id;
    }
    // A command given while the views draw stops the draw first.
    document->SetToolMode(1);
    // Delete removes an object that the drawing may still be reading, so the command has to end
    // the draw before it touches the document. The thread is checked afterwards for having
    // stopped.
    window->RedrawViews(1, 0, 0);
    EXPECT_EQ(window->Command(command_ids::kDelete), 1);
    EXPECT_EQ(document->GetFirstObject(), nullptr);
    EXPECT_FALSE(window->drawThread.IsRunning());
    document->ClearChanged();
  });
}

}  // namespace editor_dispatch_test
}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {
namespace editor_dispatch_test {

// Runs a table in which each row gives a command, the field it sets, the value expected and the
// events posted. Changing the edit action or an axis lock posts nothing, while views ask for a
// redraw and tools report the active object as changed.
TEST_F(DispatchRun, ViewAndToolCommandsSetTheirDocumentField) {
  struct Case {
    int32_t id;
    int32_t (*field)(Document*);
    int32_t value;
    Events events;
  };
  auto layout = [](Document* d) { return d->GetViewState()->paneLayout; };
  auto display = [](Document* d) { return d->GetDisplayInfo()->display; };
  auto action = [](Document* d) { return d->GetEditAction(); };
  auto tool = [](Document* d) { return d->GetToolMode(); };
  // The locks are kept per edit action and read for the current one. The rows that test them
  // therefore follow the one that selects Move, so both presses of the X lock hit the same entry.
  auto xLock = [](Document* d) { return d->GetAxisLocks(d->GetEditAction())->x; };
  auto world = [](Document* d) { return d->GetAxisLocks(d->GetEditAction())->world; };
  // The rows depend on their order. The X lock is a switch: its first press turns 1 into 0 and the
  // second brings 1 back, and World System must be on before Object System can be seen to turn it
  // off.
  const Case cases[] = {
      {command_ids::kFrontView, layout, 0, {REDRAW_ALL}}, {command_ids::kSideView, layout, 1, {REDRAW_ALL}}, {command_ids::kTopView, layout, 2, {REDRAW_ALL}},
      {command_ids::kFourWayView, layout, 4, {REDRAW_ALL}}, {command_ids::kPerspectiveView, layout, 3, {REDRAW_ALL}}, {command_ids::kFlatShading, display, 1, {REDRAW_ALL}},
      {command_ids::kBoundingBox, display, 3, {REDRAW_ALL}}, {command_ids::kSkeleton, display, 4, {REDRAW_ALL}}, {command_ids::kGouraudShading, display, 0, {REDRAW_ALL}},
      {command_ids::kScale, action, 1, {}},    {command_ids::kMagnify, action, 4, {}},    {command_ids::kSelection, action, 3, {}},
      {command_ids::kMove, action, 0, {}},    {command_ids::kXAxisHeading, xLock, 0, {}},     {command_ids::kXAxisHeading, xLock, 1, {}},
      {command_ids::kWorldSystem, world, 1, {}},     {command_ids::kObjectSystem, world, 0, {}},     {command_ids::kPointsMode, tool, 5, {ACTIVE_OBJECT_CHANGED}},
      {command_ids::kModel, tool, 12, {ACTIVE_OBJECT_CHANGED}},  {command_ids::kInverseKinematicsMode, tool, 11, {ACTIVE_OBJECT_CHANGED}},  {command_ids::kCameraMode, tool, 0, {ACTIVE_OBJECT_CHANGED}},
  };
  RunRecording([&](EditorWindow* window, Document* document) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.id);
      EXPECT_EQ(EventsOf([&] { EXPECT_EQ(window->Command(c.id), 1); }), c.events);
      EXPECT_EQ(c.field(document), c.value);
    }
    // The camera, texture and animation tools re-animate first (p1 2).
    InitEventList();
    // EventsOf keeps only the levels, so the parameter is read from the event list directly, with
    // the list emptied before each command to make entry 0 the one just posted.
    window->Command(command_ids::kAnimation);
    ASSERT_EQ(GetEventList().Count(), 1);
    EXPECT_EQ(GetEventList().Pending(0).p1, 2);
    InitEventList();
    window->Command(command_ids::kObjectMode);
    EXPECT_EQ(GetEventList().Pending(0).p1, 0);
  });
}

}  // namespace editor_dispatch_test
}  // namespace
}  // namespace vorlan
