#include "editor/app_main.h"

#include <QCoreApplication>
#include <QEvent>
#include <new>

#include "editor/command_table.h"
#include "editor/commands/dxf_commands.h"
#include "editor/commands/object_commands.h"
#include "editor/commands/plugin_commands.h"
#include "editor/commands/text_commands.h"
#include "editor/commands/primitive_commands.h"
#include "editor/commands/settings_commands.h"
#include "editor/commands/generator_commands.h"
#include "editor/commands/solid_commands.h"
#include "editor/commands/texture_commands.h"
#include "editor/commands/wavefront_commands.h"
#include "editor/commands/studio3ds_commands.h"
#include "editor/commands/imagine_commands.h"
#include "editor/commands/lightwave_commands.h"
#include "editor/commands/directx_commands.h"
#include "editor/commands/boolean_commands.h"
#include "editor/commands/curve_commands.h"
#include "editor/commands/modelling_commands.h"
#include "editor/commands/main_window_commands.h"
#include "editor/window/batch_render.h"
#include "editor/window/render_control.h"
#include "editor/window/script_stop_watch.h"
#include "editor/commands/quickdraw3d_commands.h"
#include "editor/commands/illustrator_dem_commands.h"
#include "editor/window/editor_commands.h"
#include "editor/draw/triangulator_pane.h"
#include "editor/view/pick_history.h"
#include "editor/view/view_pane_set.h"
#include "editor/window/view_draw_thread.h"
#include "editor/window/editor_window.h"
#include "editor/window/manager_windows.h"
#include "editor/window/output_window.h"
#include "editor/program_types.h"
#include "geometry/fonts/text_tool_state.h"
#include "geometry/polygon/command_defaults.h"
#include "managers/browser/browser_thread.h"
#include "managers/dialogs/name_dialog.h"
#include "managers/dialogs/point_dialog.h"
#include "managers/dialogs/values_tangents_dialog.h"
#include "managers/dialogs/key_dialog.h"
#include "managers/environment_sheet.h"
#include "managers/light_sheet.h"
#include "managers/lists/object_manager.h"
#include "managers/relief_map_dialog.h"
#include "managers/sheets/material_sheet.h"
#include "objects/object_defaults.h"
#include "objects/particles/emitter_object.h"
#include "materials/material_preview.h"
#include "materials/material_preview_thread.h"
#include "materials/resource_cache.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/icon_palettes.h"
#include "platform/gui/value_dialog.h"
#include "platform/os/mouse_cursor.h"
#include "resources/command_ids.h"
#include "scene/documents/document_list.h"
#include "platform/os/event_list.h"
#include "platform/os/main_loop.h"
#include "platform/os/open_file_hook.h"
#include "platform/os/path.h"
#include "platform/os/startup.h"
#include "platform/os/thread.h"
#include "render/render_job.h"
#include "render/render_stages.h"
#include "render/convert/conversion_stages.h"
#include "render/output/output_stages.h"
#include "render/trace/render_picture.h"
#include "render/shade/illumination.h"
#include "render/shadow/preview_scene.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/documents/application.h"
#include "scene/documents/clipboard.h"
#include "scene/documents/document.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_result.h"
#include "scene/script_plugin.h"
#include "scene/time_unit_names.h"

