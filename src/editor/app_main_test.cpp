#include "editor/app_main.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <cstdio>

#include "platform/gui/dialog_window.h"
#include "platform/gui/key_state.h"
#include "platform/gui/window_system_input_test_support.h"
#include "platform/os/display.h"
#include "platform/os/hand_over_fixture.h"
#include "platform/os/main_loop.h"
#include "platform/os/open_file_hook.h"
#include "platform/os/startup.h"
#include "platform/os/prompt.h"
#include "platform/os/thread.h"
#include "platform/os/type_registry.h"
#include "editor/command_table.h"
#include "editor/commands/plugin_commands.h"
#include "editor/program_types.h"
#include "managers/browser/browser_thread.h"
#include "managers/browser/browser_window.h"
#include "filters/studio3ds/studio3ds_test_support.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/scene_object.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type_hook.h"
#include "script/script_system.h"
#include "script/script_test_fixture.h"
#include "hang_guard.h"
#include "scene/script_hook.h"
#include "scene/script_plugin.h"

namespace vorlan {
namespace {
namespace app_main_test {

int VisibleWindows() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) n += w->isVisible() ? 1 : 0;
  return n;
}

// The application main against a recording open hook.
class AppMainRun : public HandOverFixture {
 protected:
  void SetUp() override {
    HandOverFixture::SetUp();
    QuitFlag = 0;
  }
  void TearDown() override {
    HandOverFixture::TearDown();
    QuitFlag = 0;
    QCoreApplication::processEvents();  // the quit event posted once more
    QuitFlag = 0;
  }
  // Runs the application main and act inside its loop. Start-up steps process
  // events too (waiting for the views to stop drawing), where a plain timer
  // would fire on a half-started program.
  void RunMain(const char* startFile, const std::function<void()>& act) {
    QTimer loop;
    QObject::connect(&loop, &QTimer::timeout, [&] {
      if (!AppMainIsLooping()) return;
      loop.stop();
      act();
    });
    loop.start(0);
    AppMain(startFile);
  }
};

// The main window's title and its Window menu items, read while AppMain runs.
struct MainWindowState {
  std::string title;
  std::vector<std::string> windowMenu;
  int32_t documents = -1;
  std::string activeDirectory = "?";
};

MainWindowState ReadMainWindow() {
  MainWindowState state;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    DialogWindow* window = DialogWindow::GetWindowObject(w);
    if (w->isVisible() && window && window->GetTemplate() == kMainWindowTemplate) {
      state.title = w->windowTitle().toStdString();
    }
  }
  Application* application = GetApplication();
  state.documents = application->GetDocumentCount();
  for (Document* d = application->GetFirstDocument(); d; d = d->GetNext()) {
    state.windowMenu.push_back(d->GetName());
  }
  if (Document* active = ActiveDocument()) state.activeDirectory = active->GetDirectory();
  return state;
}

// A scene saved by the document writer, with one camera.
void SaveScene(const std::string& path) {
  RegisterProgramTypes();
  TypeEntry* entry = nullptr;
  ASSERT_TRUE(TypeRegistry::Find(kDocumentFileHook, &entry, TYPE_FILEHOOK) && entry);
  Document scene;
  ASSERT_EQ(scene.CreateDefaultCamera(), 1);
  ASSERT_EQ(SaveThroughHook(path.c_str(), static_cast<FileTypeHook*>(entry->pointer), nullptr, &scene, 1), 1);
}

// Records every prompt's text and gives the answer (OK unless told).
struct PromptTexts {
  explicit PromptTexts(int32_t answer = ANSWER_OK) : answer(answer) {
    old = SetPromptAnswerer(
        [](const PromptRequest& request, void* user) {
          auto* self = static_cast<PromptTexts*>(user);
          self->texts.push_back(request.text);
          return self->answer;
        },
        this, &oldUser);
  }
  ~PromptTexts() { SetPromptAnswerer(old, oldUser); }
  int32_t answer;
  std::vector<std::string> texts;
  PromptAnswerer old = nullptr;
  void* oldUser = nullptr;
};

