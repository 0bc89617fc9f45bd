/*
 * Turns menu commands, keys, double clicks and application events into edits of the shown sequence
 * or changes to the window's own view. Keys and double clicks are sent on as commands, so Command
 * is where the document, sequence and selected key are checked before an edit. An edit that
 * reports a change is announced as DOCUMENT_CHANGED, one of the levels that EventHook answers with
 * a refresh. Scales and offsets live in the layout record: View reads them into a SpaceView, and
 * SetView writes them back.
 */
#include "managers/space_control/space_control.h"

#include "animation/timeline/timeline_selection.h"
#include "managers/dialogs/key_dialog.h"
#include "platform/gui/value_dialog.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "platform/os/mouse_cursor.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/files/data_stream.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

constexpr int32_t kNoSequenceMessage = 6428;
constexpr int32_t kNoKeyMessage = 6159;

}  // namespace

// The record is not owned and must outlive the window; without one, layout_ points at own_.
SpaceControl::SpaceControl(CurveViewHost* host, SpaceControlLayout* record)
    : ScrollWindow(kSpaceControlTemplate), host_(host), layout_(record ? record : &own_) {}

// Closes while the object is still a SpaceControl, so virtual calls made by Close reach the
// overrides here. From a base destructor they no longer would.
SpaceControl::~SpaceControl() { Close(); }

QWidget* SpaceControl::Open() {
  if (IsOpen()) {
    ToFront();
    return GetHwnd();
  }
  QWidget* widget = ScrollWindow::Open();
  if (!widget) return nullptr;
  // Reached only once the window exists, so a failed open leaves the record as it was.
  layout_->placement.valid = 1;
  ApplyLayout();
  return widget;
}

// Never refuses; the call is used to save the placement while the window is still there.
int32_t SpaceControl::CanClose() {
  StoreLayout();
  return 1;
}

void SpaceControl::ApplyLayout() {
  WindowPlacement::Restore(this, layout_->placement, true);
}

void SpaceControl::StoreLayout() { WindowPlacement::Store(this, &layout_->placement, true); }

void SpaceControl::WriteLayout(DataStream* stream) const { layout_->Write(stream); }

void SpaceControl::ReadLayout(DataStream* stream) { layout_->Read(stream); }

void SpaceControl::GetScrollLayout() {
  lineStepX_ = lineStepY_ = 1;
  virtualWidth_ = Width();
  virtualHeight_ = Height();
  leftMargin = 10;
}

SpaceView SpaceControl::View(int32_t index) const {
  SpaceView view;
  // An index outside 0 to 2 falls back to the first track type, which keeps the array reads in
  // range.
  view.index = index >= 0 && index < 3 ? index : 0;
  view.sx = layout_->scales[view.index];
  // scales holds the three time scales first and then the three value scales: index 1 uses
  // scales[1] and scales[4].
  view.sy = layout_->scales[3 + view.index];
  view.ox = layout_->offsets[view.index].x;
  view.oy = layout_->offsets[view.index].y;
  view.left = leftMargin;
  auto* self = const_cast<SpaceControl*>(this);
  // Width and Height are not const, hence the cast above. A closed window gives a view of size 0.
  view.width = IsOpen() ? self->Width() : 0;
  view.height = IsOpen() ? self->Height() : 0;
  return view;
}

SpaceView SpaceControl::ShownView() const {
  Sequence* sequence = GetShownSequence();
  return View(sequence ? TrackIndex(sequence->GetTrackType()) : 0);
}

// The index is not checked here, so the view should come from View(), which keeps it within 0 to
// 2.
void SpaceControl::SetView(const SpaceView& view) {
  layout_->scales[view.index] = view.sx;
  layout_->scales[3 + view.index] = view.sy;
  layout_->offsets[view.index].x = view.ox;
  layout_->offsets[view.index].y = view.oy;
}

void SpaceControl::SelectKey(Key* key) {
  const int32_t index = SpaceKeyIndex(GetShownSequence(), key);
  if (index >= 0) selectedKey = index;
}

int32_t SpaceControl::BeginEvent() {
  if (host_) host_->StopDrawing();
  if (Application* application = GetApplication()) application->optionDialogs = 1;
  return 1;
}

int32_t SpaceControl::EventHook(int32_t level, int32_t, int32_t) {
  if (!IsOpen()) return 0;
  switch (level) {
    case ACTIVE_OBJECT_CHANGED:
    case DOCUMENT_CHANGED:
    case ALL_CHANGED:
    case kSelectedSequenceEvent:
      Refresh();
      return 1;
    default: return 0;
  }
}

void SpaceControl::Refresh() {
  InitValues();
  Redraw();
}

void SpaceControl::TellChanged(int32_t level) { PostAnimationOfStep(ActiveDocument(), level); }

int32_t SpaceControl::CheckSequence(Sequence* sequence) {
  if (sequence) return 1;
  ShowMessage(this, kNoSequenceMessage);
  return 0;
}

int32_t SpaceControl::CheckKeySelected(Key* key) {
  if (key) return 1;
  ShowMessage(this, kNoKeyMessage);
  return 0;
}

int32_t SpaceControl::RunKeyEdit(Key* key) { return key->Edit(this); }

int32_t SpaceControl::RunTimeDialog(Document* document, Time* time, const Time& lower, const Time& upper) {
  return RunKeyDialog(document, this, time, lower, upper);
}

