// The main menu's check marks and enabled states, group by group.
#include <iterator>

#include "editor/app_main.h"
#include "editor/command_table.h"
#include "editor/window/editor_window.h"
#include "editor/window/manager_windows.h"
#include "platform/gui/icon_palettes.h"
#include "platform/gui/menu_resource.h"
#include "platform/os/editor_switches.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/clipboard.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

// These need an active object that also has active texture tag data; see UpdateEditMenu.
constexpr int32_t kTextureCommands[] = {command_ids::kAdaptToObject, command_ids::kAdaptToImage, command_ids::kAdaptToRegion, command_ids::kAlignToObjectAxis, command_ids::kWorldAxis, command_ids::kAdaptToView, command_ids::kMirrorHorizontally, command_ids::kMirrorVertically, command_ids::kGenerateUvCoordinates};
// An active object is enough for these; what kind of object it is plays no part.
constexpr int32_t kObjectCommands[] = {command_ids::kConvertToPolygons, command_ids::kRecord, command_ids::kFitActiveObject, command_ids::kRenderPictureActiveObject, command_ids::kLoftObject, command_ids::kPathObject, command_ids::kSkinObject, command_ids::kPipeObject, command_ids::kLatheObject,
                                       command_ids::kExtrudeObject, command_ids::kOptimise, command_ids::kTriangulate, command_ids::kConnect, command_ids::kAlignNormals, command_ids::kArrange, command_ids::kToolsAlignToObject, command_ids::kAlignToPoint, command_ids::kMirror,
                                       command_ids::kTransfer, command_ids::kCentre, command_ids::kDuplicate, command_ids::kCrumple, command_ids::kSubdivide, command_ids::kDeform, command_ids::kWrap, command_ids::kRandomise,
                                       // the animation group
                                       command_ids::kPositionTrackToSpline, command_ids::kSplineToPositionTrack, command_ids::kAnimationObject, command_ids::kResetSystem};
// These need only one object in the document, active or not.
constexpr int32_t kSceneCommands[] = {command_ids::kSelectAll, command_ids::kDeselectAll, command_ids::kFitSceneNoCameraLights, command_ids::kFitScene, command_ids::kSelectArea, command_ids::kToolsBoolean};
// The position in this list is the paneLayout value that checks the entry: 0 checks kFrontView, 4
// checks kFourWayView. Reordering or inserting entries moves the check marks.
constexpr int32_t kLayoutChecks[] = {command_ids::kFrontView, command_ids::kSideView, command_ids::kTopView, command_ids::kPerspectiveView, command_ids::kFourWayView};
// Indexed by GetToolMode, from 0 for kCameraMode to 12 for kModel, so the order must follow the
// tool mode values.
constexpr int32_t kToolChecks[] = {command_ids::kCameraMode, command_ids::kObjectMode, command_ids::kObjectAxisMode, command_ids::kTextureMode, command_ids::kTextureAxisMode, command_ids::kPointsMode, command_ids::kEdgesMode,
                                   command_ids::kTriangles, command_ids::kQuadrangles, command_ids::kMagnet, command_ids::kAnimation, command_ids::kInverseKinematicsMode, command_ids::kModel};
// Indexed by GetEditAction, the same number that picks the axis locks in CurrentLocks.
constexpr int32_t kActionChecks[] = {command_ids::kMove, command_ids::kScale, command_ids::kRotate, command_ids::kSelection, command_ids::kMagnify};
// Indexed by the display value of the document's display info.
constexpr int32_t kDisplayChecks[] = {command_ids::kGouraudShading, command_ids::kFlatShading, command_ids::kWireframe, command_ids::kBoundingBox, command_ids::kSkeleton, command_ids::kAsPreset};

// The locks are kept per edit action. An action outside 0 to kEditActionCount - 1 has none, and
// the null result makes the callers clear their check marks.
AxisLocks* CurrentLocks(Document* document) {
  const int32_t action = document->GetEditAction();
  return action >= 0 && action < kEditActionCount ? document->GetAxisLocks(action) : nullptr;
}

}  // namespace