TEST_F(AppMainRun, OpensTheStartFileAndEndsOnQuit) {
  const std::string scene = folder + "/Scene.vlx";
  SaveScene(scene);
  int windowsWhileRunning = -1;
  MainWindowState state;
  RunMain(scene.c_str(), [&] {
    windowsWhileRunning = VisibleWindows();
    state = ReadMainWindow();
    EXPECT_EQ(AppCommand(command_ids::kQuit), 1);
  });
  // The main window, its Action, Tools and View palettes and, on a wide
  // screen, the Object, Coordinates, Material and Time Managers.
  EXPECT_EQ(windowsWhileRunning, IsScreenWide() ? 8 : 4);
  EXPECT_EQ(VisibleWindows(), 0);
  EXPECT_EQ(QuitFlag.load(), 1);
  // The untouched start document gave way to the scene.
  EXPECT_EQ(state.documents, 1);
  EXPECT_EQ(state.title, "Vorlan QM - [Scene.vlx]");
  EXPECT_EQ(state.windowMenu, (std::vector<std::string>{"Scene.vlx"}));
  EXPECT_EQ(AppCommand(command_ids::kNew), 0);
  EXPECT_TRUE(Opened().empty()) << "the application's own opening stood in for the hook";
}

// The Browser opens from the Window menu and draws scene thumbnails in each
// preview mode through the views' passes or a render job, on its scanner.
TEST_F(AppMainRun, TheBrowserMakesSceneThumbnailsInEveryPreviewMode) {
  const std::string scenes = folder + "/scenes";
  std::filesystem::create_directory(scenes);
  SaveScene(scenes + "/Scene.vlx");
  std::vector<int32_t> kinds;
  RunMain(nullptr, [&] {
    EXPECT_EQ(AppCommand(command_ids::kBrowser), 1);
    auto* browser = dynamic_cast<BrowserWindow*>(GetApplication()->layoutWindows[LAYOUT_BROWSER]);
    ASSERT_TRUE(browser && browser->IsOpen());
    EXPECT_EQ(browser->GetHwnd()->windowTitle().toStdString(), "Browser - [Untitled]");
    for (int32_t mode : {0, 1, 2}) {
      GetApplication()->preferences.browser.rendermode = mode;
      browser->Command(command_ids::kNew);
      browser->StartJob(scenes.c_str(), 1, BROWSER_JOB_FOLDER, 0);
      browser->GetThread()->Wait();
      CatalogEntry* entry = browser->GetCatalog()->GetFirst();
      kinds.push_back(entry ? entry->kind : -2);
    }
    EXPECT_EQ(AppCommand(command_ids::kQuit), 1);
  });
  EXPECT_EQ(kinds, (std::vector<int32_t>{CATALOG_KIND_SCENE, CATALOG_KIND_SCENE, CATALOG_KIND_SCENE}));
}

TEST_F(AppMainRun, AThreeDsFileOpensAndItsPreferencesHaveACommand) {
  const std::string scene = folder + "/Box.3ds";
  std::ofstream(scene, std::ios::binary) << testing::File(testing::QuadMesh("Box"));
  std::string firstObject;
  const CommandEntry* preferences = nullptr;
  RunMain(scene.c_str(), [&] {
    if (Document* active = ActiveDocument()) {
      if (SceneObject* object = active->GetFirstObject()) firstObject = object->GetName();
    }
    preferences = FindCommand(command_ids::kPreferencesStudio3ds);
    EXPECT_EQ(AppCommand(command_ids::kQuit), 1);
  });
  EXPECT_EQ(firstObject, "Box");
  ASSERT_NE(preferences, nullptr);
  EXPECT_NE(preferences->handler, nullptr) << "File > Preferences > 3D Studio... is no longer greyed";
  EXPECT_EQ(preferences->level, 3);
}

