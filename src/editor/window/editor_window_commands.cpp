// The main window's command frame, Quit, the save routine and the drops.
#include <cstdio>

#include "editor/app_main.h"
#include "editor/commands/plugin_commands.h"
#include "editor/window/editor_commands.h"
#include "editor/command_table.h"
#include "editor/view/object_picking.h"
#include "editor/view/view_pane_set.h"
#include "editor/window/editor_window.h"
#include "editor/window/manager_windows.h"
#include "editor/window/render_control.h"
#include "managers/browser/catalog_entry.h"
#include "managers/material_assignment.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/key_state.h"
#include "platform/gui/value_dialog.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "platform/os/main_loop.h"
#include "platform/os/memory.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/path.h"
#include "platform/os/prompt.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/files/file_loading.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

// The range is inclusive: with kWindowMenuFirstId it spans 100 ids, for the document indexes 0 to
// 99.
constexpr int32_t kWindowMenuLastId = kWindowMenuFirstId + 99;
constexpr int32_t kSelectObjectString = 4078;
constexpr int32_t kSelectGroupString = 6019;
constexpr int32_t kSaveBeforeQuitString = 6282;
// DropQuery returns these cursor numbers and keeps 0 for a place that takes no drop, so neither
// may become 0.
constexpr int32_t kSplitCursor = 113;
constexpr int32_t kDropCursor = 105;

// Asks the close question about a changed document: ANSWER_YES, _NO or _CANCEL.
int32_t AskSaveChanges(DialogWindow* window, Document* document) {
  char text[1024];
  // The resource text is itself the format, so its conversion must match the one string passed
  // here. A result longer than 1023 characters is cut.
  std::snprintf(text, sizeof text, GetResString(kSaveBeforeQuitString), document->GetName());
  return window->MessageBoxText(text, PROMPT_YESNOCANCEL | PROMPT_ICONQUESTION);
}

}  // namespace

// Ids that RunCommand and HandleEditorCommand treat in code are named here, because the table need
// not hold a handler for them. Any other id counts as built only when its entry has a handler.
bool IsCommandBuilt(int32_t id) {
  if (id == command_ids::kQuit || id == command_ids::kHelp || id == command_ids::kManual || id == kCommandOpenGL) return true;
  if (id >= kWindowMenuFirstId && id <= kWindowMenuLastId) return true;
  const CommandEntry* entry = FindCommand(id);
  return entry && entry->handler;
}

// A missing document and a document without an active object give the same message and the same 0.
int32_t RequireActiveObject(DialogWindow* window) {
  Document* document = ActiveDocument();
  if (document && document->GetActiveObject()) return 1;
  ShowMessage(window, kSelectObjectString);
  return 0;
}

// SaveDocument takes no path, so the new directory and name go into the document first and all
// three old values go back when the write fails.
int32_t SaveDocumentUnder(Document* document, DialogWindow* window, const char* directory, const char* name,
                          int32_t confirmed) {
  // The document keeps its old name when the new one cannot be written.
  char oldDirectory[kDocumentPathLength];
  char oldName[kDocumentPathLength];
  // Real copies are needed: the getters hand out the document's own buffers, which are overwritten
  // below.
  StrCopyBounded(oldDirectory, document->GetDirectory(), kDocumentPathLength);
  StrCopyBounded(oldName, document->GetName(), kDocumentPathLength);
  const int32_t oldSaved = document->IsSavedUnderName();
  StrCopyBounded(document->GetDirectory(), directory, kDocumentPathLength);
  StrCopyBounded(document->GetName(), name, kDocumentPathLength);
  document->SetSavedUnderName(confirmed);
  if (SaveDocument(document, window)) return 1;
  StrCopyBounded(document->GetDirectory(), oldDirectory, kDocumentPathLength);
  StrCopyBounded(document->GetName(), oldName, kDocumentPathLength);
  document->SetSavedUnderName(oldSaved);
  return 0;
}

// Returns 0 for no document, a cancelled requester or a failed write. A document without a
// directory is asked about even when askPath is 0.
int32_t SaveDocumentAsking(Document* document, DialogWindow* window, int32_t askPath) {
  if (!document) return 0;
  if (askPath || !document->GetDirectory()[0]) {
    char path[kSelectPathSize];
    // The buffer works both ways: it offers the present path to the requester and then holds the
    // chosen one.
    JoinPath(path, document->GetDirectory(), document->GetName());
    if (!SelectSceneFile(window, path, 0, ".vlx")) return 0;
    char directory[kDocumentPathLength];
    char name[kDocumentPathLength];
    SplitPath(path, directory, name);
    // The requester asked before an existing file.
    return SaveDocumentUnder(document, window, directory, name, 1);
  }
  return SaveDocument(document, window);
}

int32_t CommandLevel(int32_t id) {
  if (id == command_ids::kHelp || id == command_ids::kManual || id == kCommandOpenGL) return 1;
  const CommandEntry* entry = FindCommand(id);
  // An unknown id or a level outside 1 to 3, such as 0 or 7, becomes 3. That sends it down to
  // HandleEditorCommand, which tries the managers, the Window menu and the plugins before the
  // table.
  return entry && entry->level >= 1 && entry->level <= 3 ? entry->level : 3;
}

