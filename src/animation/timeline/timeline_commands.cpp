// The Time Line's commands that delete and restructure: Delete, Delete
// Hierarchy, Adjust, Divide and Connect, and the dispatch of every own command.
// The window asks and tells; the edits are timeline_edits.cpp's.
#include "animation/timeline/timeline_commands.h"

#include "animation/dialogs/timeline_dialogs.h"
#include "animation/timeline/timeline_commands_support.h"
#include "animation/timeline/timeline_edits.h"
#include "animation/timeline/timeline_selection.h"
#include "animation/timeline/timeline_window.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"
#include "scene/documents/document.h"
#include "scene/script_hook.h"
#include "scene/tracks/sequence.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

constexpr int32_t kPleaseSelectSequence = 6158;
constexpr int32_t kPleaseSelectKey = 6159;

}  // namespace

void PostTimeLineChange(int32_t p1) {
  // The animation an edit of keys asks for belongs to its undo step.
  if (p1 == 2) {
    PostAnimationOfStep(ActiveDocument(), DOCUMENT_CHANGED);
  } else {
    // Other values post a plain event that is not tied to an undo step.
    PostEvent(DOCUMENT_CHANGED, p1, 0);
  }
}

// The message is shown here, so a caller that gets null just returns without telling the user
// again.
Key* RequireSelectedKey(DialogWindow* window) {
  Key* key = FindActiveAnimKey();
  if (!key) ShowMessage(window, kPleaseSelectKey);
  return key;
}

Sequence* RequireSelectedSequence(DialogWindow* window) {
  Sequence* sequence = FindActiveAnimSequence();
  if (!sequence) ShowMessage(window, kPleaseSelectSequence);
  return sequence;
}

// Drops the fraction: a rate of 29.97 reaches the edits as 29.
int32_t TimeLineWindow::WholeFps() const { return int32_t(fps_); }

// Answers 1 for an id it handles even when the command was cancelled or changed nothing; 0 means
// that the id is not one of its own.
int32_t TimeLineWindow::RunOwnCommand(int32_t id) {
  // The rate is read again before the command runs, because WholeFps takes it from fps_; without a
  // document the previous rate stays.
  if (Document* document = ActiveDocument()) fps_ = float(document->GetFps());
  if (const int32_t type = NewTrackTypeOf(id)) {
    // Posts 0, where plug-in tracks and the other edits post 2.
    if (NewTrack(type)) PostTimeLineChange(0);
    return 1;
  }
  // A block of 100 ids, so the index handed on runs from 0 to 99.
  if (id >= kTrackHookFirstId && id < kTrackHookFirstId + 100) {
    NewPluginTrack(id - kTrackHookFirstId);
    return 1;
  }
  switch (id) {
    case command_ids::kDelete: DeleteSelection(); return 1;
    case command_ids::kDeleteHierarchy: DeleteHierarchy(); return 1;
    case command_ids::kNewSequence: {
      // start keeps its default and end becomes the document's length; NewSequence offers both in
      // its dialog as a proposal.
      Time start, end;
      if (Document* document = ActiveDocument()) document->GetMaxTime(end, 0);
      if (NewSequence(start, end)) PostTimeLineChange(2);
      return 1;
    }
    case command_ids::kNewKey: NewKey(); return 1;
    case command_ids::kAdjust: Adjust(); return 1;
    case command_ids::kDivide: Divide(); return 1;
    case command_ids::kTrackConnect:
    case command_ids::kConnect: Connect(); return 1;
    case command_ids::kTimeLineScale: Scale(); return 1;
    case command_ids::kScaleDocument: ScaleDocument(); return 1;
    case command_ids::kEditData: EditData(); return 1;
    case command_ids::kEditTime: EditTime(); return 1;
    default: return 0;
  }
}

// Turns an edit's result into a message or an event. A missing target stays silent when
// missingMessage is 0, and results other than the two tested here do nothing.
void TimeLineWindow::Finish(int32_t result, int32_t missingMessage) {
  if (result == kEditNoTarget && missingMessage) {
    ShowMessage(this, missingMessage);
  } else if (result == kEditDone) {
    PostTimeLineChange(2);
  }
}

// With nothing selected the command stays silent, since 0 is passed as the message.
void TimeLineWindow::DeleteSelection() {
  Document* document = ActiveDocument();
  Finish(DeleteAnimSelection(document, FindAnimSelection(document)), 0);
}

void TimeLineWindow::DeleteHierarchy() {
  Document* document = ActiveDocument();
  Finish(DeleteAnimHierarchy(document, FindAnimSelection(document)), 0);
}

void TimeLineWindow::Adjust() {
  Document* document = ActiveDocument();
  Finish(AdjustAnimSelection(document, FindAnimSelection(document)), kPleaseSelectSequenceOrTrack);
}

void TimeLineWindow::Divide() {
  Sequence* sequence = RequireSelectedSequence(this);
  if (!sequence) return;
  // The proposal only fills the dialog. Dividing 0 to 100 at the offered frame 50 leaves 0 to 49
  // and 50 to 100.
  Time point = DivisionProposal(sequence, WholeFps());
  if (!RunDivideDialog(ActiveDocument(), this, &point, sequence->GetStart(), sequence->GetEnd())) return;
  Finish(DivideAnimSequence(ActiveDocument(), sequence, point), 0);
}

void TimeLineWindow::Connect() {
  Document* document = ActiveDocument();
  const AnimSelection selection = FindAnimSelection(document);
  int32_t left = 0, right = 0;
  // Only a selected sequence has sides to choose, so the dialog is skipped for a track and both
  // sides stay 0. Cancel returns before any edit or event.
  if (selection.sequence) {
    ConnectableSides(selection.sequence, &left, &right);
    if (!RunConnectDialog(document, this, &left, &right)) return;
  }
  Finish(ConnectAnimSelection(document, selection, left, right, WholeFps()), kPleaseSelectSequenceOrTrack);
}

}  // namespace vorlan