TEST_F(AppMainRun, ScriptsGivenOnTheCommandLineAreRefusedByName) {
  const std::string script = folder + "/tool.kav";
  FILE* file = std::fopen(script.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("main() { println(\"run\"); }\n", file);
  std::fclose(file);
  ASSERT_EQ(InitScriptSystem(), 1);  // start-up's step, before the application main
  PromptTexts prompts;
  MainWindowState state;
  RunMain(script.c_str(), [&] {
    state = ReadMainWindow();
    AppCommand(command_ids::kQuit);
  });
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_NE(prompts.texts[0].find(script), std::string::npos) << prompts.texts[0];
  EXPECT_EQ(state.documents, 1);
  EXPECT_EQ(state.title.rfind("Vorlan QM - [Untitled ", 0), 0u);
}

TEST_F(AppMainRun, WithoutStartFileOpensTheTemplatesAndClosingTheWindowQuits) {
  SaveScene(folder + "/Template.vlx");
  InitProgramDirFrom((folder + "/vorlan").c_str());
  MainWindowState state;
  RunMain("", [&] {
    state = ReadMainWindow();
    // Its closing takes the palettes with it: a list of them taken before would dangle.
    GetApplication()->mainWindow->GetHwnd()->close();
  });
  EXPECT_EQ(QuitFlag.load(), 1);
  EXPECT_EQ(state.documents, 1);
  EXPECT_EQ(state.title, "Vorlan QM - [Untitled]");
  EXPECT_EQ(state.activeDirectory, "") << "a later Save asks for a path";
}

TEST_F(AppMainRun, PluginsOfTheProgramFolderAddMenuItemsThatRunOnTheActiveDocument) {
  std::filesystem::create_directories(folder + "/PLUGIN");
  std::ofstream(folder + "/PLUGIN/hello.kav") << R"(
main() { RegisterMenuHook("Say hello", "hello"); }
hello(doc) { println("hello ", getclass(doc)); }
)";
  ASSERT_EQ(InitScriptSystem(), 1);
  InitProgramDirFrom((folder + "/vorlan").c_str());
  std::string itemText, afterItem, afterReload;
  ScriptCallersStop stopWhileRunning = nullptr;
  RunMain("", [&] {
    stopWhileRunning = SetScriptCallersStop(nullptr);
    SetScriptCallersStop(stopWhileRunning);
    // The program's console window took the console at start: this one stands in.
    test::CaptureConsole console;
    for (QAction* action : GetApplication()->mainWindow->GetHwnd()->findChildren<QAction*>()) {
      if (action->data().toInt() == kMenuHookFirstId) itemText = action->text().toStdString();
    }
    console.Clear();
    AppCommand(kMenuHookFirstId);
    afterItem = console.Text();
    console.Clear();
    AppCommand(command_ids::kReloadPlugins);  // Reload Plug-ins
    AppCommand(kMenuHookFirstId);
    afterReload = console.Text();
    AppCommand(command_ids::kQuit);
  });
  EXPECT_EQ(itemText, "Say hello");
  EXPECT_EQ(afterItem, "hello [Class-Document]\n");
  EXPECT_EQ(afterReload, "Reload Start\nReload End\nhello [Class-Document]\n");
  // A reload ends the render jobs first, while the main window runs.
  EXPECT_EQ(stopWhileRunning, &StopPluginCallers);
  EXPECT_EQ(SetScriptCallersStop(nullptr), nullptr);
}

TEST_F(AppMainRun, TheMainWindowIsADialogWindowAndAltF4Quits) {
  bool wasDialogWindow = false;
  bool quitByKey = false;
  QTimer guard;  // a broken table must not hang the test
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { PostQuitMessage(); });
  guard.start(3000);
  RunMain("/tmp/a.vlx", [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      DialogWindow* window = DialogWindow::GetWindowObject(w);
      // The palettes beside it are windows of their own.
      if (!window || window->GetTemplate() != kMainWindowTemplate) continue;
      wasDialogWindow = window->GetWindowId() > 0;
      // Through the accelerator table: Alt+F4 is Quit.
      QKeyEvent key(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
      QCoreApplication::sendEvent(w, &key);
      quitByKey = QuitFlag.load() == 1;
      break;  // the quit deleted the other windows of the list
    }
  });
  EXPECT_TRUE(wasDialogWindow);
  EXPECT_TRUE(quitByKey);
  EXPECT_EQ(QuitFlag.load(), 1);
  EXPECT_EQ(VisibleWindows(), 0);
}

// A plug-in whose menu command makes an object, records its undo step, and
// then never returns (the loop on line 5).
void WriteEndlessPlugin(const std::string& folder) {
  std::filesystem::create_directories(folder + "/PLUGIN");
  std::ofstream(folder + "/PLUGIN/loop.kav") << R"(main() { RegisterMenuHook("Loop", "Loop"); }
Loop(doc) {
  var o = doc->NewPolygonObject("Made", nil, nil, 5, 0, 4, 1);
  doc->InitUndo(UNDO_OBJECT_NEW, o);
  var i = 0; while (1) { i++; }
}
)";
}

const char* const kStoppedAtLine5 = "Runtime error: 17 \nFile: loop.kav\nStopped by the user \nin line 5... \n";

bool DocumentHolds(const char* name) {
  Document* document = ActiveDocument();
  for (SceneObject* o = document ? document->GetFirstObject() : nullptr; o; o = o->GetNext())
    if (std::string(o->GetName()) == name) return true;
  return false;
}