int32_t EditorWindow::Command(int32_t id) {
  Document* document = ActiveDocument();
  if (!document) return 0;
  StopDrawing();
  // Declared before the undo step and so destroyed after it: the step has ended by the time a
  // deferred draw starts.
  EditScope scope(this);
  // Whatever a command changes, one undo takes it back.
  UndoStepScope step;
  return RunCommand(document, id);
}

EditorWindow::EditScope::~EditScope() {
  DeferredDraw& deferred = window_->deferred_;
  // Commands can nest, so only the outermost scope, which brings the depth back to 0, starts the
  // draw.
  if (--window_->commandDepth_ == 0 && deferred.pending) {
    // Cleared before StartDraw, so that a new request made during that call is not wiped out
    // afterwards.
    deferred.pending = 0;
    // Quit runs inside a command's scope and sets closing; without this test a draw could start
    // for the window it has just hidden.
    if (!window_->closing) {
      window_->StartDraw(1, deferred.timeLimit, deferred.editedOnly, deferred.staticIntoFront, deferred.noRestore);
    }
  }
}

// Levels 1, 2 and 3 run here, in HandleEditCommand and in HandleEditorCommand. A table command
// that was refused still gives 1; the 0 of a completed Quit is passed up through all three.
int32_t EditorWindow::RunCommand(Document* document, int32_t id) {
  int32_t result = 1;
  if (id == command_ids::kHelp || id == command_ids::kManual) {
    OpenManual();
  } else if (id == kCommandOpenGL) {
    SetOpenGL(IsOpenGL() ? 0 : 1, 1);
    RedrawViews(1, 0, 0);
  } else if (CommandLevel(id) == 1) {
    RunTableCommand(document, id);
  } else {
    result = HandleEditCommand(this, id);
  }
  SetMouseCursor(MOUSE_ARROW);
  return result;
}

int32_t HandleEditCommand(EditorWindow* window, int32_t id) {
  Document* document = ActiveDocument();
  if (!document) return 0;
  int32_t result = 1;
  if (CommandLevel(id) == 2) {
    window->RunTableCommand(document, id);
  } else {
    result = HandleEditorCommand(window, id);
  }
  SetMouseCursor(MOUSE_ARROW);
  return result;
}

// The first taker ends the search, so a manager or plugin that claims an id hides a table entry of
// the same id.
int32_t HandleEditorCommand(EditorWindow* window, int32_t id) {
  Document* document = ActiveDocument();
  if (!document) return 0;
  if (id == command_ids::kQuit) return window->Quit();
  if (window->managers_ && window->managers_->Show(id)) return 1;
  if (id >= kWindowMenuFirstId && id <= kWindowMenuLastId) {
    StopEditorRenderThread(1);
    Application* application = GetApplication();
    // The id's offset is the document's index: kWindowMenuFirstId + 2 asks for index 2. When no
    // document is found the active one stays, and the command still counts as handled.
    if (Document* chosen = application ? application->GetDocument(id - kWindowMenuFirstId) : nullptr) {
      ActivateDocument(chosen);
    }
    return 1;
  }
  if (RunPluginHookCommand(document, window, id)) return 1;
  window->RunTableCommand(document, id);
  return 1;
}

// All checks come before the undo step, and the step before the handler, so a refused command
// leaves neither a change nor a step behind.
int32_t EditorWindow::RunTableCommand(Document* document, int32_t id) {
  const CommandEntry* entry = FindCommand(id);
  if (!entry || !entry->handler) return 0;
  if (entry->needsObject && !RequireActiveObject(this)) return 0;
  // The check above has already proved that there is an active object, so it can be followed here
  // without a null test.
  if (entry->needsObject == kNeedsGroup && !document->GetActiveObject()->GetDown()) {
    ShowMessage(this, kSelectGroupString);
    return 0;
  }
  UndoBuffer* undo = document->GetUndoBuffer();
  // A refused undo step ends the command before it changed anything.
  if (entry->undoKind && !undo->AddUndo(entry->undoKind, document->GetActiveObject())) return 0;
  const int32_t done = entry->handler(document, this);
  if (done && entry->event) PostEvent(entry->event, 0, 0);
  if (done && entry->placeNewObject) PlaceNewObject(document);
  // The handler did nothing, so its step goes again. Without an undoKind no step was added, and
  // discarding would take an earlier command's step.
  if (!done && entry->undoKind) undo->DiscardLast();
  return done;
}