// Answers 0 only without an active document. Otherwise the command counts as handled, even when a
// check fails or an edit changes nothing.
int32_t SpaceControl::Command(int32_t id) {
  Document* document = ActiveDocument();
  if (!document) return 0;
  Sequence* sequence = GetShownSequence();
  const bool needsKey = id == command_ids::kDelete || id == command_ids::kSpaceControlEditData || id == command_ids::kSpaceControlEditTime;
  // A command that needs a key needs the sequence as well, so the sequence is checked first and
  // just one message appears when both are missing.
  const bool needsSequence = needsKey || id == command_ids::kSpaceControlTangents || id == command_ids::kSpaceControlSoftInterpolation ||
                             id == command_ids::kSpaceControlHardInterpolation || id == command_ids::kSpaceControlLinearise ||
                             id == command_ids::kDefaultSize || id == command_ids::kOverview;
  Key* key = GetSelectedKey();
  if ((needsSequence && !CheckSequence(sequence)) || (needsKey && !CheckKeySelected(key))) {
    SetMouseCursor(MOUSE_ARROW);
    return 1;
  }
  int32_t changed = 0;
  switch (id) {
    case command_ids::kClose: Close(); break;
    case command_ids::kDelete: changed = DeleteSpaceKey(document, key); break;
    case command_ids::kSpaceControlTangents:
      layout_->tangents = !layout_->tangents;
      Redraw();
      break;
    case command_ids::kSpaceControlSoftInterpolation:
    case command_ids::kSpaceControlHardInterpolation: changed = SetSpaceTangents(document, sequence, id == command_ids::kSpaceControlSoftInterpolation); break;
    case command_ids::kSpaceControlEditData:
      // The dialogs go through the virtual RunKeyEdit and RunTimeDialog, so a derived class can
      // answer them without a window.
      changed = EditSpaceKeyData(document, key, [this](Key* k) { return RunKeyEdit(k); });
      break;
    case command_ids::kSpaceControlEditTime:
      changed = EditSpaceKeyTime(document, key, [this, document](Time* time, const Time& lower, const Time& upper) {
        return RunTimeDialog(document, time, lower, upper);
      });
      break;
    case command_ids::kSpaceControlLinearise: changed = LineariseSpaceKeys(document, sequence); break;
    case command_ids::kDefaultSize: {
      SpaceView view = ShownView();
      view.sx = view.sy = 1.0f;
      view.ox = view.oy = 0.0f;
      SetView(view);
      // SetView writes only x and y of the offset; this resets the whole vector.
      layout_->offsets[view.index] = Vector();
      Refresh();
      break;
    }
    case command_ids::kOverview: Overview(sequence); break;
    default:
      // Undo, Redo and the rest are the main window's.
      if (host_) host_->ForwardCommand(id);
      break;
  }
  // Switching the tangents or changing the view leaves changed at 0, because these alter the
  // layout and not the document.
  if (changed) TellChanged(DOCUMENT_CHANGED);
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

// Fits the view to the sequence's full time span and to one value range shared by x, y and z. Keys
// with (0, 50, -20) and (100, 10, 5) give the range -20 to 100. A sequence without keys leaves the
// view alone.
void SpaceControl::Overview(Sequence* sequence) {
  if (!sequence->GetFirstKey()) return;
  float largest = -10000000.0f, smallest = 10000000.0f;
  for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
    const PSRKeyData* data = PSRKeyData::Of(key);
    // Keys without PSR data have no value to count.
    if (!data) continue;
    for (float v : {data->value.x, data->value.y, data->value.z}) {
      if (v > largest) largest = v;
      if (v < smallest) smallest = v;
    }
  }
  Time totalEnd;
  sequence->GetTotalEnd(totalEnd);
  // Starts from the stored view of this track type, so the fit has its index and the present
  // client size.
  SpaceView view = View(TrackIndex(sequence->GetTrackType()));
  FitSpaceView(&view, sequence->GetStart().Get(), totalEnd.Get(), smallest, largest);
  SetView(view);
  Refresh();
}

int32_t SpaceControl::MenuLoop() {
  Document* document = ActiveDocument();
  if (!document) return 0;
  UpdateWindowTitle();
  UndoBuffer* undo = document->GetUndoBuffer();
  EnableMenuItem(command_ids::kUndo, undo->CanUndo());
  EnableMenuItem(command_ids::kRedo, undo->CanRedo());
  CheckMenuItem(command_ids::kSpaceControlTangents, layout_->tangents != 0);
  return 1;
}

int32_t SpaceControl::KeyDown(int32_t key) {
  if (!ActiveDocument() || !GetShownSequence()) return 0;
  switch (key) {
    case VK_BACK:
    case VK_DELETE: SendCommand(command_ids::kDelete); return 1;
    case VK_RETURN: SendCommand(command_ids::kSpaceControlEditData); return 1;
    // Left and right are taken here without effect, so they never reach the host's key map.
    case VK_LEFT:
    case VK_RIGHT: return 1;
    default: break;
  }
  int32_t command = 0;
  // A nonzero answer means the command belongs to this window. Zero with a command filled in means
  // it is the main window's, and a command still 0 does nothing.
  const int32_t own = host_ ? host_->MapKey(key, IsKeyDown(VK_CONTROL), IsKeyDown(VK_SHIFT), &command) : 0;
  if (own) {
    SendCommand(command);
  } else if (command && host_) {
    host_->ForwardCommand(command);
  }
  return 1;
}

void SpaceControl::DoubleClick(int32_t, int32_t) {
  // Tested here so that a double click with no key selected stays silent; Command would show a
  // message.
  if (GetSelectedKey()) SendCommand(command_ids::kSpaceControlEditData);
}

}  // namespace vorlan
