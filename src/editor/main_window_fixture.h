#pragma once
// Test support: the program run with its main window inside a test, scripted
// prompt answers and looks at the main menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "editor/app_main.h"
#include "editor/program_types.h"
#include "editor/window/editor_window.h"
#include "platform/bitmaps/display_palette.h"
#include "platform/gui/icon_palettes.h"
#include "platform/gui/palette_window.h"
#include "platform/gui/value_dialog.h"
#include "platform/os/hand_over_fixture.h"
#include "platform/os/main_loop.h"
#include "platform/os/prompt.h"
#include "platform/os/startup.h"
#include "platform/os/thread.h"
#include "platform/os/type_registry.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type_hook.h"

namespace vorlan {
namespace {

// The open value dialog a command runs, or null. Manager windows that are value
// dialogs themselves (the Coordinates Manager opens at the start) are not it.
inline ValueDialog* OpenCommandDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = dynamic_cast<ValueDialog*>(DialogWindow::GetWindowObject(widget));
    if (dialog && dialog->IsOpen() && !dynamic_cast<LayoutWindow*>(dialog)) return dialog;
  }
  return nullptr;
}

// Answers every prompt from a script (the last answer repeats) and keeps the texts.
struct ScriptedPrompts {
  explicit ScriptedPrompts(std::vector<int32_t> replies) : answers(std::move(replies)) {
    old = SetPromptAnswerer(
        [](const PromptRequest& request, void* user) {
          auto* self = static_cast<ScriptedPrompts*>(user);
          self->texts.push_back(request.text);
          const size_t n = self->texts.size() - 1;
          return self->answers.empty() ? int32_t(ANSWER_OK) : self->answers[std::min(n, self->answers.size() - 1)];
        },
        this, &oldUser);
  }
  ~ScriptedPrompts() { SetPromptAnswerer(old, oldUser); }
  std::vector<int32_t> answers;
  std::vector<std::string> texts;
  PromptAnswerer old = nullptr;
  void* oldUser = nullptr;
};

inline EditorWindow* MainWindow() {
  Application* application = GetApplication();
  return application ? static_cast<EditorWindow*>(application->mainWindow) : nullptr;
}

inline QAction* MenuAction(int32_t id) {
  EditorWindow* window = MainWindow();
  if (!window || !window->GetHwnd()) return nullptr;
  for (QAction* action : window->GetHwnd()->findChildren<QAction*>()) {
    if (action->data().toInt() == id && !action->menu()) return action;
  }
  return nullptr;
}

inline bool Checked(int32_t id) {
  QAction* action = MenuAction(id);
  return action && action->isChecked();
}

inline bool Enabled(int32_t id) {
  QAction* action = MenuAction(id);
  return action && action->isEnabled();
}

inline bool IconPressed(int32_t command) {
  Application* application = GetApplication();
  (void)application;
  EditorWindow* window = MainWindow();
  PaletteWindow* palette = window ? window->GetPalette(0) : nullptr;
  IconPalettes* palettes = palette ? palette->GetPalettes() : nullptr;
  if (!palettes) return false;
  return palettes->TestIconFlags(palettes->FindIcon(command, 0), ICON_PRESSED) != 0;
}

inline void SaveScene(const std::string& path) {
  RegisterProgramTypes();
  TypeEntry* entry = nullptr;
  ASSERT_TRUE(TypeRegistry::Find(kDocumentFileHook, &entry, TYPE_FILEHOOK) && entry);
  Document scene;
  ASSERT_EQ(scene.CreateDefaultCamera(), 1);
  ASSERT_EQ(SaveThroughHook(path.c_str(), static_cast<FileTypeHook*>(entry->pointer), nullptr, &scene, 1), 1);
}

class MainWindowRun : public HandOverFixture {
 protected:
  static void SetUpTestSuite() {
    // What the platform's start-up does before the application main.
    InitDisplay();
    InitThreads();
  }
  void SetUp() override {
    HandOverFixture::SetUp();
    QuitFlag = 0;
    // An empty program folder: no preferences, no templates.
    InitProgramDirFrom((folder + "/vorlan").c_str());
  }
  void TearDown() override {
    HandOverFixture::TearDown();
    QuitFlag = 0;
    QCoreApplication::processEvents();
    QuitFlag = 0;
  }

  // Runs the program; during runs inside its loop, and the program is told to
  // quit afterwards unless during quit it already.
  void Run(const char* startFile, const std::function<void()>& during) {
    QTimer guard;  // nothing may keep the loop running
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { PostQuitMessage(); });
    guard.start(10000);
    // Start-up steps process events too: the checks wait for the loop.
    QTimer loop;
    QObject::connect(&loop, &QTimer::timeout, [&] {
      if (!AppMainIsLooping()) return;
      loop.stop();
      during();
      if (QuitFlag.load()) return;
      // Quit without questions; a quit message would be posted again and
      // reach the next test's start.
      for (Document* d = GetApplication()->GetFirstDocument(); d; d = d->GetNext()) d->ClearChanged();
      AppCommand(command_ids::kQuit);
    });
    loop.start(0);
    AppMain(startFile);
  }
};

}  // namespace
}  // namespace vorlan
