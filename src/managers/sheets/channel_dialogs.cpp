/*
 * Runs two modal dialogs, one for the timing of a TextureAnimation and one for a channel's blur
 * offset and scale. Each Run function hands its dialog a local copy, opens it and writes the copy
 * back once IsOk confirms the result. Inside a dialog, InitValues fills the fields from that copy
 * and OnCommand range-checks them back into it. A refused OK can therefore leave the copy partly
 * updated while the caller's record stays untouched.
 */
#include "managers/sheets/channel_dialogs.h"

#include <QCursor>
#include <QGuiApplication>

#include "managers/dialogs/dialog_data.h"
#include "materials/picture_sequence.h"
#include "scene/documents/application.h"

namespace vorlan {

namespace {

using enum RangeCheck;

constexpr int32_t kTimeControlsTemplate = 426;
constexpr int32_t kScaleTemplate = 251;

constexpr int32_t kFromField = 110;
constexpr int32_t kToField = 111;
constexpr int32_t kRateField = 1354;
constexpr int32_t kLoopsField = 1350;
constexpr int32_t kTimingCombo = 1351;
constexpr int32_t kModeCombo = 1022;
constexpr int32_t kStartField = 1353;
constexpr int32_t kEndField = 1352;
constexpr int32_t kCalculateButton = 1349;
constexpr int32_t kTimingArea = 2;

constexpr int32_t kOffsetField = 1029;
constexpr int32_t kScaleField = 106;

constexpr double kMaxFrames = 10000000.0;
constexpr double kMaxSeconds = 10000000.0;
constexpr double kMaxScalePercent = 10000000.0;

}  // namespace

// Qt stacks override cursors, so every push here needs exactly one pop in the destructor; a copied
// object would pop twice.
BusyCursor::BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
BusyCursor::~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }

// The record keeps Timing (exact frame, exact second, area) in `mode` and the
// playing Mode (simple, cyclic, ping-pong) in `timing`.
MovieTimeControlsDialog::MovieTimeControlsDialog(TextureAnimation* animation, const char* documentPath,
                                                 const char* textureName)
    : ValueDialog(kTimeControlsTemplate), animation_(animation), documentPath_(documentPath),
      textureName_(textureName) {}

// Closed here rather than left to the base destructor, where virtual calls would no longer reach
// this class's overrides.
MovieTimeControlsDialog::~MovieTimeControlsDialog() { Close(); }

int32_t MovieTimeControlsDialog::InitValues() {
  SetLongText(kFromField, animation_->from);
  SetLongText(kToField, animation_->to);
  SetLongText(kRateField, animation_->fps);
  SetLongText(kLoopsField, animation_->loops);
  SetSelection(kTimingCombo, animation_->mode);
  SetSelection(kModeCombo, animation_->timing);
  SetTime(kStartField, animation_->start);
  SetTime(kEndField, animation_->end);
  // Must follow both SetSelection calls, because EnableArea reads the two combos back into the
  // record.
  EnableArea();
  return 1;
}

// Stores both combo choices before deciding which fields are live. A negative selection means
// nothing is chosen and keeps the stored value. Timing index 2 equals kTimingArea and enables the
// three fields; 0 or 1 disables them.
void MovieTimeControlsDialog::EnableArea() {
  const int32_t timing = DialogWindow::GetSelection(kTimingCombo);
  const int32_t mode = DialogWindow::GetSelection(kModeCombo);
  if (timing >= 0) animation_->mode = timing;
  if (mode >= 0) animation_->timing = mode;
  const bool area = animation_->mode == kTimingArea;
  EnableItem(kStartField, area);
  EnableItem(kEndField, area);
  EnableItem(kLoopsField, area);
}

// Changes the fields alone; the record takes the new range when OK passes its checks. If no range
// is found, the fields keep what they had.
void MovieTimeControlsDialog::Calculate() {
  int32_t first = 0, last = 0, rate = animation_->fps;
  {
    // The inner block restores the cursor on the early return as well as before the fields are
    // filled.
    BusyCursor busy;
    if (!GetPictureSequenceRange(&first, &last, &rate, documentPath_, textureName_)) return;
  }
  SetLongText(kFromField, first);
  SetLongText(kToField, last);
  SetLongText(kRateField, rate);
}

int32_t MovieTimeControlsDialog::OnCommand(int32_t id) {
  EnableArea();
  if (id == kCalculateButton) Calculate();
  if (id != 1) return 1;
  Time start;
  Time limit;
  limit.Set(kMaxSeconds, 1);
  // The && chain stops at the first refused field, so the fields after it are neither checked nor
  // stored.
  if (CheckLong(kFromField, &animation_->from, kWithin, 0, kMaxFrames) &&
      CheckLong(kToField, &animation_->to, kWithin, 0, kMaxFrames) &&
      CheckLong(kRateField, &animation_->fps, kWithin, 1, 100) &&
      CheckLong(kLoopsField, &animation_->loops, kWithin, 0, 1000) &&
      CheckTime(kStartField, &start, kWithin, Time(), limit)) {
    animation_->start = start;
    // The new start is the exclusive lower bound: with start 20, an end of 20 is refused and 30
    // passes.
    CheckTime(kEndField, &animation_->end, kAboveAtMost, start, limit);
  }
  return 1;
}

ChannelScaleDialog::ChannelScaleDialog(ChannelScaleRecord* record) : ValueDialog(kScaleTemplate), record_(record) {}

ChannelScaleDialog::~ChannelScaleDialog() { Close(); }

int32_t ChannelScaleDialog::InitValues() {
  SetPercent(kOffsetField, record_->offset);
  SetPercent(kScaleField, record_->scale);
  return 1;
}

int32_t ChannelScaleDialog::OnCommand(int32_t id) {
  // The scale is checked only after the offset has passed. Offsets may be negative, but a scale of
  // 0 is refused.
  if (id == kIdOk && CheckPercent(kOffsetField, &record_->offset, kWithin, -kMaxScalePercent, kMaxScalePercent)) {
    CheckPercent(kScaleField, &record_->scale, kAboveAtMost, 0.0, kMaxScalePercent);
  }
  return 1;
}

int32_t RunMovieTimeControlsDialog(Document* document, DialogWindow* parent, TextureAnimation* animation,
                                   const char* documentPath, const char* textureName) {
  if (!animation) return 0;
  // The dialog works on a copy, so Cancel leaves the record as it was.
  TextureAnimation copy = *animation;
  // The dialog keeps these pointers without copying the text, so both strings must outlive the
  // modal run.
  MovieTimeControlsDialog dialog(&copy, documentPath ? documentPath : "", textureName ? textureName : "");
  if (!BindDialogData(&dialog, nullptr, 0, document)) return 0;
  dialog.OpenModal(parent);
  if (!dialog.IsOk()) return 0;
  *animation = copy;
  return 1;
}

int32_t RunChannelScaleDialog(DialogWindow* parent, MaterialChannel* channel, int32_t fps) {
  if (!channel) return 0;
  ChannelScaleRecord record{channel->blurOffset, channel->blurScale};
  ChannelScaleDialog dialog(&record);
  const Application* application = GetApplication();
  dialog.SetData(nullptr, 0, &fps, application ? &application->preferences.units : nullptr, false);
  dialog.OpenModal(parent);
  if (!dialog.IsOk()) return 0;
  channel->blurOffset = record.offset;
  channel->blurScale = record.scale;
  return 1;
}

}  // namespace vorlan
