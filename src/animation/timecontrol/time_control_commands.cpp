/*
 * Turns the window's command ids into edits of the active sequences' time curves. Command collects
 * the active sequences once, refuses the curve commands when there are none, and passes the list
 * or its first entry to a step function or a file helper. New, Open and Insert Key then post
 * DOCUMENT_CHANGED, while the other edits reload and repaint this window directly. MenuLoop greys
 * entries by the same sequence and single-key conditions, but Command tests them again because
 * keys and double clicks reach it without the menu.
 */
#include "animation/timecontrol/time_control_commands.h"

#include "animation/timecontrol/active_sequence_iterator.h"
#include "animation/timecontrol/time_control.h"
#include "animation/timecontrol/time_control_dialogs.h"
#include "animation/timecontrol/time_control_edits.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/value_dialog.h"
#include "platform/os/event_list.h"
#include "platform/os/mouse_cursor.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/files/file_loading.h"
#include "scene/tracks/key.h"
#include "scene/files/own_files.h"
#include "scene/tracks/sequence.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {


constexpr int32_t kNoActiveSequenceMessage = 6427;
constexpr int32_t kWriteErrorMessage = 9;
constexpr char kCurveSuffix[] = ".FCV";

void RefreshCurves(TimeControl* window) {
  window->InitValues();
  window->Redraw();
}

// Does not touch the window itself: OnEvent answers DOCUMENT_CHANGED with the reload and repaint.
void TellDocumentChanged() {
  PostAnimationOfStep(ActiveDocument(), DOCUMENT_CHANGED);
}

// Every active sequence gets the file's curve; a failure is shown.
void OpenCurveFile(TimeControl* window, Document* document, const SequenceList& sequences) {
  char path[kSelectPathSize] = {};
  // Without a path nothing has started yet, neither the busy cursor nor a step.
  if (!SelectCurveFile(window, path, 1, nullptr)) return;
  SetMouseCursor(MOUSE_BUSY);
  FileResult failure = FILE_RESULT_OK;
  // Two separate answers: a zero return ends the command silently, while a failure code left
  // beside a nonzero return is shown and DOCUMENT_CHANGED is still posted.
  if (!ReadCurveFileStep(document, sequences, path, window, &failure)) return;
  if (failure != FILE_RESULT_OK) LoadErrorMessage(window, failure, 1);
  TellDocumentChanged();
}

// The first active sequence's curve; any failure leaves no file and says so.
void SaveCurveFile(TimeControl* window, Sequence* first) {
  char path[kSelectPathSize] = {};
  // The requester gave the name its suffix and asked about that very file:
  // setting it again would re-case "take.fcv" into another file.
  if (!SelectCurveFile(window, path, 0, kCurveSuffix)) return;
  SetMouseCursor(MOUSE_BUSY);
  const FileResult result = CurveFileWriter(path, window, first);
  // An aborted write is no error to report; any other failure shows the message.
  if (result != FILE_RESULT_OK && result != FILE_RESULT_ABORTED) ShowMessage(window, kWriteErrorMessage);
}

void EditSelectedKey(TimeControl* window, Document* document, Sequence* first) {
  // The dialog goes in as a callback, so the step decides when it runs and sees its answer. The
  // window is refreshed only when the step reports a change.
  const auto dialog = [&](Key* key) { return RunTimeKeyDialog(document, window, key, first); };
  if (EditTimeKeyStep(document, first, dialog)) RefreshCurves(window);
}

// A new key after the dialog, starting from the last one's value.
void InsertKey(TimeControl* window, Document* document, Sequence* first) {
  const auto dialog = [&](Key* key) { return RunTimeKeyDialog(document, window, key, first); };
  // The remembered value is passed by address, so an accepted dialog can leave its value there as
  // the start of the next insertion.
  if (InsertTimeKeyStep(document, first, &LastTimeKeyValue(), dialog)) TellDocumentChanged();
}

}  // namespace

int32_t TimeControl::RequireActiveSequence(Sequence* sequence, DialogWindow* window) {
  if (sequence) return 1;
  ShowMessage(window, kNoActiveSequenceMessage);
  return 0;
}