namespace vorlan {
namespace {

constexpr int32_t kUntitledString = 6028;
constexpr int32_t kIconStripPicture = 237;

EditorWindow* mainWindow = nullptr;
int32_t looping = 0;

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

// Into the Browser's own picture, on its scanner thread: the camera pane's
// pass as the view-draw thread runs it. Nothing of a loaded file is marked as
// edited, so the static pass draws every object.
int32_t DrawBrowserScenePreview(Document* document, Bitmap* picture, int32_t displayMode, Thread* progress) {
  EditorViewState* state = document->GetViewState();
  state->Bind(document, nullptr, picture, const_cast<DisplaySettings*>(GetViewDisplaySettings()), progress,
              displayMode, 0);
  ViewPaneSet* panes = ViewPaneSet::Of(state);
  panes->GetPane(0).UpdateBones();
  panes->DrawStaticPass();
  return 1;
}

// The palettes, the main window and the documents go in the order that keeps
// every pointer between them valid: documents before any window, the main
// window after what refers to the active document.
void TearDown(Application* application, EditorWindow* window, IconPalettes* palettes, ManagerWindows* managers) {
  QuitFlag = 1;
  // The batch works with the main window: it stops before anything goes.
  DestroyBatchRenderThread();
  InstallOutputWindow(nullptr);
  if (window) {
    window->SetTimer(0);
    InitEventList();
    window->StopDrawing();
    window->ClosePalettes();
    if (managers) managers->CloseBeforeMainWindow();
    window->Close();
    if (managers) managers->CloseAfterMainWindow();
    // No further step runs: the closed window's widget goes now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    InitEventList();
    window->StopDrawing();
  }
  application->stopDrawing.Set(nullptr);
  SetScriptCallersStop(nullptr);
  application->redrawViews.Set(nullptr);
  application->startRender.Set(nullptr);
  application->openGLDrawing.Set(nullptr);
  if (application->documents) application->documents->FreeAll();
  application->layoutWindows[LAYOUT_MAIN_WINDOW] = nullptr;
  application->mainWindow = nullptr;
  mainWindow = nullptr;
  delete managers;
  delete window;
  delete palettes;
  DestroyApplicationRenderJobs();
  FreeMaterialPreviewBitmaps();
  FreeResourceCache();
  DestroyTextToolState();
}

}  // namespace

int32_t AppMainIsLooping() { return looping; }

int32_t AppCommand(int32_t id) {
  if (mainWindow) {
    // Quit answers 0 once every document is closed: the window goes.
    if (mainWindow->Command(id)) return 1;
    if (!mainWindow->closing) return 0;
    mainWindow->Close();
    return 1;
  }
  if (id == command_ids::kQuit) {
    QuitFlag = 1;
    return 1;
  }
  const CommandEntry* entry = FindCommand(id);
  Document* document = ActiveDocument();
  if (!entry || !entry->handler || !document) return 0;
  return entry->handler(document, nullptr);
}

void AppMain(const char* startFile) {
  // Each library hands its allocators and hooks to the built-in type table,
  // which binds every element type and file format to its id. A second run in
  // the same process finds them bound already.
  RegisterProgramTypes();
  LoadTimeUnitNames();
  Application* application = CreateApplication();
  if (!application) return;
  application->LoadLogoPicture();
  InitEventList();
  Clipboard clipboard;
  application->clipboard = &clipboard;
  // The application's opening replaces whatever hook there was, until the end.
  OpenFileHook previousOpenHook = InstallDocumentOperations();
  // File requesters start in the active document's folder.
  DocumentFolderHook previousFolderHook = SetDocumentFolderHook([](char* out) {
    Document* document = ActiveDocument();
    StrCopyBounded(out, document ? document->GetDirectory() : "", kSelectPathSize);
  });
  // The Browser's scene thumbnails draw like the views.
  ScenePreviewDrawer previousDrawer = SetScenePreviewDrawer(&DrawBrowserScenePreview);
  SetMaterialPreviewRenderer(&RenderMaterialPreview);
  // Memory running short first drops the textures nobody holds.
  InstallResourceCache();
  // The create commands' defaults take their names from the string table.
  FillAllCommandDefaults();
  GetRenderStages().resetParticlesForRender.Set(&ResetEmitterForRender);
  RegisterObjectCommands();
  RegisterPrimitiveCommands();
  RegisterSolidCommands();
  RegisterCurveCommands();
  RegisterTextureCommands();
  RegisterWavefrontCommands();
  RegisterDxfCommands();
  RegisterStudio3dsCommands();
  RegisterLightwaveCommands();
  RegisterImagineCommands();
  RegisterDirectXCommands();
  RegisterSettingsCommands();
  RegisterGeneratorCommands();
  RegisterBooleanCommands();
  RegisterModellingCommands();
  RegisterIllustratorDemCommands();
  RegisterEditorCommands();
  RegisterPluginCommands();
  RegisterTextCommands();
  RegisterMainWindowCommands();
  RegisterQuickDraw3DCommands();
  InstallNameDialog();
  InstallPointDialog();
  InstallValuesTangentsDialog();
  InstallEnvironmentSheet();
  InstallLightSheet();
  InstallReliefMapDialog();
  InstallMaterialSheet();
  InstallKeyDialog();
  // The triangulator's debug drawing reaches the pane on show.
  InstallTriangulatorPane();
  // Each document's view state gets its four panes from the editor.
  ViewPaneSet::InstallHooks();
  PickHistory::Clear();
  // The Text command's fonts and text live as long as the application.
  CreateTextToolState();
  // The editor and picture render jobs live for the whole run; renders start them.
  CreateApplicationRenderJobs();
  CreateBatchRenderThread();
  InstallEditorRenderStages();
  RegisterConversionStages();
  RegisterOutputStages();
  RegisterPictureStage();
  InstallIlluminationServices();
  InstallPreviewServices();

  auto* palettes = new (std::nothrow) IconPalettes();
  auto* window = palettes ? new (std::nothrow) EditorWindow() : nullptr;
  auto* managers = window ? new (std::nothrow) ManagerWindows(window) : nullptr;
  bool started = managers != nullptr;
  if (started) {
    palettes->LoadIconStrip(kIconStripPicture);
    window->SetIconPalettes(palettes);
    window->SetManagerWindows(managers);
    InstallOutputWindow(managers->GetOutputWindow());
    for (int32_t n = 0; n < kPaletteCount && started; ++n) {
      PaletteWindow* palette = palettes->TakePaletteWindow();
      window->SetPalette(n, palette);
      started = palette != nullptr;
    }
  }
  if (started) {
    // The main window's defaults stand until the preferences name others.
    application->layouts.editor = window->Layout();
    application->layoutWindows[LAYOUT_MAIN_WINDOW] = window;
    started = window->Open() != nullptr;
  }
  if (started) {
    application->mainWindow = window;
    mainWindow = window;
    // From here on Escape or a quit stops a script that runs too long.
    InstallScriptStopWatch();
    // Documents are closed and replaced only after the views stopped drawing them.
    application->stopDrawing.Set([] { mainWindow->StopDrawing(); });
    SetScriptCallersStop(&StopPluginCallers);
    application->redrawViews.Set([](int32_t background, int32_t b, int32_t c) {
      mainWindow->RedrawViews(background, b, c);
    });
    application->startRender.Set([](const RenderSettings* settings, int32_t background) {
      return RenderScriptPicture(mainWindow, settings, background);
    });
    application->openGLDrawing.Set([](int32_t on, int32_t refresh) {
      if (on >= 0) mainWindow->SetOpenGL(on, refresh);
      return mainWindow->IsOpenGL();
    });
    CreateNewDocument();
    // A missing or unreadable preferences file keeps the defaults.
    const bool firstStart = ReadStartupPreferences() != FILE_RESULT_OK;
    DistributePreferences();
    UpdateWindowTitle();
    window->RedrawViews(1, 1, 0);
    window->Show(true);
    if (firstStart) window->SettleFirstPlaces();
    // Only a lack of memory stops the plug-in folder's walk, and the start.
    started = ReloadPlugins() != 0;
  }
  if (started) {
    if (startFile && startFile[0]) {
      OpenFileByType(startFile, OPEN_FROM_COMMAND_LINE);
    } else {
      OpenTemplates();
    }
    window->ToFront();
    SetMouseCursor(MOUSE_ARROW);
    window->UpdateMenus();

    looping = 1;
    while (!MainLoopStep()) {
    }
    looping = 0;
  }

  RemoveScriptStopWatch();
  TearDown(application, window, palettes, managers);
  SetScenePreviewDrawer(previousDrawer);
  SetDocumentFolderHook(previousFolderHook);
  SetOpenFileHook(previousOpenHook);
  FreeApplication();
}

}  // namespace vorlan