void SendKey(QEvent::Type type, int key) {
  QKeyEvent event(type, key, Qt::NoModifier);
  QCoreApplication::sendEvent(GetApplication()->mainWindow->GetHwnd(), &event);
}

// Escape, pressed and let go or held, reaches the program while the endless
// command runs (a timer that fires only while the script looks at the events):
// the command returns, the console names the plug-in and the line, and the
// object it made stays, undone by one Undo.
TEST_F(AppMainRun, EscapeStopsAnEndlessPluginCommandAndItsWorkStaysUndoable) {
  WriteEndlessPlugin(folder);
  ASSERT_EQ(InitScriptSystem(), 1);
  InitProgramDirFrom((folder + "/vorlan").c_str());
  struct Case {
    const char* name;
    bool held;
    std::string console;
    bool made = false;
    bool undone = false;
  };
  Case cases[] = {{"pressed", false, ""}, {"held", true, ""}};
  RunMain("", [&] {
    test::CaptureConsole console;
    for (Case& c : cases) {
      console.Clear();
      QTimer::singleShot(200, [held = c.held] {
        SendKey(QEvent::KeyPress, Qt::Key_Escape);
        if (!held) SendKey(QEvent::KeyRelease, Qt::Key_Escape);
      });
      AppCommand(kMenuHookFirstId);
      c.console = console.Text();
      c.made = DocumentHolds("Made");
      AppCommand(command_ids::kUndo);
      c.undone = !DocumentHolds("Made");
      // The user lets go and acts again: the next command runs as usual.
      SendKey(QEvent::KeyRelease, Qt::Key_Escape);
      SendKey(QEvent::KeyPress, Qt::Key_Shift);
      SendKey(QEvent::KeyRelease, Qt::Key_Shift);
    }
    AppCommand(command_ids::kQuit);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.console, kStoppedAtLine5);
    EXPECT_TRUE(c.made);
    EXPECT_TRUE(c.undone);
  }
}

// Keys typed into the main window while a plug-in command runs (a third of a
// second, or for good until Escape) arrive through the window system as the
// desktop's do; the script's looks take them. They run their commands after
// it, once each, in the order typed: E (Edges), W (the world lock, which a
// second W would take back), then P (Points). The Escape that stops the
// endless command reaches no window.
TEST_F(AppMainRun, KeysTypedDuringAPluginCommandRunTheirCommandsAfterIt) {
  std::filesystem::create_directories(folder + "/PLUGIN");
  std::ofstream(folder + "/PLUGIN/run.kav") << R"(var runs;
main() { runs = 0; RegisterMenuHook("Run", "Run"); }
Run(doc) {
  runs = runs + 1;
  var t = time();
  while (runs == 1 && time() - t < 300) {}
  while (runs > 1) {}
}
)";
  ASSERT_EQ(InitScriptSystem(), 1);
  InitProgramDirFrom((folder + "/vorlan").c_str());
  struct Case {
    const char* name;
    bool escape;
    bool stopped = false;
    bool takenDuring = false;
    int32_t toolDuring = -1;
    int32_t tool = -1;
    int32_t world = -1;
    int escapes = -1;
  };
  Case cases[] = {{"runs its time", false}, {"stopped by Escape", true}};
  RunMain("", [&] {
    test::CaptureConsole console;
    QWidget* main = GetApplication()->mainWindow->GetHwnd();
    main->activateWindow();
    for (Case& c : cases) {
      Document* document = ActiveDocument();
      document->SetToolMode(TOOL_CAMERA);
      document->GetAxisLocks(document->GetEditAction())->world = 0;
      Settle();
      console.Clear();
      KeyPressWatch watch(Qt::Key_Escape);
      const uint32_t presses = KeyPressCount('P');
      std::vector<int> keys = {Qt::Key_E, Qt::Key_W, Qt::Key_P};
      if (c.escape) keys.push_back(Qt::Key_Escape);
      for (int key : keys) {
        ArriveKey(main, QEvent::KeyPress, key);
        ArriveKey(main, QEvent::KeyRelease, key);
      }
      AppCommand(kMenuHookFirstId);
      c.stopped = console.Text().find("Stopped by the user") != std::string::npos;
      c.takenDuring = KeyPressCount('P') == presses + 1;
      c.toolDuring = document->GetToolMode();
      for (int i = 0; i < 3; ++i) Settle();
      c.tool = document->GetToolMode();
      c.world = document->GetAxisLocks(document->GetEditAction())->world;
      c.escapes = watch.presses;
    }
    AppCommand(command_ids::kQuit);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.stopped, c.escape);
    EXPECT_TRUE(c.takenDuring) << "the keys came after the command";
    EXPECT_EQ(c.toolDuring, TOOL_CAMERA) << "a key ran its command during the script";
    EXPECT_EQ(c.tool, 5) << "Edges, then Points";
    EXPECT_EQ(c.world, 1);
    EXPECT_EQ(c.escapes, 0);
  }
}

