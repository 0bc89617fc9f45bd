#pragma once
// Test support of the main window's render, walkthrough and edit commands: a
// main window of 640 x 480 whose keys, clicks, rubber bands, mouse steps and
// OpenGL switch are scripted, with its manager windows, the application's
// render jobs and batch thread, and one active document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "editor/command_table.h"
#include "editor/commands/main_window_commands.h"
#include "editor/draw/draw_test_support.h"
#include "editor/main_window_fixture.h"
#include "editor/program_types.h"
#include "editor/view/view_pane_set.h"
#include "editor/window/batch_render.h"
#include "editor/window/editor_window.h"
#include "editor/window/manager_windows.h"
#include "editor/window/output_window.h"
#include "editor/window/render_control.h"
#include "platform/bitmaps/display_palette.h"
#include "platform/gui/value_dialog.h"
#include "platform/os/event_list.h"
#include "platform/os/open_file_hook.h"
#include "platform/os/prompt.h"
#include "platform/os/thread.h"
#include "render/render_job.h"
#include "render/render_stages.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/document_list.h"
#include "scene/scene_object.h"

namespace vorlan::testing {

struct WalkStep {
  int32_t dx = 0;
  int32_t dy = 0;
  std::set<int32_t> keys;  // virtual keys and buttons (1 left, 2 right) held
};

class CommandWindow : public EditorWindow {
 public:
  std::set<int32_t> held;
  // One click for the pane pick: down once, then up, at (clickX, clickY).
  int32_t clickPending = 0;
  int32_t clickX = 0, clickY = 0;
  // The rubber band: corner, extent and button (0 Escape).
  int32_t bandX = 0, bandY = 0, bandWidth = 0, bandHeight = 0, bandButton = 1;
  // Mouse steps of the walkthrough; before each the observer sees the scene.
  std::vector<WalkStep> steps;
  size_t next = 0;
  std::function<void()> beforeStep;
  int32_t gl = 0;
  std::vector<std::string> glCalls;
  // Off: keys, pointer and drags are the window layer's own, fed by real input.
  bool scriptedInput = true;
  // Presses the window has handled, the tool drag each runs included.
  int32_t mouseDowns = 0;

  void MouseDown(int32_t x, int32_t y, int32_t button) override {
    EditorWindow::MouseDown(x, y, button);
    ++mouseDowns;
  }

