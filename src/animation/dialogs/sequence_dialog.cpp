/*
 * Edits a sequence's span, loop count and soft flag in a temporary record and hands them back only
 * after an accepted OK. RunSequenceDialog fills the record, Bind connects it to the dialog, and
 * typing in the span or loop fields recomputes the shown length and end. On OK the fields are
 * checked and stored in order, and only when they all pass is the span, including its repetitions,
 * tested against the other sequences of the track.
 */
#include "animation/dialogs/sequence_dialog.h"

#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {
namespace {

using namespace dialog_ids::SequenceDialog;
constexpr int32_t kOverlapMessage = 6164;

using enum RangeCheck;

// The latest start a sequence may have, in seconds.
constexpr double kLatestSeconds = 10000000.0;

// Without a positive frame rate the frame is an empty time, which also avoids a division by zero.
Time Frame(int32_t fps) {
  Time frame;
  if (fps > 0) frame.Set(1, fps);
  return frame;
}

}  // namespace

Time& SequenceDialog::TotalLength(Time& out, const Time& start, const Time& end, int32_t loops,
                                  int32_t fps) {
  Time repeats;
  // Loops count the extra passes, so 0 loops still means one. For 10..19 with 2 loops the length
  // is (19 - 10 + 1) x 3 = 30 frames.
  repeats.Set(double(loops) + 1.0, 1);
  Time::Sub(out, end, start);
  Time::Add(out, out, Frame(fps));
  return Time::Mul(out, out, repeats);
}

Time& SequenceDialog::TotalEnd(Time& out, const Time& start, const Time& end, int32_t loops,
                               int32_t fps) {
  // out is overwritten before start is read again, so the two must not be the same object. With
  // 10..19 and 2 loops this gives 10 + 30 - 1 = 39, the last frame covered.
  TotalLength(out, start, end, loops, fps);
  Time::Add(out, start, out);
  return Time::Sub(out, out, Frame(fps));
}

int32_t SequenceDialog::Bind(SequenceDialogData* data, const Document* document) {
  data_ = data;
  // The rate is kept in the record, not in a local, because the dialog receives its address and
  // runs after Bind has returned.
  data->fps = document ? document->GetFps() : 0;
  Application* application = GetApplication();
  return SetData(data, int32_t(sizeof *data), document ? &data->fps : nullptr,
                 application ? &application->preferences.units : nullptr, true);
}

void SequenceDialog::ShowLength(const Time& start, const Time& end, int32_t loops) {
  Time length, totalEnd;
  SetTime(kLengthItem, TotalLength(length, start, end, loops, data_->fps));
  SetTime(kEndItem, TotalEnd(totalEnd, start, end, loops, data_->fps));
}

// Unreadable fields count as 0, so the texts follow whatever is typed.
void SequenceDialog::ShowTypedLength() {
  Time start, end;
  int32_t loops = 0;
  GetTime(kFromItem, &start);
  GetTime(kToItem, &end);
  ParseLong(kLoopsItem, &loops);
  ShowLength(start, end, loops);
}

int32_t SequenceDialog::InitValues() {
  SetTime(kFromItem, data_->start);
  SetTime(kToItem, data_->end);
  SetLongText(kLoopsItem, data_->loops);
  SetCheck(kSoftItem, data_->soft ? 1 : 0);
  ShowLength(data_->start, data_->end, data_->loops);
  return 1;
}

int32_t SequenceDialog::EditChanged(int32_t id) {
  // Length and End are written by ShowLength, so changes to them are left out here.
  if (id == kFromItem || id == kToItem || id == kLoopsItem) ShowTypedLength();
  return 1;
}

void SequenceDialog::CheckFields() {
  SequenceDialogData& d = *data_;
  GetCheck(kSoftItem, &d.soft);
  Time zero, latest;
  latest.Set(kLatestSeconds, 1);
  Key* first = d.edited ? d.edited->GetFirstKey() : nullptr;
  if (first) {
    // The span must keep every key of the sequence.
    Time firstTime, lastTime;
    d.edited->GetFirstKeyTime(firstTime);
    d.edited->GetLastKeyTime(lastTime);
    // With keys at 120 and 180, From may be 120 or earlier and To 180 or later.
    CheckTime(kFromItem, &d.start, kAtMost, firstTime, firstTime);
    CheckTime(kToItem, &d.end, kAtLeast, lastTime, lastTime);
  } else if (d.edited) {
    CheckTime(kFromItem, &d.start, kWithin, zero, latest);
    // The lower limit for To is the start that the line before has just read, so From has to be
    // checked first.
    CheckTime(kToItem, &d.end, kAtLeast, d.start, d.start);
  } else {
    CheckTime(kFromItem, &d.start, kWithin, zero, latest);
    CheckTime(kToItem, &d.end, kWithin, d.start, latest);
  }
  CheckLong(kLoopsItem, &d.loops, kAtLeast, 0, 0);
  // After a failed check the record may hold a mix of old and new values, so the overlap test is
  // skipped and a second message avoided.
  if (GetResult() == kCheckFailed) return;
  Time totalEnd;
  TotalEnd(totalEnd, d.start, d.end, d.loops, d.fps);
  if (d.track && Track::HasOverlap(d.track, d.start, totalEnd, d.edited)) {
    ShowMessage(this, kOverlapMessage);
    FailCheck();
  }
}

int32_t SequenceDialog::OnCommand(int32_t id) {
  if (id == kIdOk) CheckFields();
  if (id == kSoftItem) ShowTypedLength();
  return 1;
}

int32_t RunSequenceDialog(Document* document, DialogWindow* parent, Track* track, Time* start,
                          Time* end, int32_t* loops, int32_t* soft, Sequence* edited,
                          SceneObject* object) {
  if (!start || !end || !loops || !soft) return 0;
  // The dialog works on this copy, which leaves the caller's values alone until OK. It is declared
  // before the dialog and so outlives it, including the Close in its destructor.
  SequenceDialogData data;
  data.start = *start;
  data.end = *end;
  data.loops = *loops;
  data.soft = *soft;
  data.track = track;
  data.edited = edited;
  data.object = object;
  SequenceDialog dialog;
  if (!dialog.Bind(&data, document)) return 0;
  dialog.OpenModal(parent);
  if (!dialog.IsOk()) return 0;
  *start = data.start;
  *end = data.end;
  *loops = data.loops;
  *soft = data.soft;
  return 1;
}

}  // namespace vorlan
