#include "editor/app_main.h"

#include <QCoreApplication>
#include <QEvent>

#include "editor/command_table.h"
#include "editor/commands/object_commands.h"
#include "editor/commands/primitive_commands.h"
#include "editor/commands/solid_commands.h"
#include "editor/commands/texture_commands.h"
#include "editor/draw/triangulator_pane.h"
#include "editor/view/view_pane_set.h"
#include "editor/window/editor_window.h"
#include "editor/program_types.h"
#include "geometry/fonts/text_tool_state.h"
#include "geometry/polygon/command_defaults.h"
#include "managers/catalog_list.h"
#include "managers/environment_sheet.h"
#include "managers/name_dialog.h"
#include "managers/point_dialog.h"
#include "managers/relief_map_dialog.h"
#include "objects/object_defaults.h"
#include "materials/material_preview_thread.h"
#include "materials/resource_cache.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/event_list.h"
#include "platform/os/main_loop.h"
#include "platform/os/open_file_hook.h"
#include "platform/os/path.h"
#include "platform/os/startup.h"
#include "platform/os/thread.h"
#include "render/render_job.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/application.h"
#include "scene/clipboard.h"
#include "scene/document.h"
#include "scene/file_loading.h"
#include "scene/time_unit_names.h"

namespace vorlan {
namespace {

// The command of F1 in the accelerator table.
constexpr int32_t kCommandManual = 40335;
constexpr int32_t kUntitledString = 6028;

// Stands for the editor's main window until that exists: it draws the views,
// its commands go to AppCommand, F1 opens the manual, and closing it quits.
class AppWindow : public EditorWindow {
 public:

  int32_t Command(int32_t id) override {
    if (id == kCommandManual) {
      OpenManual();
      return 1;
    }
    AppCommand(id);
    return 1;
  }
  int32_t CanClose() override {
    StopDrawing();
    AppCommand(kCommandQuit);
    return 1;
  }
};

EditorWindow* shownWindow = nullptr;

int32_t OpenInProgramDir(const char* name) {
  char path[kMaxPath];
  JoinPath(path, GetProgramDir(), name);
  return OpenFileByType(path, OPEN_FROM_PROGRAM_FOLDER);
}

// The template stands in for the start document; untitled, a later Save asks
// for a path.
void OpenTemplates() {
  if (OpenInProgramDir("Template.vlx")) {
    if (Document* active = ActiveDocument()) {
      StrCopyBounded(active->GetName(), GetResString(kUntitledString), kDocumentPathLength);
      active->GetDirectory()[0] = 0;
    }
    RebuildWindowMenu();
  }
  OpenInProgramDir("Template.cat");
}

}  // namespace

int32_t AppCommand(int32_t id) {
  if (id == kCommandQuit) {
    QuitFlag = 1;
    return 1;
  }
  const CommandEntry* entry = FindCommand(id);
  Document* document = ActiveDocument();
  if (!entry || !entry->handler || !document) return 0;
  return entry->handler(document, shownWindow);
}

void AppMain(const char* startFile) {
  // Each library hands its allocators and hooks to the built-in type table,
  // which binds every element type and file format to its id. A second run in
  // the same process finds them bound already.
  RegisterProgramTypes();
  Application* application = CreateApplication();
  if (!application) return;
  application->LoadLogoPicture();
  Clipboard clipboard;
  application->clipboard = &clipboard;
  // The application's opening replaces whatever hook there was, until the end.
  OpenFileHook previousOpenHook = InstallDocumentOperations();
  // The browser's catalog; catalog files load into it.
  CatalogList catalog;
  CatalogBrowser* previousCatalog = SetCatalogBrowser(&catalog);
  SetMaterialPreviewRenderer(&RenderMaterialPreview);
  // Memory running short first drops the textures nobody holds.
  InstallResourceCache();
  LoadTimeUnitNames();
  // The create commands' defaults take their names from the string table.
  FillAllCommandDefaults();
  RegisterObjectCommands();
  RegisterPrimitiveCommands();
  RegisterSolidCommands();
  RegisterTextureCommands();
  InstallNameDialog();
  InstallPointDialog();
  InstallEnvironmentSheet();
  InstallReliefMapDialog();
  // The triangulator's debug drawing reaches the pane on show.
  InstallTriangulatorPane();
  // Each document's view state gets its four panes from the editor.
  ViewPaneSet::InstallHooks();
  InitEventList();
  // The Text command's fonts and text live as long as the application.
  CreateTextToolState();
  // The editor and picture render jobs live for the whole run; renders start them.
  CreateApplicationRenderJobs();
  AppWindow window;
  window.Open();
  application->mainWindow = &window;
  // Documents are closed and replaced only after the views stopped drawing them.
  shownWindow = &window;
  application->stopDrawing = [] { shownWindow->StopDrawing(); };
  CreateNewDocument();
  // A missing or unreadable preferences file keeps the defaults.
  ReadStartupPreferences();
  DistributePreferences();
  UpdateWindowTitle();

  if (startFile && startFile[0]) {
    OpenFileByType(startFile, OPEN_FROM_COMMAND_LINE);
  } else {
    OpenTemplates();
  }

  while (!MainLoopStep()) {
  }

  QuitFlag = 1;
  DestroyApplicationRenderJobs();
  InitEventList();
  window.StopDrawing();
  application->stopDrawing = nullptr;
  shownWindow = nullptr;
  application->mainWindow = nullptr;
  window.Close();
  // No further step runs: the closed window's widget goes now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  FreeResourceCache();
  DestroyTextToolState();
  SetCatalogBrowser(previousCatalog);
  SetOpenFileHook(previousOpenHook);
  FreeApplication();
}

}  // namespace vorlan
