/*
 * Supplies the handlers of the main window's commands and enters them in the command table.
 * RegisterEditorCommands pairs ids with handlers through Add and then lets AdjustRegisteredEntries
 * rewrite the levels and events of entries that were registered elsewhere. An entry can name an
 * event and an undo kind; handlers whose entry leaves these at 0 post and record for themselves
 * where they need to. DeleteSelection, GroupAllObjects and PlaceNewObject do the larger edits on
 * the active object or the whole scene. Deletions are recorded in the document's undo buffer
 * before anything goes.
 */
#include "editor/window/editor_commands.h"

#include <cstdio>
#include <iterator>
#include <vector>

#include "editor/app_main.h"
#include "editor/command_table.h"
#include "editor/view/pick_view_pane.h"
#include "editor/view/view_pane_set.h"
#include "editor/window/editor_window.h"
#include "editor/window/manager_windows.h"
#include "editor/window/project_save.h"
#include "filters/scene_formats.h"
#include "geometry/mesh/mesh_utilities.h"
#include "managers/dialogs/key_dialog.h"
#include "managers/lists/object_tree_edits.h"
#include "objects/view_projection.h"
#include "resources/command_ids.h"
#include "vrml/vrml_options_dialogs.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/value_dialog.h"
#include "platform/math/matrix.h"
#include "platform/math/snap_to_step.h"
#include "platform/os/event_list.h"
#include "platform/os/file_system.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/open_file_hook.h"
#include "platform/os/path.h"
#include "platform/os/prompt.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "platform/os/type_registry.h"
#include "scene/documents/application.h"
#include "scene/documents/clipboard.h"
#include "scene/documents/document.h"
#include "scene/documents/document_list.h"
#include "scene/documents/editor_view_state.h"
#include "scene/files/file_context.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type.h"
#include "scene/files/own_files.h"
#include "scene/scene_object.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"
#include "scene/tags/tag.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

constexpr int32_t kNoOldVersionString = 6426;
constexpr int32_t kRevertQuestionString = 6425;
constexpr int32_t kSaveBeforeCloseString = 6184;
constexpr int32_t kCannotWriteFormatString = 9;
// Distance of a new object in front of the perspective camera.
constexpr float kPlaceDistance = 900.0f;
// The latest time Go To Time accepts, in seconds.
constexpr double kLatestTime = 10000000.0;

// Null when no window or a window of another kind asks. CmdViewLayout and CmdDisplayMode then
// answer 0, while the commands that change the document skip only their menu update.
EditorWindow* AsEditor(DialogWindow* window) { return dynamic_cast<EditorWindow*>(window); }

// Undo brings the active object back; without one there is nothing to record.
// 0 only when the step was refused.
int32_t RecordActiveChange(Document* document) {
  SceneObject* active = document->GetActiveObject();
  return !active || document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_ACTIVE, active);
}

// --- File commands ---

int32_t CmdNew(Document*, DialogWindow*) { return CreateNewDocument(); }

int32_t CmdOpen(Document*, DialogWindow* window) {
  char path[kSelectPathSize] = "";
  if (!SelectFileOrDirectory(window, path, 1, nullptr)) return 0;
  return OpenFileByType(path, OPEN_BY_USER);
}

int32_t CmdImport(Document* document, DialogWindow* window) {
  char path[kSelectPathSize] = "";
  if (!SelectAnyFile(window, path, 1, nullptr)) return 0;
  SetMouseCursor(MOUSE_BUSY);
  // Brings the file into the open document instead of opening one of its own, so only a merge that
  // worked marks the document as changed.
  const int32_t merged = MergeFile(document, window, path, 1, 1);
  if (merged) {
    document->SetChanged();
    PostEvent(DOCUMENT_CHANGED, 0, 0);
  }
  SetMouseCursor(MOUSE_ARROW);
  return merged;
}

// The last argument tells the two save commands apart: 0 for Save, 1 for Save As.
int32_t CmdSave(Document* document, DialogWindow* window) { return SaveDocumentAsking(document, window, 0); }

int32_t CmdSaveAs(Document* document, DialogWindow* window) { return SaveDocumentAsking(document, window, 1); }