// The end of the session (the quit message its signal becomes) and the main
// window's closing, while the endless command runs: the script stops, then
// the program quits as it would have without it, the closing asking first
// about the changed document.
TEST_F(AppMainRun, AQuitDuringAnEndlessPluginCommandStopsItAndThenQuits) {
  WriteEndlessPlugin(folder);
  ASSERT_EQ(InitScriptSystem(), 1);
  InitProgramDirFrom((folder + "/vorlan").c_str());
  struct Case {
    const char* name;
    void (*quit)();
    size_t questions;
  };
  const Case cases[] = {
      {"session end", [] { PostQuitMessage(); }, 0},
      {"main window closed", [] { GetApplication()->mainWindow->GetHwnd()->close(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuitFlag = 0;
    PromptTexts prompts(ANSWER_NO);  // nothing is saved
    std::string text;
    bool quitInside = true;
    RunMain("", [&] {
      test::CaptureConsole console;
      QTimer::singleShot(200, c.quit);
      AppCommand(kMenuHookFirstId);
      text = console.Text();
      quitInside = QuitFlag.load() != 0;
    });
    EXPECT_EQ(text, kStoppedAtLine5);
    EXPECT_EQ(QuitFlag.load(), 1);
    EXPECT_EQ(prompts.texts.size(), c.questions);
    // A close waits for the script's end; the session's end is the quit itself.
    EXPECT_EQ(quitInside, c.questions == 0);
    QCoreApplication::processEvents();
  }
}

// The session's end while the Browser's scanner loops in a plug-in format's
// Load: the script stops at the quit and the program ends as it would idle.
TEST_F(AppMainRun, TheSessionsEndStopsAnEndlessPluginLoadOnTheBrowsersScanner) {
  // Above the free ids (1 to 999) the start takes for its own hooks.
  constexpr int32_t id = 30999;
  ASSERT_EQ(TypeRegistry::Find(id, nullptr, 0), 0);
  std::filesystem::create_directories(folder + "/PLUGIN");
  std::ofstream(folder + "/PLUGIN/endless.kav") << "main() { RegisterFilterHook(" + std::to_string(id) +
                                                       R"(, "Endless", "r", "l", "", ""); }
r(head, name) { return head[0] == 69; }
l(file, doc, a, b, c, d) { println("looping"); while (1) {} }
)";
  const std::string scene = folder + "/a.end";
  std::ofstream(scene) << "ENDLESS";
  ASSERT_EQ(InitScriptSystem(), 1);
  InitProgramDirFrom((folder + "/vorlan").c_str());
  bool looped = false;
  test::HangGuard guard;
  RunMain("", [&] {
    test::ConsoleWatch looping("looping");
    EXPECT_EQ(AppCommand(command_ids::kBrowser), 1);
    auto* browser = dynamic_cast<BrowserWindow*>(GetApplication()->layoutWindows[LAYOUT_BROWSER]);
    ASSERT_NE(browser, nullptr);
    browser->StartJob(scene.c_str(), 1, BROWSER_JOB_FILE, 0);
    looped = looping.Wait();
    PostQuitMessage();
  });
  EXPECT_FALSE(guard.Dismiss());
  EXPECT_TRUE(looped);
  EXPECT_EQ(QuitFlag.load(), 1);
  EXPECT_EQ(VisibleWindows(), 0);
}

// The vorlan program beside this test.
std::string ProgramBeside(const char* name) {
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? size_t(n) : 0);
  return path.substr(0, path.rfind('/') + 1) + name;
}

class VorlanProcess : public HandOverFixture {
 protected:
  void SetUp() override {
    HandOverFixture::SetUp();
    program = QString::fromStdString(ProgramBeside("vorlan"));
    ASSERT_EQ(access(program.toLocal8Bit().constData(), X_OK), 0) << "build the vorlan target";
  }

  QProcessEnvironment Environment(const char* platform) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(folder));
    env.insert("QT_QPA_PLATFORM", platform);
    return env;
  }

  // A second start; a platform that does not exist makes any attempt to create
  // the application object (and so a window) fail.
  int SecondStart(const std::string& argument) {
    QProcess second;
    second.setProcessEnvironment(Environment("no-such-platform"));
    second.setWorkingDirectory(QString::fromStdString(folder));
    second.start(program, {QString::fromStdString(argument)});
    if (!second.waitForFinished(10000)) return -1;
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -2;
  }

  std::string ServerPath() const { return folder + "/QM50_DLG-" + std::to_string(getuid()); }

  QString program;
};

