// The application main with its main window: what start-up shows, the events,
// Quit and the drops.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "animation/timeline/timeline_window.h"
#include "editor/app_main.h"
#include "editor/main_window_fixture.h"
#include "platform/os/path.h"
#include "editor/program_types.h"
#include "editor/window/editor_window.h"
#include "magick_pixel.h"
#include "managers/browser/catalog_entry.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/display_palette.h"
#include "platform/gui/dialog_widget.h"
#include "platform/gui/icon_palettes.h"
#include "platform/gui/icon_table.h"
#include "platform/gui/palette_window.h"
#include "platform/os/event_list.h"
#include "platform/os/hand_over_fixture.h"
#include "platform/os/main_loop.h"
#include "platform/os/prompt.h"
#include "platform/os/startup.h"
#include "platform/os/thread.h"
#include "platform/os/type_registry.h"
#include "render/render_job.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/element_factories.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type_hook.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {
namespace main_window_test {

// Runs the application main inside each test and looks at its main window while the loop is
// running. The lambda given to Run executes once start-up is over and copies what it sees into
// locals; the expectations after Run judge those copies, because by then the program has ended. A
// failed ASSERT inside a lambda leaves only the lambda, so the locals start with values such as -1
// that the later checks reject. Tests that need files write them before Run, and ScriptedPrompts
// must be in place before a step that may ask something.
TEST_F(MainWindowRun, StartsWithTheFactoryPalettesChecksAndCamera) {
  struct PaletteSeen {
    bool open = false;
    WindowPlacement placement;
    // Stays -1 for a palette that was found closed, since the loop skips it before counting.
    int32_t icons = -1;
  };
  PaletteSeen seen[kPaletteCount];
  std::string title;
  bool checks[4] = {};
  bool enabled[4] = {};
  bool pressed = false;
  Vector camera;
  WindowPlacement mainPlace, records[3];
  Run("", [&] {
    EditorWindow* window = MainWindow();
    ASSERT_NE(window, nullptr);
    WindowPlacement::Store(window, &mainPlace, true);
    // The application's own layout records, kept to compare with where the palettes really stand.
    for (int32_t n = 0; n < 3; ++n) records[n] = GetApplication()->layouts.editor.palettes[n];
    title = window->GetHwnd()->windowTitle().toStdString();
    for (int32_t n = 0; n < kPaletteCount; ++n) {
      PaletteWindow* palette = window->GetPalette(n);
      ASSERT_NE(palette, nullptr);
      seen[n].open = palette->IsOpen();
      if (!seen[n].open) continue;
      WindowPlacement::Store(palette, &seen[n].placement, true);
      seen[n].icons = palette->PlacedCount();
    }
    checks[0] = Checked(kWindowMenuFirstId);
    checks[1] = Checked(command_ids::kPerspectiveView);
    checks[2] = Checked(command_ids::kFrontView);
    checks[3] = Checked(command_ids::kCameraEditor);
    enabled[0] = Enabled(command_ids::kQuit);
    enabled[1] = Enabled(command_ids::kCut);  // Cut: no active object
    enabled[2] = Enabled(command_ids::kSaveProject);  // Save Project
    enabled[3] = Enabled(command_ids::kTimeLine);  // Time Line
    pressed = IconPressed(command_ids::kCameraEditor);
    // The camera's position is read as the offset of its global matrix, so a parent's transform
    // would count too.
    Matrix m;
    ActiveDocument()->GetDefaultCamera()->GetGlobalMatrix(m);
    camera = m.offset;
  });
  // "Untitled 1" in a process of its own; the numbers never go back.
  EXPECT_TRUE(std::regex_match(title, std::regex(R"(Vorlan QM - \[Untitled \d+\])"))) << title;
  // The first start stacks them at their first places, sized to their icons.
  const int32_t icons[3] = {12, 12, 10};
  for (int32_t n = 0; n < 3; ++n) {
    ASSERT_TRUE(seen[n].open) << n;
    // Each docks against the main window's left edge.
    EXPECT_LE(std::abs(seen[n].placement.x + seen[n].placement.width - mainPlace.x), 5) << n;
    // The vertical place must match the stored record exactly, while the docked edge above has 5
    // pixels of play: a palette at x 40 and 60 wide fits a main window at x 95 to 105.
    EXPECT_EQ(seen[n].placement.y, records[n].y) << n;
    EXPECT_EQ(seen[n].icons, icons[n]) << n;
  }
  // Palettes after the first three stay closed on a start without preferences.
  for (int32_t n = 3; n < kPaletteCount; ++n) EXPECT_FALSE(seen[n].open) << n;
  EXPECT_TRUE(checks[0]) << "the active document in the Window menu";
  EXPECT_TRUE(checks[1]) << "3D - Perspective View";
  EXPECT_FALSE(checks[2]);
  EXPECT_TRUE(checks[3]) << "the editor camera";
  EXPECT_TRUE(pressed) << "checks show on the palette icons";
  EXPECT_TRUE(enabled[0]);
  EXPECT_FALSE(enabled[1]);
  EXPECT_TRUE(enabled[2]);
  EXPECT_TRUE(enabled[3]);
  EXPECT_NEAR(camera.x, 600.0001f, 0.001);
  EXPECT_NEAR(camera.y, 400.0f, 0.001);
  EXPECT_NEAR(camera.z, -600.0f, 0.001);
}

// The draw thread's editedOnly tells the two kinds of redraw apart: 0 when the changed object is
// the camera the view looks through, 1 when it is a light and the rest of the view can stay.
// StopDrawing precedes each read of it, so the value belongs to the event just sent.
TEST_F(MainWindowRun, EventsRedrawAllOrTheEditedAndRefreshTheMenus) {
  int32_t editedOnlyForCamera = -1, editedOnlyForLight = -1;
  bool pointsChecked = false, pointsPressed = false, objectChecked = true;
  std::vector<bool> depth;
  bool flatChecked = false;
  int32_t layout = -1;
  int32_t renderEndAnswer = -1, openGLAfterRender = -1;
  std::string changedTitle;
  Run("", [&] {
    EditorWindow* window = MainWindow();
    Document* document = ActiveDocument();
    // The active object is the view's camera: the whole view moved.
    SceneObject* camera = AllocObject(OBJECT_CAMERA);
    ASSERT_NE(camera, nullptr);
    document->InsertObject(camera, nullptr, nullptr, 1);
    document->SetActiveCamera(camera);
    document->SetActiveObject(camera);
    // A change that only posts an object's event (a Browser picture dropped
    // on it) shows in the title too.
    document->SetChanged();
    window->OnEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
    changedTitle = window->GetHwnd()->windowTitle().toStdString();
    window->StopDrawing();
    editedOnlyForCamera = window->drawThread.editedOnly;

    SceneObject* light = AllocObject(OBJECT_LIGHT);
    ASSERT_NE(light, nullptr);
    document->InsertObject(light, nullptr, nullptr, 1);
    document->SetActiveObject(light);
    window->OnEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
    window->StopDrawing();
    editedOnlyForLight = window->drawThread.editedOnly;

    // Tool mode 5 is the points mode. Setting it touches only the document; the marks in the menu
    // and on the palette icons are read further down, after the event.
    document->SetToolMode(5);
    // As the event list delivers it.
    window->EventHook(DOCUMENT_CHANGED, 0, 0);
    // Shaded drawing gets depth buffers, wireframe gives them up.
    for (int32_t mode : {DISPLAY_GOURAUD, DISPLAY_WIREFRAME}) {
      // The mode goes straight into the document's display info, past the window, so it is the
      // redraw event that must bring the depth buffer into line.
      document->GetDisplayInfo()->display = mode;
      window->EventHook(REDRAW_ALL, 0, 0);
      window->StopDrawing();
      Bitmap* front = nullptr;
      window->GetFront(&front, 0);
      depth.push_back(front && front->HasZBuffer());
    }
    // Here the window itself sets the mode, and the menu's check has to follow without an event
    // from the test.
    window->SetDisplayMode(DISPLAY_FLAT);
    flatChecked = Checked(command_ids::kFlatShading);
    window->SetViewLayout(4);
    // Layout 99 does not exist and must be refused without disturbing the one before, so the
    // document still holds 4.
    window->SetViewLayout(99);
    layout = document->GetViewState()->paneLayout;
    pointsChecked = Checked(command_ids::kPointsMode);
    objectChecked = Checked(command_ids::kObjectMode);
    pointsPressed = IconPressed(command_ids::kPointsMode);
    // An editor render's end gives the window its saved drawing mode back.
    GetApplication()->preferences.savedOpenGL = 0;
    renderEndAnswer = window->OnEvent(kEditorRenderDoneEvent, 0, 0);
    openGLAfterRender = window->IsOpenGL();
  });
  EXPECT_EQ(renderEndAnswer, 1);
  EXPECT_EQ(openGLAfterRender, 0);
  // A changed document's title ends in a space and a star.
  EXPECT_EQ(changedTitle.substr(changedTitle.size() - 2), " *") << changedTitle;
  EXPECT_EQ(editedOnlyForCamera, 0);
  EXPECT_EQ(editedOnlyForLight, 1);
  EXPECT_TRUE(pointsChecked);
  EXPECT_TRUE(pointsPressed);
  EXPECT_FALSE(objectChecked);
  EXPECT_EQ(depth, (std::vector<bool>{true, false}));
  EXPECT_TRUE(flatChecked);
  EXPECT_EQ(layout, 4);
}

// Each row is one full run of the program. The quit command answers 0 when the program ends and 1
// when the document keeps it open. In the second case Run clears the changed mark and quits again
// afterwards, so the run ends without another question.
TEST_F(MainWindowRun, QuitAsksAboutAChangedDocumentAndKeepsOneWhoseSaveFailed) {
  struct Case {
    const char* name;
    int32_t answer;
    const char* directory;  // relative to the test folder
    bool quits;
    bool written;
  };
  const Case cases[] = {
      {"Cancel", ANSWER_CANCEL, "", false, false},
      {"No", ANSWER_NO, "", true, false},
      {"Yes", ANSWER_YES, "", true, true},
      // The folder is missing: the writer's message, and the document stays.
      {"Yes, unwritable", ANSWER_YES, "/missing", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp clears the flag once per test, but the rows after the first start with what the
    // previous run left behind.
    QuitFlag = 0;
    const std::string directory = folder + c.directory;
    const std::string path = directory + "/changed.vlx";
    // The first three rows share one path, so a file left from an earlier run could pass for one
    // written by this row.
    std::remove(path.c_str());
    // The first answer goes to the question about the changed document; OK goes to whatever
    // follows, such as the writer's message.
    ScriptedPrompts prompts({c.answer, ANSWER_OK});
    int32_t commandResult = -1, documents = -1, changed = -1;
    bool quitFlag = false, visible = false;
    Run("", [&] {
      Document* document = ActiveDocument();
      // The directory and name go into the document's own buffers, so answering Yes saves to the
      // path checked below.
      std::snprintf(document->GetDirectory(), kDocumentPathLength, "%s", directory.c_str());
      std::snprintf(document->GetName(), kDocumentPathLength, "changed.vlx");
      document->SetChanged();
      commandResult = MainWindow()->Command(command_ids::kQuit);
      quitFlag = QuitFlag.load() != 0;
      visible = MainWindow()->GetHwnd()->isVisible();
      documents = GetApplication()->GetDocumentCount();
      Document* first = GetApplication()->GetFirstDocument();
      // After a quit one document is still counted, but it is no longer changed.vlx, which gives
      // -1 here. A document that stayed must still be marked as changed, or its edits could be
      // lost at the next quit.
      changed = first && std::string(first->GetName()) == "changed.vlx" ? first->IsChanged() : -1;
    });
    ASSERT_GE(prompts.texts.size(), 1u);
    EXPECT_NE(prompts.texts[0].find("changed.vlx"), std::string::npos) << prompts.texts[0];
    EXPECT_EQ(quitFlag, c.quits);
    EXPECT_EQ(commandResult, c.quits ? 0 : 1);
    EXPECT_EQ(visible, !c.quits);
    EXPECT_EQ(documents, 1);
    EXPECT_EQ(changed, c.quits ? -1 : 1);
    EXPECT_EQ(access(path.c_str(), F_OK) == 0, c.written);
    if (std::string(c.directory) == "/missing") {
      EXPECT_GE(prompts.texts.size(), 2u) << "the writer's message";
    }
  }
}

// Closing goes through the Qt window, as a user's click would, and must lead to the same question
// as the quit command.
TEST_F(MainWindowRun, ClosingTheWindowRunsQuitAndCancelKeepsItOpen) {
  ScriptedPrompts prompts({ANSWER_CANCEL});
  bool openAfterCancel = false;
  Run("", [&] {
    ActiveDocument()->SetChanged();
    MainWindow()->GetHwnd()->close();
    QCoreApplication::processEvents();
    // The window is tested for null first, because a wrong quit could have taken it away already.
    openAfterCancel = MainWindow() && MainWindow()->IsOpen() && !QuitFlag.load();
    // The list is replaced between the two closes. The second prompt has index 1, past the end of
    // a list of one, so the last answer is used: min(1, 0) picks entry 0, ANSWER_NO.
    prompts.answers = {ANSWER_NO};
    MainWindow()->GetHwnd()->close();
    QCoreApplication::processEvents();
  });
  EXPECT_TRUE(openAfterCancel);
  EXPECT_EQ(prompts.texts.size(), 2u);
  EXPECT_EQ(QuitFlag.load(), 1);
}

// Both files are offered under the same drag type, so the refusal of the script has to come from
// the file itself.
TEST_F(MainWindowRun, ADroppedSceneOpensAndADroppedScriptRunsNothing) {
  const std::string scene = folder + "/dropped.vlx";
  SaveScene(scene);
  const std::string script = folder + "/tool.kav";
  FILE* file = std::fopen(script.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("main() { println(\"run\"); }\n", file);
  std::fclose(file);
  ScriptedPrompts prompts({ANSWER_OK});
  int32_t accepts = -1, dropScene = -1, dropScript = -1, dropNull = -1;
  int32_t documentsAfterScene = -1, documentsAfterScript = -1, pending = -1;
  std::string activeName;
  Run("", [&] {
    EditorWindow* window = MainWindow();
    CatalogEntry sceneEntry, scriptEntry;
    sceneEntry.SetPath(scene.c_str(), 0, nullptr);
    scriptEntry.SetPath(script.c_str(), 0, nullptr);
    // Anywhere in the window, over empty space too.
    accepts = window->DropQuery(5, 5, DRAG_SCENE_FILE, &sceneEntry);
    // Starting the event list afresh makes the count taken after the drop cover what the drop
    // posted.
    InitEventList();
    dropScene = window->Drop(5, 5, DRAG_SCENE_FILE, &sceneEntry);
    pending = GetEventList().Count();
    documentsAfterScene = GetApplication()->GetDocumentCount();
    activeName = ActiveDocument()->GetName();
    dropScript = window->Drop(5, 5, DRAG_SCENE_FILE, &scriptEntry);
    documentsAfterScript = GetApplication()->GetDocumentCount();
    // A drop without an entry must answer 0 and raise no prompt.
    dropNull = window->Drop(5, 5, DRAG_SCENE_FILE, nullptr);
  });
  EXPECT_GT(accepts, 1);
  EXPECT_EQ(dropScene, 1);
  EXPECT_GE(pending, 1) << "event 605 posted";
  EXPECT_EQ(documentsAfterScene, 1) << "the untouched start document gave way";
  EXPECT_EQ(activeName, "dropped.vlx");
  EXPECT_EQ(dropScript, 0);
  EXPECT_EQ(documentsAfterScript, 1);
  // One prompt in all: the script's refusal. The scene and the null entry pass silently.
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], "Unknown file format!");
  EXPECT_EQ(dropNull, 0);
}

TEST_F(MainWindowRun, AStartPathTooLongForTheBufferIsRefusedByItsStart) {
  // Pads the name so that the whole path has 300 characters: a folder of 20, the slash and 279
  // letters. The folder may have at most 299, or the unsigned subtraction would wrap.
  const std::string path = folder + "/" + std::string(300 - folder.size() - 1, 'a');
  ASSERT_EQ(path.size(), 300u);
  ScriptedPrompts prompts({ANSWER_OK});
  std::string title;
  int32_t handedOver = -1;
  Run(path.c_str(), [&] {
    title = MainWindow()->GetHwnd()->windowTitle().toStdString();
    // A second start hands its path over as it got it.
    handedOver = OpenFileByType(path.c_str(), OPEN_FROM_HAND_OVER);
  });
  // One refusal comes from the start itself and one from the hand-over inside the loop.
  ASSERT_EQ(prompts.texts.size(), 2u);
  for (const std::string& text : prompts.texts) {
    // Looking for the first 40 characters lets a message that shortens the path pass.
    EXPECT_NE(text.find(path.substr(0, 40)), std::string::npos) << text;
  }
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(title.rfind("Vorlan QM - [Untitled ", 0), 0u) << "nothing else opened";
  EXPECT_EQ(handedOver, 0);
}

TEST_F(MainWindowRun, BadPaletteIdsFromThePreferencesAreSkipped) {
  int32_t icons = -1;
  Run("", [&] {
    EditorWindow* window = MainWindow();
    EditorLayout& layout = GetApplication()->layouts.editor;
    // Copying the window's current layout first means that only the second palette's commands
    // differ when the layout is applied.
    layout = window->Layout();
    // Of these entries only the two real commands may become icons. The object mode follows two
    // bad ids, so a bad id must be skipped and not end the list.
    const int32_t ids[] = {0, command_ids::kCameraMode, 99999, -999, command_ids::kObjectMode, -1};
    for (int32_t i = 0; i < 6; ++i) layout.commands[1][i] = ids[i];
    window->ApplyLayout();
    icons = window->GetPalette(1)->PlacedCount();
  });
  EXPECT_EQ(icons, 2);
}

// The Time Line window exists from the start but is closed until its menu command shows it.
TEST_F(MainWindowRun, TheWindowMenuShowsAManagerWhoseCommandsReachTheMainWindow) {
  bool shown = false, closedFirst = true, isTimeLine = false, zoomItem = false;
  std::string caption;
  Run("", [&] {
    Application* application = GetApplication();
    auto* timeLine = dynamic_cast<DialogWindow*>(application->layoutWindows[LAYOUT_TIME_LINE]);
    ASSERT_NE(timeLine, nullptr);
    closedFirst = timeLine->IsOpen();
    EXPECT_EQ(MainWindow()->Command(command_ids::kTimeLine), 1);
    shown = timeLine->IsOpen();
    if (shown) caption = timeLine->GetHwnd()->windowTitle().toStdString();
    isTimeLine = dynamic_cast<TimeLineWindow*>(timeLine) != nullptr;
    // The search goes through children at every depth, so items inside submenus count, and one
    // match is enough.
    for (QAction* action : timeLine->GetHwnd()->findChildren<QAction*>())
      zoomItem |= action->data().toInt() == command_ids::kZoomIn;
    // A command the window does not handle itself: Quit through the main window.
    ScriptedPrompts prompts({ANSWER_OK});
    timeLine->Command(command_ids::kQuit);
  });
  EXPECT_FALSE(closedFirst);
  EXPECT_TRUE(shown);
  EXPECT_EQ(caption, "Time Line");
  EXPECT_TRUE(isTimeLine);
  EXPECT_TRUE(zoomItem) << "menu 106";
  EXPECT_EQ(QuitFlag.load(), 1);
}

// Preferences files as the program folder holds them: one with ids that name no
// icon, the same cut short, and garbage. The program starts on each, with the
// stored layout where it was read whole and the defaults otherwise.
TEST_F(MainWindowRun, DamagedPreferencesStartWithDefaultsOrSkippedIds) {
  const std::string prefs = folder + "/VorlanQM.prf";
  Run("", [&] {
    EditorLayout& layout = MainWindow()->Layout();
    const int32_t ids[] = {0, command_ids::kCameraMode, 99999, -999, -1};
    for (int32_t i = 0; i < 5; ++i) layout.commands[1][i] = ids[i];
    // The edit was made in the window's layout; the application's record gets a copy before the
    // preferences are written.
    GetApplication()->layouts.editor = layout;
    EXPECT_EQ(WritePreferences(), FILE_RESULT_OK);
  });
  std::string written;
  {
    // The inner block closes the file before the cases below overwrite it.
    std::ifstream in(prefs, std::ios::binary);
    written.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The second case cuts off 9000 bytes; with more than 17000 at hand, over 8000 remain and the
  // subtraction cannot wrap.
  ASSERT_GT(written.size(), 17000u);
  struct Case {
    const char* name;
    std::string bytes;
    // Icons expected on the second palette: 1 when the stored list is used, as only the camera
    // mode names an icon there, or the default 12 that a first start shows.
    int32_t toolsIcons;
  };
  const Case cases[] = {
      {"bad ids", written, 1},
      {"cut in the palettes", written.substr(0, written.size() - 9000), 12},
      {"garbage", std::string(5000, '\x5A'), 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the program starts.
    std::ofstream(prefs, std::ios::binary | std::ios::trunc) << c.bytes;
    // The user's copy, written at every end, would be read first.
    char user[kMaxPath];
    UserPreferencesPath(user);
    std::remove(user);
    QuitFlag = 0;
    ScriptedPrompts prompts({ANSWER_OK});
    int32_t icons = -1;
    Run("", [&] { icons = MainWindow()->GetPalette(1)->PlacedCount(); });
    EXPECT_EQ(icons, c.toolsIcons);
  }
}

// The program built beside this test.
std::string BesideTest(const char* name) {
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  // readlink adds no terminator, so its count sets the length, and a failure gives an empty path.
  std::string path(self, n > 0 ? size_t(n) : 0);
  // Keeps everything up to the last slash: /a/b/test gives /a/b/ plus the name. For an empty path
  // rfind finds nothing, adding 1 wraps to 0, and the bare name is returned.
  return path.substr(0, path.rfind('/') + 1) + name;
}

// The colours ImageMagick reads at the points of a picture, as "r,g,b".
std::vector<std::string> ColoursAt(const std::string& png,
                                   const std::vector<std::pair<int, int>>& points) {
  std::vector<std::string> out;
  for (const auto& [x, y] : points) out.push_back(test::MagickColourAt(png, x, y));
  return out;
}

TEST_F(MainWindowRun, TheShippedTemplateShowsItsCubeInTheFilmFrame) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
  const std::string shipped = BesideTest("Template.vlx");
  ASSERT_EQ(access(shipped.c_str(), R_OK), 0) << "build the vorlan target";
  // The template must lie in the program folder before Run, because start-up is what loads it.
  ASSERT_EQ(std::system(("cp '" + shipped + "' '" + folder + "/Template.vlx'").c_str()), 0);
  const std::string png = folder + "/grab.png";
  ScriptedPrompts prompts({ANSWER_OK});
  std::string title;
  int32_t points = -1, width = 0, height = 0;
  // Starts as true so that the check for no active object passes only if the lambda really ran.
  bool active = true;
  Run("", [&] {
    EditorWindow* window = MainWindow();
    title = window->GetHwnd()->windowTitle().toStdString();
    Document* document = ActiveDocument();
    SceneObject* cube = document->GetFirstObject();
    points = cube ? cube->GetPointCount() : -1;
    active = document->GetActiveObject() != nullptr;
    // The panes are drawn and a repaint is requested, and the pending events are then handled, so
    // the grab below shows the current views.
    window->RedrawViews(0, 0, 0);
    window->Invalidate();
    QCoreApplication::processEvents();
    width = window->Width();
    height = window->Height();
    DialogWidget::Of(window->GetHwnd())->Client()->grab().save(QString::fromStdString(png));
  });
  // The message is built only when the check fails, so the first text is not read from an empty
  // list.
  EXPECT_TRUE(prompts.texts.empty()) << prompts.texts[0];
  // The template's document carries no number, unlike the one a start without a template makes.
  EXPECT_EQ(title, "Vorlan QM - [Untitled]");
  EXPECT_EQ(points, 8);
  EXPECT_FALSE(active);
  ASSERT_GT(width, 100);
  // Beside the floor grid's Y axis, which runs up through the middle. The
  // film bars lie left and right or above and below, by the window's shape.
  const auto colours =
      ColoursAt(png, {{2, height / 2}, {width / 2 + 20, 20}, {width / 2, height / 2}, {width / 2 + 20, 1}});
  // Compares the window's shape with 4:3. At 800 by 500, 2400 exceeds 2000, so the bars are at the
  // sides and the first sample lies in one; at 600 by 500, 1800 does not, and the last sample, in
  // row 1, lies in the upper bar.
  const bool barsBeside = width * 3 > height * 4;
  EXPECT_EQ(colours[barsBeside ? 0 : 3], "153,153,179") << "a film bar";
  EXPECT_EQ(colours[1], "153,153,153") << "inside the film frame";
}

}  // namespace main_window_test
}  // namespace
}  // namespace vorlan