// Only the scene-file hooks open the old version: a script saved under the
// document's name is never run by Revert.
int32_t CmdRevert(Document* document, DialogWindow* window) {
  char path[kMaxPath];
  JoinPath(path, document->GetDirectory(), document->GetName());
  // An unnamed document would leave just the directory in path, so the name is tested before the
  // file is looked for.
  if (!document->GetName()[0] || !FileExists(path)) {
    ShowMessage(window, kNoOldVersionString);
    return 0;
  }
  // Without a window nobody can confirm the loss of the changes, so nothing is reverted. Any
  // answer but Yes keeps the document as well.
  if (!window ||
      window->MessageBoxText(GetResString(kRevertQuestionString), PROMPT_YESNOCANCEL | PROMPT_ICONQUESTION) != ANSWER_YES) {
    return 0;
  }
  // The document leaves the list but stays alive until the saved version has loaded. Its neighbour
  // is remembered, so that a failed load can put it back in its place and activate it again.
  ListNode* before = document->GetPrev();
  ListNode::Remove(document);
  if (OpenSceneFile(path)) {
    document->Delete(1);
    RebuildWindowMenu();
    return 1;
  }
  document->InsertAfter(before);
  ActivateDocument(document);
  return 0;
}

int32_t CmdClose(Document* document, DialogWindow* window) {
  // Without a window to ask in, a changed document is never closed unasked.
  if (document->IsChanged() && !window) return 0;
  if (document->IsChanged()) {
    char text[1024];
    // The resource text is a format that takes the document's name; a result longer than the
    // buffer is cut.
    std::snprintf(text, sizeof text, GetResString(kSaveBeforeCloseString), document->GetName());
    const int32_t answer = window->MessageBoxText(text, PROMPT_YESNOCANCEL | PROMPT_ICONQUESTION);
    // Cancel, like any answer other than Yes or No, leaves the document open.
    if (answer != ANSWER_YES && answer != ANSWER_NO) return 0;
    // A failed save has shown why; the document stays open and changed.
    if (answer == ANSWER_YES && !SaveDocumentAsking(document, window, 0)) return 0;
  }
  // The render thread ends before the document goes, so that it does not draw from something being
  // taken down. This waits until all questions are answered, so a cancel leaves a running draw
  // alone.
  StopEditorRenderThread(1);
  SetMouseCursor(MOUSE_BUSY);
  const int32_t closed = CloseDocument(document);
  SetMouseCursor(MOUSE_ARROW);
  return closed;
}

// The export command ids, the hooks of their formats and the suffix the
// requester gives a chosen name (none: the name is written as chosen).
struct ExportCommand {
  int32_t id;
  int32_t hook;
  const char* suffix;
};
// The order matters: RegisterEditorCommands pairs these rows by index with its array of handlers,
// so a row added or moved here needs the same change there.
constexpr ExportCommand kExports[] = {
    {command_ids::kSaveAsDirectX, HOOK_DIRECTX, nullptr},         {command_ids::kSaveAsDxf, HOOK_DXF, nullptr},
    {command_ids::kSaveAsQuickDraw3d, HOOK_QUICKDRAW_3D, nullptr}, {command_ids::kSaveAsVrml1, HOOK_VRML1, nullptr},
    {command_ids::kSaveAsVrml2, HOOK_VRML2, nullptr},             {command_ids::kSaveAsStudio3ds, HOOK_3D_STUDIO, "3ds"},
};

