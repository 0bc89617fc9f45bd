#include "editor/app_main.h"

#include <QCoreApplication>
#include <QEvent>

#include "animation/animation_types.h"
#include "filters/scene_formats.h"
#include "geometry/fonts/text_tool_state.h"
#include "geometry/polygon/command_defaults.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "materials/material_preview_thread.h"
#include "materials/resource_cache.h"
#include "managers/name_dialog.h"
#include "materials/standard_material.h"
#include "objects/camera_object.h"
#include "objects/enviroment_object.h"
#include "objects/light_object.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/event_list.h"
#include "platform/os/main_loop.h"
#include "platform/os/open_file_hook.h"
#include "platform/os/path.h"
#include "platform/os/startup.h"
#include "platform/os/thread.h"
#include "render/render_job.h"
#include "scene/data_tag_types.h"
#include "scene/document_file.h"
#include "scene/document_tag_types.h"
#include "scene/file_loading.h"
#include "scene/time_unit_names.h"

namespace vorlan {
namespace {

// The command of F1 in the accelerator table.
constexpr int32_t kCommandManual = 40335;

// Stands for the editor's main window until that exists: its commands go to
// AppCommand, F1 opens the manual, and closing it quits.
class AppWindow : public DialogWindow {
 public:
  AppWindow() : DialogWindow(kMainWindowTemplate) {}

  int32_t Command(int32_t id) override {
    if (id == kCommandManual) {
      OpenManual();
      return 1;
    }
    AppCommand(id);
    return 1;
  }
  int32_t CanClose() override {
    AppCommand(kCommandQuit);
    return 1;
  }
};

void OpenInProgramDir(const char* name) {
  char path[kMaxPath];
  JoinPath(path, GetProgramDir(), name);
  OpenFileByType(path, OPEN_BY_USER);
}

}  // namespace

int32_t AppCommand(int32_t id) {
  if (id != kCommandQuit) return 0;
  QuitFlag = 1;
  return 1;
}

void AppMain(const char* startFile) {
  // Element types are bound to their ids before any document is read. A second
  // run in the same process finds them bound already.
  RegisterDataTagTypes();
  RegisterAnimationTypes();
  RegisterCameraLightTracks();
  RegisterDocumentTagTypes();
  RegisterSplineTypes();
  RegisterPolygonTypes();
  RegisterCameraType();
  RegisterLightType();
  RegisterEnviromentType();
  RegisterStandardMaterialType();
  // The own document format first, then the foreign formats, as the built-in
  // type table will order them.
  RegisterDocumentFileType();
  RegisterFilterFileTypes();
  RegisterSceneFormats();
  SetMaterialPreviewRenderer(&RenderMaterialPreview);
  // Memory running short first drops the textures nobody holds.
  InstallResourceCache();
  LoadTimeUnitNames();
  // The create commands' defaults take their names from the string table.
  FillCommandDefaults();
  InstallNameDialog();
  InitEventList();
  // The Text command's fonts and text live as long as the application.
  CreateTextToolState();
  // The editor and picture render jobs live for the whole run; renders start them.
  CreateApplicationRenderJobs();
  AppWindow window;
  window.Open();

  if (startFile && startFile[0]) {
    OpenFileByType(startFile, OPEN_FROM_COMMAND_LINE);
  } else {
    OpenInProgramDir("Template.vlx");
    OpenInProgramDir("Template.cat");
  }

  while (!MainLoopStep()) {
  }

  QuitFlag = 1;
  DestroyApplicationRenderJobs();
  InitEventList();
  window.Close();
  // No further step runs: the closed window's widget goes now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  FreeResourceCache();
  DestroyTextToolState();
}

}  // namespace vorlan
