// The Time Control's mouse editing: selecting keys and tangent handles,
// dragging them within their limits and inserting keys with Ctrl+click. The
// window finds the curve under the mouse and reads the modifier keys; the
// edits are time_control_edits.cpp's.
#include <algorithm>

#include "animation/timecontrol/time_control.h"
#include "animation/timecontrol/time_control_edits.h"
#include "platform/gui/virtual_keys.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/tracks/sequence.h"

namespace vorlan {
namespace {

// How near in pixels a Ctrl+click must come to a curve.
constexpr int32_t kInsertReach = 3;

// The window's pixels in each sequence's space, as the edits take them.
ToSequenceSpace ViewOf(const TimeControl* window) {
  return [window](float x, float y, Sequence* sequence) { return window->ScreenToSequence(x, y, sequence); };
}

}  // namespace

int32_t TimeControl::SelectAt(int32_t x, int32_t y, int32_t secondPass) {
  const int32_t shift = IsKeyDown(VK_SHIFT) ? 1 : 0;
  return SelectTimeKeysAt(ActiveDocument(), ActiveSequences(), ViewOf(this), x, y, secondPass, shift);
}

int32_t TimeControl::BeginDrag() {
  // The drag moves the selected keys of every active sequence.
  const SequenceList sequences = ActiveSequences();
  dragRecorded_ = sequences.empty() ? 0 : RecordTimeCurvesStep(sequences.front()->GetDocument(), sequences);
  dragHeld_ = dragRecorded_ ? HoldTimeCurves(sequences) : HeldTimeCurves();
  return dragRecorded_;
}

void TimeControl::CancelDrag() {
  const SequenceList sequences = ActiveSequences();
  RestoreTimeCurves(sequences, dragHeld_);
  // Unapplied: the emptied redo list and the document's unchanged state return.
  if (!sequences.empty() && dragRecorded_) DiscardTimeCurvesStep(sequences.front()->GetDocument(), dragRecorded_);
  dragHeld_.clear();
  dragRecorded_ = 0;
}

void TimeControl::GetDragLimits(float* minDx, float* maxDx, float* minDy, float* maxDy) {
  const TimeKeyDragLimits limits = DragLimitsOf(ActiveSequences());
  *minDx = limits.minDx;
  *maxDx = limits.maxDx;
  *minDy = limits.minDy;
  *maxDy = limits.maxDy;
}

void TimeControl::DragSelection(int32_t dx, int32_t dy, float minDx, float maxDx, float minDy, float maxDy) {
  const int32_t alone = IsKeyDown(VK_SHIFT) ? 1 : 0;
  DragTimeKeys(ActiveSequences(), ViewOf(this), dx, dy, TimeKeyDragLimits{minDx, maxDx, minDy, maxDy}, alone);
}

Sequence* TimeControl::InsertTarget(int32_t x, int32_t y) {
  Vector a, b;
  const float reach = ScreenToCurve(a, 0.0f, float(kInsertReach), 0.0f).y - ScreenToCurve(b, 0.0f, 0.0f, 0.0f).y;
  ActiveSequenceIterator sequences;
  for (Sequence* sequence = sequences.First(); sequence;) {
    Sequence* following = sequences.Next();
    if (!sequence->GetFirstTimeKey() && !following) return sequence;
    float lo = 9e18f, hi = -9e18f;
    for (int32_t column = x - kInsertReach; column <= x + kInsertReach; ++column) {
      const float s = sequence->MapTimeCurve(ScreenToSequence(float(column), float(y), sequence).x);
      lo = std::min({lo, s - reach, s + reach});
      hi = std::max({hi, s - reach, s + reach});
    }
    const float clicked = ScreenToSequence(float(x), float(y), sequence).y;
    if (lo <= clicked && clicked <= hi) return sequence;
    sequence = following;
  }
  return nullptr;
}

int32_t TimeControl::InsertAt(int32_t x, int32_t y) {
  Sequence* target = InsertTarget(x, y);
  if (!target) return 0;
  const int32_t shift = IsKeyDown(VK_SHIFT) ? 1 : 0;
  return InsertTimeKeyAt(target->GetDocument(), target, ScreenToSequence(float(x), float(y), target), shift);
}

}  // namespace vorlan