  bool IsKeyDown(int32_t key) override {
    if (!scriptedInput) return EditorWindow::IsKeyDown(key);
    if (key == 1 && clickPending) {
      clickPending = 0;
      return true;
    }
    return held.count(key) != 0;
  }
  bool GetMousePos(int32_t* x, int32_t* y) override {
    if (!scriptedInput) return EditorWindow::GetMousePos(x, y);
    *x = clickX;
    *y = clickY;
    return true;
  }
  void Capture() override {
    if (!scriptedInput) EditorWindow::Capture();
  }
  void Release() override {
    if (!scriptedInput) EditorWindow::Release();
  }
  bool DragRectangle(int32_t* x, int32_t* y, int32_t* width, int32_t* height, int32_t* button, int32_t key,
                     int32_t cursor, int32_t keyCursor) override {
    if (!scriptedInput) return EditorWindow::DragRectangle(x, y, width, height, button, key, cursor, keyCursor);
    *x = bandX;
    *y = bandY;
    *width = bandWidth;
    *height = bandHeight;
    *button = bandButton;
    return bandButton && (bandWidth || bandHeight);
  }
  void BeginMouseDrag(int32_t key) override {
    if (!scriptedInput) return EditorWindow::BeginMouseDrag(key);
    next = 0;
  }
  bool MouseDragStep(int32_t* dx, int32_t* dy) override {
    if (!scriptedInput) return EditorWindow::MouseDragStep(dx, dy);
    if (beforeStep) beforeStep();
    *dx = *dy = 0;
    if (next >= steps.size()) {
      held.clear();
      return false;
    }
    const WalkStep& step = steps[next++];
    held = step.keys;
    *dx = step.dx;
    *dy = step.dy;
    return true;
  }
  int32_t EndMouseDrag() override { return scriptedInput ? 0 : EditorWindow::EndMouseDrag(); }
  int32_t IsOpenGL() override { return gl; }
  int32_t SetOpenGL(int32_t on, int32_t resize) override {
    glCalls.push_back(std::to_string(on) + "," + std::to_string(resize));
    gl = on;
    return 1;
  }
};

// Runs steps on the modal value dialog once it is open, then cancels it if
// still open. The commands stop drawing first, which serves events: a step
// timer may fire before the dialog is there, so it looks again.
inline void WhenDialogOpens(std::function<void(ValueDialog*)> steps, int32_t looks = 500) {
  QTimer::singleShot(2, [steps, looks] {
    ValueDialog* open = OpenCommandDialog();
    if (!open) {
      if (looks > 0) WhenDialogOpens(steps, looks - 1);
      return;
    }
    steps(open);
    if (open->IsOpen()) open->SendCommand(2);
  });
}

inline std::vector<int32_t> PendingEventLevels() {
  std::vector<int32_t> seen;
  for (int32_t n = 0; n < GetEventList().Count(); ++n) seen.push_back(GetEventList().Pending(n).level);
  return seen;
}

inline bool EventPending(int32_t level) {
  for (int32_t seen : PendingEventLevels()) {
    if (seen == level) return true;
  }
  return false;
}

// Serves the GUI thread until the thread ended.
inline void ServeUntilEnded(Thread* thread) {
  while (thread->IsRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  thread->Wait();
}

class MainWindowCommandTest : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 640;
  static constexpr int32_t kHeight = 480;
  static constexpr int32_t kTestDocumentTag = 78780078;

  static void SetUpTestSuite() {
    RegisterProgramTypes();
    ViewPaneSet::InstallHooks();
    InitDisplay();
    InitThreads();
  }
  void SetUp() override {
    QuitFlag = 0;
    ASSERT_NE(CreateApplication(), nullptr);
    InitEventList();
    previousOpenHook = InstallDocumentOperations();
    ClearCommands();
    RegisterMainWindowCommands();
    ASSERT_EQ(CreateApplicationRenderJobs(), 1);
    ASSERT_EQ(CreateBatchRenderThread(), 1);
    InstallEditorRenderStages();
    // The window gets its size before it has a document to draw.
    ASSERT_NE(window.Open(), nullptr);
    QWidget* widget = window.GetHwnd();
    widget->setMinimumSize(1, 1);
    widget->resize(widget->width() + kWidth - window.Width(), widget->height() + kHeight - window.Height());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    document = new (kTestDocumentTag) Document();
    ASSERT_EQ(document->CreateDefaultCamera(), 1);
    AddDocument(document);
    ASSERT_EQ(ActiveDocument(), document);
    window.RedrawViews(0, 0, 0);
    managers = new ManagerWindows(&window);
    window.SetManagerWindows(managers);
    GetApplication()->mainWindow = &window;
  }
  void TearDown() override {
    DestroyBatchRenderThread();
    window.StopDrawing();
    if (RenderJob* job = GetPictureRenderJob()) job->End();
    DestroyApplicationRenderJobs();
    GetRenderStages().bindEditorPane.Set(nullptr);
    GetRenderStages().drawEditorFrame.Set(nullptr);
    Application* application = GetApplication();
    application->mainWindow = nullptr;
    if (application->documents) application->documents->FreeAll();
    window.SetManagerWindows(nullptr);
    delete managers;
    window.Close();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    FreeApplication();
    SetOpenFileHook(previousOpenHook);
    ClearCommands();
    InitEventList();
  }
  OutputWindow* Output() { return managers->GetOutputWindow(); }
  ViewDrawPane& Pane(int32_t index) { return ViewPaneSet::Of(document->GetViewState())->GetPane(index); }

  Document* document = nullptr;
  OpenFileHook previousOpenHook = nullptr;
  CommandWindow window;
  ManagerWindows* managers = nullptr;
};

}  // namespace vorlan::testing