bool TimeControl::HasSingleSelectedTimeKey() {
  return CountSelectedTimeKeys(ActiveSequences()) == 1;
}

int32_t TimeControl::MenuLoop() {
  Document* document = ActiveDocument();
  // Without a document there is no undo buffer to ask, so the entries keep the state they had.
  if (!document) return 1;
  UndoBuffer* undo = document->GetUndoBuffer();
  const bool sequence = ActiveSequenceIterator().First() != nullptr;
  const bool single = sequence && HasSingleSelectedTimeKey();
  EnableMenuItem(command_ids::kUndo, undo->CanUndo());
  EnableMenuItem(command_ids::kRedo, undo->CanRedo());
  // These need exactly one selected key over all active sequences. One key selected in each of two
  // sequences counts as 2 and greys all three.
  for (int32_t id : {command_ids::kTimeControlEditData, command_ids::kInsertKey, command_ids::kTimeControlSaveAs}) EnableMenuItem(id, single);
  for (int32_t id : {command_ids::kTimeControlLinearise, command_ids::kTimeControlFormula, command_ids::kNew, command_ids::kOpen}) EnableMenuItem(id, sequence);
  EnableMenuItem(command_ids::kClose, true);
  // Stays enabled even with nothing selected; Command then shows the message about the missing
  // sequence or leaves it to the step to find nothing to delete.
  EnableMenuItem(command_ids::kDelete, true);
  UpdateWindowTitle();
  return 1;
}

int32_t TimeControl::Command(int32_t id) {
  Document* document = ActiveDocument();
  if (!document) return 0;
  const SequenceList sequences = ActiveSequences();
  // Save As, Edit Data and Insert Key are given this one sequence; the other curve commands take
  // the whole list.
  Sequence* first = sequences.empty() ? nullptr : sequences.front();
  switch (id) {
    case command_ids::kNew:
    case command_ids::kOpen:
    case command_ids::kTimeControlSaveAs:
    case command_ids::kDelete:
    case command_ids::kTimeControlEditData:
    case command_ids::kInsertKey:
    case command_ids::kTimeControlLinearise:
    case command_ids::kTimeControlFormula:
      // Returns 1, not 0, because the command has been answered by the message and must not go on
      // to the main window.
      if (!RequireActiveSequence(first, this)) return 1;
      break;
    case command_ids::kClose:
      // Stands apart from the curve commands so that the window can be closed without an active
      // sequence.
      Close();
      return 1;
    default:
      // Undo, Redo and the rest are the main window's.
      return CurveViewWindow::Command(id);
  }
  const bool single = HasSingleSelectedTimeKey();
  switch (id) {
    case command_ids::kNew:
      if (ClearTimeCurvesStep(document, sequences)) TellDocumentChanged();
      break;
    case command_ids::kOpen:
      OpenCurveFile(this, document, sequences);
      break;
    case command_ids::kTimeControlSaveAs:
      if (single) SaveCurveFile(this, first);
      break;
    case command_ids::kDelete:
      if (DeleteSelectedTimeKeysStep(document, sequences)) RefreshCurves(this);
      break;
    case command_ids::kTimeControlEditData:
      if (single) EditSelectedKey(this, document, first);
      break;
    case command_ids::kInsertKey:
      if (single) InsertKey(this, document, first);
      break;
    case command_ids::kTimeControlLinearise:
      if (LineariseTimeCurvesStep(document, sequences)) RefreshCurves(this);
      break;
    case command_ids::kTimeControlFormula: {
      if (!RunFormulaDialog(document, this)) break;
      // Read after the dialog has been accepted, since that is where it leaves the formula and the
      // key count.
      const FormulaCurveSettings& settings = FormulaCurveSettings::Current();
      if (BuildFormulaCurvesStep(document, sequences, settings.formula, settings.keyCount)) RefreshCurves(this);
      break;
    }
    default:
      break;
  }
  // Ends the busy cursor of Open and Save As. The helpers return here even when they stop early,
  // so no failure leaves the cursor busy.
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

}  // namespace vorlan
