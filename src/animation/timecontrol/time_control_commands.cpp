#include "animation/timecontrol/time_control_commands.h"

#include "animation/timecontrol/active_sequence_iterator.h"
#include "animation/timecontrol/time_control.h"
#include "animation/timecontrol/time_control_dialogs.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/value_dialog.h"
#include "platform/os/event_list.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/path.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/files/file_loading.h"
#include "scene/tracks/key.h"
#include "scene/files/own_files.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

enum : int32_t {
  kCommandNew = 40001,
  kCommandOpen = 40002,
  kCommandClose = 40004,
  kCommandUndo = 40019,
  kCommandDelete = 40023,
  kCommandEditData = 40507,
  kCommandFormula = 40508,
  kCommandLinearise = 40509,
  kCommandSaveAs = 40535,
  kCommandInsertKey = 40545,
  kCommandRedo = 40555,
};

constexpr int32_t kNoActiveSequenceMessage = 6427;
constexpr int32_t kWriteErrorMessage = 9;
constexpr char kCurveSuffix[] = ".FCV";

SequenceList ActiveSequences() {
  SequenceList sequences;
  ActiveSequenceIterator walk;
  for (Sequence* sequence = walk.First(); sequence; sequence = walk.Next()) sequences.push_back(sequence);
  return sequences;
}

// The one undo step of a command: the first active sequence, whatever else the
// command changes.
int32_t RecordStep(Document* document, Sequence* first) {
  return document->GetUndoBuffer()->AddUndo(UNDO_SEQUENCE_DATA, first);
}

void DiscardStep(Document* document) {
  document->GetUndoBuffer()->DiscardLast();
}

void RefreshCurves(TimeControl* window) {
  window->InitValues();
  window->Redraw();
}

void TellDocumentChanged() {
  PostEvent(DOCUMENT_CHANGED, 2, 0);
}

// Every active sequence gets the file's curve. Reading stops at the first
// failure, which is shown; when nothing was read yet, the step goes again.
void OpenCurveFile(TimeControl* window, Document* document, const SequenceList& sequences) {
  char path[kSelectPathSize] = {};
  if (!SelectCurveFile(window, path, 1, nullptr)) return;
  SetMouseCursor(MOUSE_BUSY);
  if (!RecordStep(document, sequences.front())) return;
  for (size_t i = 0; i < sequences.size(); ++i) {
    const FileResult result = CurveFileReader(path, window, sequences[i]);
    if (result == FILE_RESULT_OK) continue;
    if (i == 0) DiscardStep(document);
    LoadErrorMessage(window, result, 1);
    break;
  }
  TellDocumentChanged();
}

// The first active sequence's curve; any failure leaves no file and says so.
void SaveCurveFile(TimeControl* window, Sequence* first) {
  char path[kSelectPathSize] = {};
  if (!SelectCurveFile(window, path, 0, kCurveSuffix)) return;
  SetMouseCursor(MOUSE_BUSY);
  SetSuffix(path, kCurveSuffix);
  const FileResult result = CurveFileWriter(path, window, first);
  if (result != FILE_RESULT_OK && result != FILE_RESULT_ABORTED) ShowMessage(window, kWriteErrorMessage);
}

void EditSelectedKey(TimeControl* window, Document* document, Sequence* first) {
  Key* key = FirstSelectedTimeKey(first);
  // A key selected in another sequence only: there is nothing to record.
  if (!key || !RecordStep(document, first)) return;
  if (RunTimeKeyDialog(document, window, key, first)) RefreshCurves(window);
}

// A new key after the dialog; a curve without keys gets its ends too. Cancel
// leaves the curve and the undo list as they were.
void InsertKey(TimeControl* window, Document* document, Sequence* first) {
  if (!RecordStep(document, first)) return;
  const bool ends = first->GetFirstTimeKey() == nullptr;
  Key* made[3] = {};
  Key*& middle = ends ? made[1] : made[0];
  middle = NewTimeKey(LastTimeKeyValue());
  if (ends) {
    made[0] = NewTimeKey(Vector(0.0f, 0.0f, 0.0f));
    made[2] = NewTimeKey(Vector(1.0f, 1.0f, 0.0f));
  }
  const bool allMade = middle && (!ends || (made[0] && made[2]));
  if (!allMade || !RunTimeKeyDialog(document, window, middle, first)) {
    for (Key* key : made) {
      if (key) key->Delete(1);
    }
    DiscardStep(document);
    return;
  }
  LastTimeKeyValue() = PSRKeyData::Of(middle)->value;
  // Flagged before it goes in: an end key at the same t replaces it there.
  SetTimeKeyFlags(middle, TIME_KEY_SELECTED);
  for (Key* key : made) {
    if (key && !first->InsertTimeKey(key)) key->Delete(1);
  }
  TellDocumentChanged();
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
  if (!document) return 1;
  UndoBuffer* undo = document->GetUndoBuffer();
  const bool sequence = ActiveSequenceIterator().First() != nullptr;
  const bool single = sequence && HasSingleSelectedTimeKey();
  EnableMenuItem(kCommandUndo, undo->CanUndo());
  EnableMenuItem(kCommandRedo, undo->CanRedo());
  for (int32_t id : {kCommandEditData, kCommandInsertKey, kCommandSaveAs}) EnableMenuItem(id, single);
  for (int32_t id : {kCommandLinearise, kCommandFormula, kCommandNew, kCommandOpen}) EnableMenuItem(id, sequence);
  EnableMenuItem(kCommandClose, true);
  EnableMenuItem(kCommandDelete, true);
  UpdateWindowTitle();
  return 1;
}

int32_t TimeControl::Command(int32_t id) {
  Document* document = ActiveDocument();
  if (!document) return 0;
  const SequenceList sequences = ActiveSequences();
  Sequence* first = sequences.empty() ? nullptr : sequences.front();
  switch (id) {
    case kCommandNew:
    case kCommandOpen:
    case kCommandSaveAs:
    case kCommandDelete:
    case kCommandEditData:
    case kCommandInsertKey:
    case kCommandLinearise:
    case kCommandFormula:
      if (!RequireActiveSequence(first, this)) return 1;
      break;
    case kCommandClose:
      Close();
      return 1;
    default:
      // Undo, Redo and the rest are the main window's.
      return CurveViewWindow::Command(id);
  }
  const bool single = HasSingleSelectedTimeKey();
  switch (id) {
    case kCommandNew:
      if (!RecordStep(document, first)) break;
      ClearTimeCurves(sequences);
      TellDocumentChanged();
      break;
    case kCommandOpen:
      OpenCurveFile(this, document, sequences);
      break;
    case kCommandSaveAs:
      if (single) SaveCurveFile(this, first);
      break;
    case kCommandDelete:
      if (!RecordStep(document, first)) break;
      DeleteSelectedTimeKeys(sequences);
      RefreshCurves(this);
      break;
    case kCommandEditData:
      if (single) EditSelectedKey(this, document, first);
      break;
    case kCommandInsertKey:
      if (single) InsertKey(this, document, first);
      break;
    case kCommandLinearise:
      if (!RecordStep(document, first)) break;
      LineariseTimeCurves(sequences);
      RefreshCurves(this);
      break;
    case kCommandFormula: {
      if (!RunFormulaDialog(document, this) || !RecordStep(document, first)) break;
      const FormulaCurveSettings& settings = FormulaCurveSettings::Current();
      BuildFormulaCurves(sequences, settings.formula, settings.keyCount);
      RefreshCurves(this);
      break;
    }
    default:
      break;
  }
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

}  // namespace vorlan