// A request to enable is granted only if the command is built or a manager window is shown by it;
// a request to disable always goes through. managers_ may be null, and then only built commands
// count.
void EditorWindow::EnableCommand(int32_t id, bool enable) {
  const bool built = IsCommandBuilt(id) || (managers_ && managers_->IsShownBy(id));
  EnableMenuItem(id, enable && built);
}

// The argument checked is a position in ids, not a command id. At most one entry gets the mark,
// and a position outside the list, such as the -1 passed without a document, clears them all.
void EditorWindow::CheckCommands(const int32_t* ids, int32_t count, int32_t checked) {
  for (int32_t i = 0; i < count; ++i) CheckMenuItem(ids[i], i == checked);
}

void EditorWindow::UpdateMenus() {
  if (!IsOpen()) return;
  // What no group below decides follows only whether a command stands behind it.
  if (const MenuData* menu = FindMenu(kMainWindowTemplate)) {
    // This pass has to come before the groups: it enables every built command, and the groups then
    // disable what the current state rules out. Run after them, it would enable Undo again even
    // with nothing to undo.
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

// Every condition here starts from pointers that may be null, so without a document the object,
// texture, scene and undo commands are all disabled rather than left as they were.
void EditorWindow::UpdateEditMenu() {
  UpdateWindowTitle();
  CheckMenuItem(kCommandOpenGL, GetEditorSwitch(SWITCH_OPENGL) != 0);
  Document* document = GetActiveDocument();
  Application* application = GetApplication();
  UndoBuffer* undo = document ? document->GetUndoBuffer() : nullptr;
  const bool active = document && document->GetActiveObject();
  EnableCommand(command_ids::kUndo, undo && undo->CanUndo());
  EnableCommand(command_ids::kRedo, undo && undo->CanRedo());
  for (int32_t id : {command_ids::kCut, command_ids::kCopy, command_ids::kDelete}) EnableCommand(id, active);
  // Paste depends on the application's clipboard alone, so it can be enabled without a document or
  // an active object.
  EnableCommand(command_ids::kPaste, application && application->clipboard && application->clipboard->GetKind() != 0);
  // The test of active comes first because it also proves that document is not null.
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

// Shows the locks of the current edit action. Without a document, or with an action that has no
// locks, all three marks are cleared.
void EditorWindow::UpdateAxisMenu() {
  Document* document = GetActiveDocument();
  AxisLocks* locks = document ? CurrentLocks(document) : nullptr;
  CheckMenuItem(command_ids::kXAxisHeading, locks && locks->x);
  CheckMenuItem(command_ids::kYAxisPitch, locks && locks->y);
  CheckMenuItem(command_ids::kZAxisBank, locks && locks->z);
}

// With locks at hand exactly one of the two systems is checked, chosen by locks->world; without
// them neither is, which is why the second line tests locks again.
void EditorWindow::UpdateSystemMenu() {
  Document* document = GetActiveDocument();
  AxisLocks* locks = document ? CurrentLocks(document) : nullptr;
  CheckMenuItem(command_ids::kWorldSystem, locks && locks->world);
  CheckMenuItem(command_ids::kObjectSystem, locks && !locks->world);
}

void EditorWindow::UpdateToolMenu() {
  UpdateAxisMenu();
  UpdateSystemMenu();
  Document* document = GetActiveDocument();
  CheckCommands(kToolChecks, int32_t(std::size(kToolChecks)), document ? document->GetToolMode() : -1);
}

// The locks belong to the edit action, so another action can bring other axis and system marks;
// they are refreshed together with the action's own mark.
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
  // The editor camera counts as current when the active camera is the document's default one. With
  // a document exactly one of the two entries is checked, without one neither.
  const bool editorCamera = document && document->GetActiveCamera() == document->GetDefaultCamera();
  CheckMenuItem(command_ids::kCameraObject, document && !editorCamera);
  CheckMenuItem(command_ids::kCameraEditor, editorCamera);
}

}  // namespace vorlan