// Returns 1 when the program goes on and 0 once the window is torn down. Documents closed before a
// later one is cancelled stay closed.
int32_t EditorWindow::Quit() {
  if (!StopRenderAsking(this)) return 1;
  StopEditorRenderThread(1);
  Application* application = GetApplication();
  if (!application) return 1;
  // Closing the last document leaves a new empty one, which the teardown takes.
  for (int32_t n = application->GetDocumentCount(); n > 0; --n) {
    Document* document = application->GetFirstDocument();
    if (document->IsChanged()) {
      const int32_t answer = AskSaveChanges(this, document);
      // Any answer other than yes or no counts as cancel.
      if (answer != ANSWER_YES && answer != ANSWER_NO) return 1;
      // A failed save has told why; the document stays, still changed.
      if (answer == ANSWER_YES && !SaveDocumentAsking(document, this, 0)) return 1;
    }
    SetMouseCursor(MOUSE_BUSY);
    const int32_t closed = CloseDocument(document);
    SetMouseCursor(MOUSE_ARROW);
    if (!closed) return 1;
    RedrawViews(0, 1, 0);
  }
  // The program ends here: what the user arranged comes back at the next start.
  // Only in the program's own run; a failed write does not stop the quit.
  if (AppMainIsLooping()) WriteUserPreferences();
  // Set only after every close has succeeded, so the early returns above leave the program
  // running.
  QuitFlag = 1;
  StopDrawing();
  SetTimer(0);
  drawThread.incomplete = 0;
  StopEditorRenderThread(1);
  Show(false);
  closing = 1;
  PurgeUnusedResources();
  return 0;
}

// Type and data are written only when a drag really starts.
int32_t EditorWindow::DragStart(int32_t x, int32_t y, int32_t* type, void** data) {
  Document* document = GetActiveDocument();
  if (!document || !KeyStateDown(1)) return 0;
  EditorViewState* state = document->GetViewState();
  if (state->paneLayout != ViewPaneSet::kFourPanes) return 0;
  state->UpdateViews();
  // Only the gap between the panes is the split bar.
  if (ViewPaneSet::Of(state)->GetPaneAt(x, y) >= 0) return 0;
  *type = DRAG_SPLIT_BAR;
  *data = nullptr;
  // DropQuery measures the pointer's movement from this point.
  splitX_ = x;
  splitY_ = y;
  return 1;
}

int32_t EditorWindow::DropQuery(int32_t x, int32_t y, int32_t type, void*) {
  switch (type) {
    case DRAG_SPLIT_BAR: {
      Document* document = GetActiveDocument();
      // Checked again on each query, since the document or its layout may have changed since the
      // drag began.
      if (!document || document->GetViewState()->paneLayout != ViewPaneSet::kFourPanes) return 0;
      EditorViewState* state = document->GetViewState();
      // Only the movement since the last query is added. From 200, queries at 212 and 215 add 12
      // and 3, 15 in all; if splitX_ stayed at 200 they would add 12 and 15.
      state->split1 += x - splitX_;
      state->split2 += y - splitY_;
      splitX_ = x;
      splitY_ = y;
      state->UpdateViews();
      RedrawViews(0, 1, 1);
      PostEvent(REDRAW_ALL, 0, 0);
      return kSplitCursor;
    }
    case DRAG_SCENE_FILE:
      return kDropCursor;
    case DRAG_MATERIAL:
    case DRAG_PICTURE_FILE:
    case DRAG_MATERIAL_FILE:
      // Materials and pictures land on the object under the pointer.
      return PickObject(GetActiveDocument(), x, y) ? kDropCursor : 0;
    default:
      return 0;
  }
}

int32_t EditorWindow::Drop(int32_t x, int32_t y, int32_t type, void* data) {
  // A split bar drag carries null data and ends here; DropQuery has already moved the bar.
  if (!data) return 0;
  // Whatever a drop changes, one undo takes it back.
  UndoStepScope step;
  if (type == DRAG_MATERIAL || type == DRAG_PICTURE_FILE || type == DRAG_MATERIAL_FILE) {
    return DropOnObject(x, y, type, data);
  }
  if (type != DRAG_SCENE_FILE) return 0;
  char path[kMaxPath];
  // The type alone tells what data points to, so each cast must match the type the drag was
  // started with.
  static_cast<CatalogEntry*>(data)->GetPath(path, 1, nullptr);
  // A dropped file opens as a scene or not at all: nothing in it is run.
  if (!OpenSceneFile(path)) return 0;
  PostEvent(ALL_CHANGED, 0, 0);
  return 1;
}

int32_t EditorWindow::DropOnObject(int32_t x, int32_t y, int32_t type, void* data) {
  Document* document = GetActiveDocument();
  SceneObject* object = PickObject(document, x, y);
  if (!object) return 0;
  // The tag goes on before its dialog and off again when it is cancelled.
  StopDrawing();
  // A draw left pending during the assignment starts when this scope ends, also when the drop is
  // cancelled.
  EditScope scope(this);
  const int32_t shift = IsKeyDown(VK_SHIFT) ? 1 : 0;
  int32_t done = 0;
  if (type == DRAG_MATERIAL) {
    done = AssignMaterial(document, this, object, static_cast<Material*>(data), shift);
  } else if (type == DRAG_PICTURE_FILE) {
    done = AssignPictureMaterial(document, this, object, static_cast<CatalogEntry*>(data), shift);
  } else {
    done = AssignMaterialFile(document, this, object, static_cast<CatalogEntry*>(data), shift);
  }
  if (!done) return 0;
  PostEvent(type == DRAG_MATERIAL ? DOCUMENT_CHANGED : ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

}  // namespace vorlan