const ExportCommand* FindExport(int32_t id) {
  for (const ExportCommand& e : kExports) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

// Null for an unlisted command or for a hook that is not registered. A hook that is found may
// still be unable to write, so the callers test Save as well.
FileTypeHook* ExportHook(const ExportCommand* command) {
  TypeEntry* entry = nullptr;
  if (!command || !TypeRegistry::Find(command->hook, &entry, TYPE_FILEHOOK) || !entry) return nullptr;
  return static_cast<FileTypeHook*>(entry->pointer);
}

template <int32_t Id>
int32_t CmdExport(Document* document, DialogWindow* window) {
  // A handler is not told which command called it, so the id is built into each instance of the
  // template.
  const ExportCommand* command = FindExport(Id);
  FileTypeHook* hook = ExportHook(command);
  // A null command gives a null hook, so past this test command can be used without another check.
  if (!hook || !hook->Save) {
    ShowMessage(window, kCannotWriteFormatString);
    return 0;
  }
  // The suffix is given here, where the overwrite question is asked about the
  // name that will be written.
  char path[kSelectPathSize] = "";
  // The 0 asks for a name to write to; CmdImport passes 1 to choose a file to read.
  if (!SelectAnyFile(window, path, 0, command->suffix)) return 0;
  return SaveThroughHook(path, hook, window, document, 1);
}

// A null path writes to the usual place, any other path to the file chosen. The layouts are stored
// first, so that what is written holds their current state. An error is shown to the user here,
// and the callers just pass the 0 on.
int32_t WritePreferencesReporting(DialogWindow* window, const char* path) {
  StoreAllLayouts();
  FileResult result;
  if (path) {
    FileContext context;
    // A path longer than the context's field is cut, not written past its end.
    StrCopyBounded(context.path, path, kFileContextPathLength);
    result = PreferencesWriter(&context);
  } else {
    result = WritePreferences();
  }
  if (result == FILE_RESULT_OK) return 1;
  LoadErrorMessage(window, result, 1);
  return 0;
}

int32_t CmdSavePreferences(Document*, DialogWindow* window) { return WritePreferencesReporting(window, nullptr); }

int32_t CmdSavePreferencesAs(Document*, DialogWindow* window) {
  char path[kSelectPathSize] = "";
  if (!SelectPrefsFile(window, path, 0, ".prf")) return 0;
  return WritePreferencesReporting(window, path);
}

// --- Edit commands ---

int32_t CmdUndo(Document* document, DialogWindow*) { return document->GetUndoBuffer()->Undo(); }
int32_t CmdRedo(Document* document, DialogWindow*) { return document->GetUndoBuffer()->Redo(); }

// Null as long as there is no application object; the clipboard commands then do nothing and
// answer 0.
Clipboard* GetClipboard() {
  Application* application = GetApplication();
  return application ? application->clipboard : nullptr;
}

int32_t CmdCopy(Document* document, DialogWindow*) {
  Clipboard* clipboard = GetClipboard();
  if (!clipboard) return 0;
  // The active object is not tested here: Copy is registered with needsObject 1.
  clipboard->CopyObject(document->GetActiveObject());
  return 1;
}

// Copies first, then records, then removes. If the undo step is refused, the scene stays as it was
// and only the clipboard has changed.
int32_t CmdCut(Document* document, DialogWindow*) {
  Clipboard* clipboard = GetClipboard();
  SceneObject* object = document->GetActiveObject();
  if (!clipboard || !object) return 0;
  clipboard->CopyObject(object);
  if (!document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_KILL, object)) return 0;
  // The document lets go of the active object before it is deleted, so that it is not left
  // pointing at one that is gone.
  document->ClearActive(1, 1, 0, nullptr);
  object->Delete(1);
  document->SetChanged();
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t CmdPaste(Document* document, DialogWindow*) {
  Clipboard* clipboard = GetClipboard();
  if (!clipboard) return 0;
  switch (clipboard->GetKind()) {
    case CLIPBOARD_OBJECT: {
      SceneObject* object = clipboard->PasteObject(document);
      if (!object) return 0;
      document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_NEW, object);
      // A pasted object becomes the active one; a pasted material leaves the active object alone.
      document->SetActiveObject(object);
      break;
    }
    case CLIPBOARD_MATERIAL: {
      Material* material = clipboard->PasteMaterial(document);
      if (!material) return 0;
      document->GetUndoBuffer()->AddUndo(UNDO_MATERIAL_NEW, material);
      break;
    }
    default:
      return 0;
  }
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t CmdDelete(Document* document, DialogWindow*) {
  return DeleteSelection(document, document->GetToolMode());
}

// In the element modes everything within the active object is selected. In the other modes Select
// All works on the scene by grouping its top-level objects, so there it changes the hierarchy and
// posts DOCUMENT_CHANGED.
int32_t CmdSelectAll(Document* document, DialogWindow* window) {
  const int32_t mode = document->GetToolMode();
  if (IsElementMode(mode)) {
    if (!RequireActiveObject(window)) return 0;
    document->GetActiveObject()->SelectAll(mode);
    PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
    return 1;
  }
  if (!GroupAllObjects(document)) return 0;
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

// Outside the element modes this only lets go of the active object; a group made by Select All
// stays in the scene.
int32_t CmdDeselectAll(Document* document, DialogWindow* window) {
  const int32_t mode = document->GetToolMode();
  if (IsElementMode(mode)) {
    if (!RequireActiveObject(window)) return 0;
    document->GetActiveObject()->DeselectAll(mode);
    PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
    return 1;
  }
  if (!RecordActiveChange(document)) return 0;
  document->ClearActive(1, 0, 0, nullptr);
  PostEvent(NEW_ACTIVE_OBJECT, 0, 0);
  return 1;
}

// --- View commands ---

template <int32_t Layout>
int32_t CmdViewLayout(Document*, DialogWindow* window) {
  EditorWindow* editor = AsEditor(window);
  if (!editor) return 0;
  editor->SetViewLayout(Layout);
  editor->UpdateViewMenu();
  return 1;
}

template <int32_t Mode>
int32_t CmdDisplayMode(Document*, DialogWindow* window) {
  EditorWindow* editor = AsEditor(window);
  if (!editor) return 0;
  editor->SetDisplayMode(Mode);
  return 1;
}

// What: 0 active object, 1 scene without cameras and lights, 2 scene, -1 reset.
// In four panes the fitting asks for the pane and works on it alone.
template <int32_t What>
int32_t CmdFitView(Document* document, DialogWindow* window) {
  SetMouseCursor(MOUSE_BUSY);
  // Recorded before the view changes, because undo needs the old view.
  if (!document->GetUndoBuffer()->AddUndo(kUndoView, document)) return 0;
  EditorViewState* state = document->GetViewState();
  if (What < 0) {
    ViewPaneSet::Of(state)->ResetView();
  } else if (state->paneLayout == ViewPaneSet::kFourPanes) {
    // Without a window no pane can be chosen, which counts as a cancel.
    const int32_t pane = window ? PickViewPane(window, document) : -1;
    if (pane < 0) {
      // The step was recorded before the question, so a cancel takes it back; otherwise the next
      // undo would restore a view that had not changed.
      document->GetUndoBuffer()->DiscardLast();
      SetMouseCursor(MOUSE_ARROW);
      return 1;
    }
    // FitView goes by paneLayout, so the chosen pane is put there for the length of the call. With
    // pane 2 the layout goes from kFourPanes to 2 and back.
    state->paneLayout = pane;
    state->FitView(What, 0);
    state->paneLayout = ViewPaneSet::kFourPanes;
  } else {
    state->FitView(What, 0);
  }
  state->UpdateViews();
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

template <int32_t UseObject>
int32_t CmdCameraChoice(Document* document, DialogWindow* window) {
  // UseObject 0 gives a null camera, which means a return to the editor's own camera.
  SceneObject* camera = UseObject ? document->GetActiveObject() : nullptr;
  SceneObject* before = document->GetActiveCamera();
  // The camera in use is a flag of the objects: both are recorded.
  UndoBuffer* undo = document->GetUndoBuffer();
  for (SceneObject* changed : {before, camera}) {
    // Going from camera A to B records A and B, and going back to the editor camera records only
    // A. Choosing the camera already in use records nothing.
    if (changed && before != camera && !undo->AddUndo(UNDO_OBJECT_DATA, changed)) return 0;
  }
  document->SetActiveCamera(camera);
  document->GetViewState()->UpdateViews();
  if (EditorWindow* editor = AsEditor(window)) editor->UpdateCameraMenu();
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t CmdRedraw(Document*, DialogWindow*) {
  // What the animation moves back from a hand move is a step of its own.
  PostEvent(REDRAW_ALL, 2, 0);
  return 1;
}

// --- Tools ---

int32_t CmdGoToTime(Document* document, DialogWindow* window) {
  Time time = document->GetTime();
  Time lower, upper;
  // The dialog gets the range from 0 to kLatestTime as its limits.
  lower.SetSeconds(0.0);
  upper.SetSeconds(kLatestTime);
  if (!RunKeyDialog(document, window, &time, lower, upper)) return 0;
  // Brings the time onto a whole frame: at 25 frames per second it becomes a multiple of 0.04
  // seconds.
  time.Quantize(double(document->GetFps()));
  // The same time animates again as Redraw does, through the undo buffer (a
  // step of its own); animating here first would move objects unrecorded.
  if (!Time::Equal(time, document->GetTime())) document->SetTime(time, 1, 0, 0, 0);
  document->SetChanged();
  PostEvent(DOCUMENT_CHANGED, 2, 0);
  return 1;
}

int32_t CmdAlignNormals(Document* document, DialogWindow*) {
  SetMouseCursor(MOUSE_BUSY);
  // Neither records nor posts: its table entry asks for an active object and names the undo kind
  // and the event.
  const int32_t done = AlignPolygonNormals(document->GetActiveObject(), 1);
  SetMouseCursor(MOUSE_ARROW);
  return done;
}

int32_t CmdConnect(Document* document, DialogWindow*) { return ConnectObjects(document); }

template <int32_t Action>
int32_t CmdEditAction(Document* document, DialogWindow* window) {
  document->SetEditAction(Action);
  if (EditorWindow* editor = AsEditor(window)) editor->UpdateActionMenu();
  return 1;
}

template <int32_t Axis>
int32_t CmdToggleAxis(Document* document, DialogWindow* window) {
  // The locks are looked up by the current edit action, so the toggle applies to the action chosen
  // last, such as Move or Rotate.
  AxisLocks* locks = document->GetAxisLocks(document->GetEditAction());
  int32_t* flag = Axis == 0 ? &locks->x : Axis == 1 ? &locks->y : &locks->z;
  *flag = !*flag;
  if (EditorWindow* editor = AsEditor(window)) editor->UpdateAxisMenu();
  return 1;
}

template <int32_t World>
int32_t CmdCoordinateSystem(Document* document, DialogWindow* window) {
  // The choice of system is kept beside the axis locks and is looked up by the current edit action
  // too.
  document->GetAxisLocks(document->GetEditAction())->world = World;
  if (EditorWindow* editor = AsEditor(window)) editor->UpdateSystemMenu();
  return 1;
}

template <int32_t Mode>
int32_t CmdToolMode(Document* document, DialogWindow* window) {
  document->SetToolMode(Mode);
  if (EditorWindow* editor = AsEditor(window)) editor->UpdateToolMenu();
  // The camera, texture and animation modes show time-dependent handles.
  const bool animated = Mode == 0 || Mode == 3 || Mode == 4 || Mode == 10;
  // Texture mode (3) posts 2, the value Redraw uses, while Points mode (5) posts 0.
  PostEvent(ACTIVE_OBJECT_CHANGED, animated ? 2 : 0, 0);
  return 1;
}

// Keys of the channels the Time Manager's check boxes select.
int32_t CmdRecord(Document* document, DialogWindow* window) {
  // The channels are chosen in the Time Manager, so without the main window and its managers there
  // is nothing to record from.
  auto* editor = dynamic_cast<EditorWindow*>(window);
  ManagerWindows* managers = editor ? editor->GetManagerWindows() : nullptr;
  // A 0 from RecordKeys ends the command before any event is posted.
  if (!managers || !managers->GetTimeManager()->RecordKeys()) return 0;
  PostAnimationOfStep(document, ACTIVE_OBJECT_CHANGED);
  return 1;
}

// The defaults suit a handler that needs no active object and does its own recording and posting.
// The parameters are not in the order of the entry's fields: event comes before needsObject and
// undoKind here. The final 0 means that the new object is not placed afterwards.
void Add(int32_t id, int32_t level, CommandHandler handler, int32_t event = 0, int32_t needsObject = 0,
         int32_t undoKind = 0) {
  AddCommand({id, level, needsObject, undoKind, handler, event, 0});
}

// Entries other libraries made: the levels, undo kinds and events of the
// dispatch, keeping their handlers.
void AdjustRegisteredEntries() {
  // Create commands: the views refresh, then the new object moves into view.
  const int32_t creates[] = {command_ids::kEmptyObject, command_ids::kTriangle, command_ids::kRectangle, command_ids::kPlane, command_ids::kDisc, command_ids::kTetrahedron, command_ids::kHexahedron, command_ids::kOctahedron, command_ids::kDodecahedron, command_ids::kIcosahedron, command_ids::kPerfectSphere,
                             command_ids::kSurfaceSphere, command_ids::kCone, command_ids::kPyramid, command_ids::kCuboid, command_ids::kTorus, command_ids::kCube, command_ids::kCylinder, command_ids::kFigure, command_ids::kFractal, command_ids::kReliefMap, command_ids::kFloor,
                             command_ids::kSky, command_ids::kLight, command_ids::kEnvironment, command_ids::kForeground, command_ids::kBackground, command_ids::kBoneObject, command_ids::kFfdObject, command_ids::kToolsBoolean};
  for (int32_t id : creates) {
    const CommandEntry* found = FindCommand(id);
    // An id nobody has registered is passed over, so this list may name commands that are not
    // present.
    if (!found || !found->handler) continue;
    // A copy is changed and handed back to AddCommand, which leaves the handler, needsObject and
    // undoKind as they were registered.
    CommandEntry entry = *found;
    entry.level = 3;
    entry.event = DOCUMENT_CHANGED;
    // Marks the commands whose new object is to be moved by PlaceNewObject.
    entry.placeNewObject = 1;
    AddCommand(entry);
  }
  // The camera stays where its command put it.
  if (const CommandEntry* camera = FindCommand(command_ids::kCamera)) {
    CommandEntry entry = *camera;
    entry.level = 3;
    entry.event = DOCUMENT_CHANGED;
    AddCommand(entry);
  }
  // Save As Wavefront is a file command; the settings dialogs run at the last level.
  const struct {
    int32_t id, level;
  } levels[] = {{command_ids::kSaveAsWavefront, 1}, {command_ids::kPreferencesWavefront, 3}, {command_ids::kAbout, 3}, {command_ids::kPreferencesRender, 3}, {command_ids::kPalettes, 3}, {command_ids::kFramesPerSecond, 3}, {command_ids::kMagnetSettings, 3}, {command_ids::kOptions, 3},
                {command_ids::kPreferencesStudio3ds, 3}, {command_ids::kPreferencesDirectX, 3}};
  for (const auto& l : levels) {
    if (const CommandEntry* found = FindCommand(l.id)) {
      CommandEntry entry = *found;
      // Only the level changes; the event and the undo kind stay as registered.
      entry.level = l.level;
      AddCommand(entry);
    }
  }
}

}  // namespace

// Has to run after the other libraries have registered their commands and file hooks: the
// adjustment at the end changes only entries that already exist, and an export gets an entry only
// if its hook is there.
void RegisterEditorCommands() {
  // File, document and program commands.
  Add(command_ids::kNew, 1, &CmdNew);
  Add(command_ids::kOpen, 1, &CmdOpen);
  Add(command_ids::kImport, 1, &CmdImport);
  Add(command_ids::kRevertToSaved, 1, &CmdRevert);
  Add(command_ids::kClose, 3, &CmdClose);
  Add(command_ids::kSave, 1, &CmdSave);
  Add(command_ids::kSaveAsVorlanV5, 1, &CmdSaveAs);
  Add(command_ids::kSaveProject, 1, &CmdSaveProject);
  Add(command_ids::kSavePreferences, 1, &CmdSavePreferences);
  Add(command_ids::kSavePreferencesAs, 1, &CmdSavePreferencesAs);
  const CommandHandler exports[] = {&CmdExport<command_ids::kSaveAsDirectX>, &CmdExport<command_ids::kSaveAsDxf>, &CmdExport<command_ids::kSaveAsQuickDraw3d>,
                                    &CmdExport<command_ids::kSaveAsVrml1>, &CmdExport<command_ids::kSaveAsVrml2>, &CmdExport<command_ids::kSaveAsStudio3ds>};
  // Index n stands for the same format in kExports and in exports, so both arrays need the same
  // order and length.
  for (int32_t n = 0; n < int32_t(std::size(kExports)); ++n) {
    FileTypeHook* hook = ExportHook(&kExports[n]);
    bool writable = hook && hook->Save;
    // A format without a writer keeps its entry greyed.
    if (writable) Add(kExports[n].id, 1, exports[n]);
  }
  // Options of the filters that have them.
  Add(command_ids::kPreferencesVrml1, 3, [](Document*, DialogWindow* window) { return Vrml1OptionsDialog::Run(window); });
  Add(command_ids::kPreferencesVrml2, 3, [](Document*, DialogWindow* window) { return Vrml2OptionsDialog::Run(window); });
  // Edit commands.
  Add(command_ids::kUndo, 3, &CmdUndo, DOCUMENT_CHANGED);
  Add(command_ids::kRedo, 3, &CmdRedo, DOCUMENT_CHANGED);
  // Undo and Redo leave their event to the entry, while Cut, Paste and Delete post the event that
  // fits what they changed and so have 0 here.
  Add(command_ids::kCut, 2, &CmdCut, 0, 1);
  Add(command_ids::kCopy, 2, &CmdCopy, 0, 1);
  Add(command_ids::kPaste, 2, &CmdPaste);
  Add(command_ids::kDelete, 3, &CmdDelete, 0, 1);
  Add(command_ids::kSelectAll, 1, &CmdSelectAll);
  Add(command_ids::kDeselectAll, 2, &CmdDeselectAll);
  // View commands.
  Add(command_ids::kFrontView, 3, &CmdViewLayout<0>);
  Add(command_ids::kSideView, 3, &CmdViewLayout<1>);
  Add(command_ids::kTopView, 3, &CmdViewLayout<2>);
  Add(command_ids::kPerspectiveView, 3, &CmdViewLayout<3>);
  // Layout 4 shows all four panes; 0 to 3 show front, side, top and perspective alone.
  Add(command_ids::kFourWayView, 3, &CmdViewLayout<4>);
  Add(command_ids::kFitActiveObject, 3, &CmdFitView<0>);
  Add(command_ids::kFitSceneNoCameraLights, 3, &CmdFitView<1>);
  Add(command_ids::kFitScene, 3, &CmdFitView<2>);
  Add(command_ids::kFitDefault, 3, &CmdFitView<-1>);
  Add(command_ids::kGouraudShading, 3, &CmdDisplayMode<0>);
  Add(command_ids::kFlatShading, 3, &CmdDisplayMode<1>);
  Add(command_ids::kWireframe, 3, &CmdDisplayMode<2>);
  Add(command_ids::kBoundingBox, 3, &CmdDisplayMode<3>);
  Add(command_ids::kSkeleton, 3, &CmdDisplayMode<4>);
  Add(command_ids::kAsPreset, 3, &CmdDisplayMode<5>);
  Add(command_ids::kCameraObject, 1, &CmdCameraChoice<1>);
  Add(command_ids::kCameraEditor, 1, &CmdCameraChoice<0>);
  Add(command_ids::kRedraw, 1, &CmdRedraw);
  // Animation and structure commands.
  Add(command_ids::kGoToTime, 1, &CmdGoToTime);
  Add(command_ids::kAlignNormals, 3, &CmdAlignNormals, DOCUMENT_CHANGED, 1, UNDO_OBJECT_FULL_R);
  // Connect records the new object itself: undo takes it out again.
  Add(command_ids::kConnect, 3, &CmdConnect, DOCUMENT_CHANGED, kNeedsGroup);
  // Tools: actions, axes, systems and tool modes.
  Add(command_ids::kMove, 3, &CmdEditAction<0>);
  Add(command_ids::kScale, 3, &CmdEditAction<1>);
  Add(command_ids::kRotate, 3, &CmdEditAction<2>);
  // The action numbers do not follow the order of this list: Magnify is 4 and Selection is 3.
  Add(command_ids::kMagnify, 3, &CmdEditAction<4>);
  Add(command_ids::kSelection, 3, &CmdEditAction<3>);
  Add(command_ids::kXAxisHeading, 3, &CmdToggleAxis<0>);
  Add(command_ids::kYAxisPitch, 3, &CmdToggleAxis<1>);
  Add(command_ids::kZAxisBank, 3, &CmdToggleAxis<2>);
  Add(command_ids::kWorldSystem, 3, &CmdCoordinateSystem<1>);
  Add(command_ids::kObjectSystem, 3, &CmdCoordinateSystem<0>);
  // These numbers are used elsewhere too: DeleteSelection treats 5 to 8, points to quadrangles, as
  // element modes, and CmdToolMode picks its event parameter by them.
  const struct {
    int32_t id;
    CommandHandler handler;
  } modes[] = {{command_ids::kCameraMode, &CmdToolMode<0>},  {command_ids::kObjectMode, &CmdToolMode<1>},  {command_ids::kObjectAxisMode, &CmdToolMode<2>},
               {command_ids::kModel, &CmdToolMode<12>}, {command_ids::kTextureMode, &CmdToolMode<3>},  {command_ids::kTextureAxisMode, &CmdToolMode<4>},
               {command_ids::kPointsMode, &CmdToolMode<5>},  {command_ids::kEdgesMode, &CmdToolMode<6>},  {command_ids::kTriangles, &CmdToolMode<7>},
               {command_ids::kQuadrangles, &CmdToolMode<8>},  {command_ids::kMagnet, &CmdToolMode<9>},  {command_ids::kAnimation, &CmdToolMode<10>},
               {command_ids::kInverseKinematicsMode, &CmdToolMode<11>}};
  for (const auto& m : modes) Add(m.id, 3, m.handler);
  Add(command_ids::kRecord, 3, &CmdRecord, 0, 1);
  AdjustRegisteredEntries();
}

// Moves the active object to where the user is looking. It does nothing when the center preference
// is off, so the object then stays where its command made it.
void PlaceNewObject(Document* document) {
  Application* application = GetApplication();
  SceneObject* object = document ? document->GetActiveObject() : nullptr;
  if (!object || !application || !application->preferences.center) return;
  EditorViewState* state = document->GetViewState();
  Vector position;
  if (state->paneLayout == ViewPaneSet::kCameraPane) {
    Matrix camera;
    ViewPaneSet::Of(state)->GetPane(ViewPaneSet::kCameraPane).GetCameraMatrix(&camera);
    // The point lies along the camera's Z axis: with the camera at (0, 0, -1000) and v3 = (0, 0,
    // 1) it is 900 - 1000 = -100 on z, so the object lands at (0, 0, -100).
    VectorMulReal(position, camera.v3, kPlaceDistance);
    position.Add(camera.offset);
  } else {
    // The other layouts, four panes included, take the offset of the view instead of a distance
    // from a camera.
    state->GetViewOffset(position);
  }
  const GridSettings& grid = application->preferences.display.grid;
  // Snapping comes last and treats each axis by itself, so the grid wins over the exact place in
  // view.
  if (grid.moveSnap) {
    SnapToStep(position.x, grid.moveStep);
    SnapToStep(position.y, grid.moveStep);
    SnapToStep(position.z, grid.moveStep);
  }
  object->SetPosition(position.x, position.y, position.z);
}

namespace {

// The first key picked on the object's path goes instead of the object; a
// refused undo step passes on to the next sequence. 1 when one went.
int32_t DeletePickedPathKey(Document* document, SceneObject* object) {
  UndoBuffer* undo = document->GetUndoBuffer();
  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
    // The path is made by the position tracks, so keys of other tracks are not looked at.
    if (track->GetType() != TRACK_POSITION) continue;
    for (Sequence* sequence = track->GetFirstSequence(); sequence; sequence = sequence->GetNext()) {
      for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
        if (!(key->GetFlags() & NODE_PICKED_PATH_KEY)) continue;
        if (!undo->AddUndo(UNDO_KEY_KILL, key)) break;
        // The search ends right after this: the loop could not step on from a deleted key, and one
        // call removes one key.
        key->Delete(1);
        PostAnimationOfStep(document, REDRAW_ALL);
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace

// The tool mode decides what goes: a picked path key, the active texture tag, the selected
// elements or the object itself. Each deletion waits for its undo step. Where the step is refused
// for a tag, elements or the object, nothing is removed and the answer is 0.
int32_t DeleteSelection(Document* document, int32_t toolMode) {
  SceneObject* object = document ? document->GetActiveObject() : nullptr;
  if (!object) return 0;
  UndoBuffer* undo = document->GetUndoBuffer();
  SetMouseCursor(MOUSE_BUSY);
  int32_t done = 0;
  // With no key picked this condition fails, and since 1 and 10 match none of the middle branches,
  // control reaches the last one and the object goes.
  if ((toolMode == 1 || toolMode == 10) && DeletePickedPathKey(document, object)) {
    done = 1;
  } else if (toolMode == 3 || toolMode == 4) {
    // In the texture modes a missing tag ends with 0; the object is not deleted in its place.
    if (Tag* tag = document->GetActiveTextureTag(); tag && undo->AddUndo(UNDO_TAG_KILL, tag)) {
      tag->Delete(1);
      PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
      done = 1;
    }
  } else if (toolMode >= 5 && toolMode <= 8) {
    // The whole object is recorded, because removing elements changes its geometry and not just a
    // selection.
    if (undo->AddUndo(UNDO_OBJECT_FULL, object)) {
      object->DeleteSelected(toolMode);
      PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
      done = 1;
    }
  } else if (undo->AddUndo(UNDO_OBJECT_KILL, object)) {
    // As in CmdCut, the document lets go of the object before it is deleted.
    document->ClearActive(1, 1, 0, nullptr);
    object->Delete(1);
    PostEvent(DOCUMENT_CHANGED, 0, 0);
    done = 1;
  }
  if (done) document->SetChanged();
  SetMouseCursor(MOUSE_ARROW);
  return done;
}

int32_t GroupAllObjects(Document* document) {
  SceneObject* first = document ? document->GetFirstObject() : nullptr;
  if (!first) return 0;
  // A single top-level object needs no group and just becomes active. That is a change undo has to
  // know about, so it is recorded first.
  if (!first->GetNext()) {
    if (!RecordActiveChange(document)) return 0;
    document->SetActiveObject(first);
    return 1;
  }
  std::vector<SceneObject*> all;
  // The objects are collected before grouping, because grouping relinks them and a walk by GetNext
  // would then lose its way.
  for (SceneObject* o = first; o; o = o->GetNext()) all.push_back(o);
  SceneObject* camera = document->GetActiveCamera();
  // Each object keeps its place in the scene under the group, as one undo step.
  if (!GroupObjects(document, all)) return 0;
  // The camera noted before grouping is set again, so that the scene is still seen through the
  // same one.
  document->SetActiveCamera(camera);
  return 1;
}

}  // namespace vorlan