TEST_F(VorlanProcess, SecondStartHandsOverItsPathAndEndsWithoutAWindow) {
  ASSERT_EQ(StartHandOverReceiver(ServerPath()), 1);
  const std::string scene = folder + "/My Scenes/a.vlx";
  EXPECT_EQ(SecondStart(scene), 0);
  DispatchUntil(1);
  EXPECT_EQ(Opened(), (std::vector<std::string>{"2:" + scene}));

  // Three quick starts, one relative to the second start's own folder.
  Opened().clear();
  EXPECT_EQ(SecondStart(folder + "/1.vlx"), 0);
  EXPECT_EQ(SecondStart("My Scenes/2.vlx"), 0);
  EXPECT_EQ(SecondStart(folder + "/3.vlx"), 0);
  DispatchUntil(3);
  DispatchUntil(4, 200);  // and nothing more
  EXPECT_EQ(Opened(), (std::vector<std::string>{"2:" + folder + "/1.vlx",
                                              "2:" + folder + "/My Scenes/2.vlx",
                                              "2:" + folder + "/3.vlx"}));
}

TEST_F(VorlanProcess, FirstStartRunsUntilItIsToldToQuit) {
  QProcess first;
  first.setProcessEnvironment(Environment("offscreen"));
  first.start(program, {});
  ASSERT_TRUE(first.waitForStarted(5000));
  // Listening means start-up is through and the application main runs its loop.
  const std::string server = ServerPath();
  QElapsedTimer timer;
  timer.start();
  while (access(server.c_str(), F_OK) != 0 && timer.elapsed() < 10000) usleep(10000);
  ASSERT_EQ(access(server.c_str(), F_OK), 0);
  EXPECT_EQ(SecondStart(folder + "/b.vlx"), 0);

  first.terminate();  // the end of the session arrives as the quit message
  ASSERT_TRUE(first.waitForFinished(10000));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);
  // Start-up wrote the file association.
  EXPECT_EQ(access((folder + "/vorlan/classes.reg").c_str(), F_OK), 0);
}

std::string ReadText(const std::string& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
  }
  return text;
}

// Under strace, the files a start opens: a start path opens that file and no
// template. (An overlong path stops at its message, which a process run cannot
// answer; the application main's own test covers it.)
TEST_F(VorlanProcess, AStartPathOpensOnlyItselfAndNoTemplate) {
  if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace or no tracing allowed";
  const std::string scene = folder + "/start.vlx";
  SaveScene(scene);
  const std::string trace = folder + "/trace.txt";
  QProcess traced;
  traced.setProcessEnvironment(Environment("offscreen"));
  traced.start("strace", {"-f", "-qq", "-e", "trace=openat", "-o", QString::fromStdString(trace), program,
                          QString::fromStdString(scene)});
  ASSERT_TRUE(traced.waitForStarted(5000));
  // The start file is opened right after the preferences are read.
  QElapsedTimer timer;
  timer.start();
  while (ReadText(trace).find(scene) == std::string::npos && timer.elapsed() < 10000) usleep(20000);
  usleep(300000);
  // The end of the session reaches the program itself, not the tracer.
  const std::string pid = std::to_string(traced.processId());
  const pid_t traced_program = pid_t(std::atoi(ReadText("/proc/" + pid + "/task/" + pid + "/children").c_str()));
  ASSERT_GT(traced_program, 0);
  kill(traced_program, SIGTERM);
  ASSERT_TRUE(traced.waitForFinished(10000));
  const std::string opened = ReadText(trace);
  EXPECT_NE(opened.find(scene), std::string::npos);
  EXPECT_EQ(opened.find("Template.vlx"), std::string::npos);
  EXPECT_EQ(opened.find("Template.cat"), std::string::npos);
}

}  // namespace app_main_test
}  // namespace
}  // namespace vorlan
