// The main menu's check marks and enabled states, group by group.
#include <iterator>

#include "editor/app_main.h"
#include "editor/command_table.h"
#include "editor/window/editor_window.h"
#include "editor/window/manager_windows.h"
#include "platform/gui/icon_palettes.h"
#include "platform/gui/menu_resource.h"
#include "platform/os/editor_switches.h"
#include "scene/documents/application.h"
#include "scene/documents/clipboard.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

constexpr int32_t kTextureCommands[] = {40094, 40261, 40262, 40092, 40093, 40095, 40096, 40097, 40459};
constexpr int32_t kObjectCommands[] = {40460, 40407, 40160, 40180, 40058, 40057, 40059, 40338, 40060,
                                       40056, 40114, 40116, 40115, 40119, 40069, 40086, 40282, 40076,
                                       40077, 40081, 40074, 40075, 40078, 40079, 40080, 40082,
                                       // the animation group
                                       40513, 40536, 40456, 40579};
constexpr int32_t kSceneCommands[] = {40029, 40030, 40157, 40543, 40552, 40280};
constexpr int32_t kLayoutChecks[] = {40007, 40134, 40083, 40151, 40153};
constexpr int32_t kToolChecks[] = {40012, 40013, 40014, 40238, 40239, 40102, 40103,
                                   40242, 40243, 40101, 40266, 40027, 40556};
constexpr int32_t kActionChecks[] = {40161, 40025, 40026, 40488, 40159};
constexpr int32_t kDisplayChecks[] = {40194, 40196, 40197, 40423, 40489, 40198};

AxisLocks* CurrentLocks(Document* document) {
  const int32_t action = document->GetEditAction();
  return action >= 0 && action < kEditActionCount ? document->GetAxisLocks(action) : nullptr;
}

}  // namespace

void EditorWindow::EnableCommand(int32_t id, bool enable) {
  const bool built = IsCommandBuilt(id) || (managers_ && managers_->IsShownBy(id));
  EnableMenuItem(id, enable && built);
}

void EditorWindow::CheckCommands(const int32_t* ids, int32_t count, int32_t checked) {
  for (int32_t i = 0; i < count; ++i) CheckMenuItem(ids[i], i == checked);
}

void EditorWindow::UpdateMenus() {
  if (!IsOpen()) return;
  // What no group below decides follows only whether a command stands behind it.
  if (const MenuData* menu = FindMenu(kMainWindowTemplate)) {
    for (int32_t i = 0; i < menu->count; ++i) {
      if (menu->items[i].kind == MENU_ITEM) EnableCommand(menu->items[i].id, true);
    }
  }
  UpdateEditMenu();
  UpdateViewMenu();
  UpdateAxisMenu();
  UpdateSystemMenu();
  UpdateToolMenu();
  UpdateActionMenu();
  UpdateDisplayMenu();
  UpdateCameraMenu();
}

void EditorWindow::UpdateEditMenu() {
  UpdateWindowTitle();
  CheckMenuItem(kCommandOpenGL, GetEditorSwitch(SWITCH_OPENGL) != 0);
  Document* document = GetActiveDocument();
  Application* application = GetApplication();
  UndoBuffer* undo = document ? document->GetUndoBuffer() : nullptr;
  const bool active = document && document->GetActiveObject();
  EnableCommand(40019, undo && undo->CanUndo());
  EnableCommand(40555, undo && undo->CanRedo());
  for (int32_t id : {40020, 40021, 40023}) EnableCommand(id, active);
  EnableCommand(40022, application && application->clipboard && application->clipboard->GetKind() != 0);
  const bool texture = active && document->GetActiveTextureTagData();
  for (int32_t id : kTextureCommands) EnableCommand(id, texture);
  for (int32_t id : kObjectCommands) EnableCommand(id, active);
  const bool objects = document && document->GetFirstObject();
  for (int32_t id : kSceneCommands) EnableCommand(id, objects);
}

void EditorWindow::UpdateViewMenu() {
  Document* document = GetActiveDocument();
  CheckCommands(kLayoutChecks, int32_t(std::size(kLayoutChecks)),
                document ? document->GetViewState()->paneLayout : -1);
}

void EditorWindow::UpdateAxisMenu() {
  Document* document = GetActiveDocument();
  AxisLocks* locks = document ? CurrentLocks(document) : nullptr;
  CheckMenuItem(40162, locks && locks->x);
  CheckMenuItem(40163, locks && locks->y);
  CheckMenuItem(40164, locks && locks->z);
}

void EditorWindow::UpdateSystemMenu() {
  Document* document = GetActiveDocument();
  AxisLocks* locks = document ? CurrentLocks(document) : nullptr;
  CheckMenuItem(40165, locks && locks->world);
  CheckMenuItem(40166, locks && !locks->world);
}

void EditorWindow::UpdateToolMenu() {
  UpdateAxisMenu();
  UpdateSystemMenu();
  Document* document = GetActiveDocument();
  CheckCommands(kToolChecks, int32_t(std::size(kToolChecks)), document ? document->GetToolMode() : -1);
}

void EditorWindow::UpdateActionMenu() {
  UpdateAxisMenu();
  UpdateSystemMenu();
  Document* document = GetActiveDocument();
  CheckCommands(kActionChecks, int32_t(std::size(kActionChecks)), document ? document->GetEditAction() : -1);
}

void EditorWindow::UpdateDisplayMenu() {
  Document* document = GetActiveDocument();
  CheckCommands(kDisplayChecks, int32_t(std::size(kDisplayChecks)),
                document ? document->GetDisplayInfo()->display : -1);
}

void EditorWindow::UpdateCameraMenu() {
  Document* document = GetActiveDocument();
  const bool editorCamera = document && document->GetActiveCamera() == document->GetDefaultCamera();
  CheckMenuItem(40302, document && !editorCamera);
  CheckMenuItem(40303, editorCamera);
}

}  // namespace vorlan
