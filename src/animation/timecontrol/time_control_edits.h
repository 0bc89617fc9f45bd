#pragma once
// The Time Control's edits of the time curves and of their key selection,
// apart from the window. The window reads the mouse and the modifier keys and
// passes them as plain values, with its view as a mapping from its pixels into
// each sequence's space; a dialog that comes between the undo step and the
// change is passed as a call. The undo step of every edit is one copy of the
// first active sequence, whatever else the edit changes.
#include <cstdint>
#include <functional>
#include <vector>

#include "animation/timecontrol/time_control_commands.h"
#include "platform/math/vector.h"

namespace vorlan {

class DialogWindow;
class Document;

// A window point in a sequence's space: x = t, y = s.
using ToSequenceSpace = std::function<Vector(float x, float y, Sequence* sequence)>;

// The active sequences in the order the Time Line walks them.
SequenceList ActiveSequences();

// The undo step of one sequence's curve; 0 when it cannot be recorded.
int32_t RecordTimeCurveStep(Document* document, Sequence* first);
// One undo step over every sequence an edit changes: how many were recorded,
// 0 when none could be.
int32_t RecordTimeCurvesStep(Document* document, const SequenceList& sequences);
// Drops the newest count entries of such a step, for an edit that changed nothing.
void DiscardTimeCurvesStep(Document* document, int32_t count);

// --- Mouse ---

// A press (secondPass 0) or a release without movement (1) at the window point
// selects the key or tangent handle within reach in each sequence. Without
// Shift a key alone is selected, but a press keeps a selection it hits for the
// drag; with Shift a key's selection toggles and a release does nothing. 1 when
// something was hit.
int32_t SelectTimeKeysAt(Document* document, const SequenceList& sequences, const ToSequenceSpace& toSequence,
                         int32_t x, int32_t y, int32_t secondPass, int32_t shift);

// How far the selected keys may move in t and s: a key stays between its
// neighbours and within 0..1, and the ends of a curve only move in s.
struct TimeKeyDragLimits {
  float minDx = -1.0f;
  float maxDx = 1.0f;
  float minDy = -1.0f;
  float maxDy = 1.0f;
};
TimeKeyDragLimits DragLimitsOf(const SequenceList& sequences);
// Moves the selected keys by the window's dx, dy within the limits, or the
// selected handle; alone keeps the key's other handle where it is.
void DragTimeKeys(const SequenceList& sequences, const ToSequenceSpace& toSequence, int32_t dx, int32_t dy,
                  const TimeKeyDragLimits& limits, int32_t alone);

// What a drag of the time keys may change (the keys' values and handles),
// held from before it began so that a drag that must not count goes back.
struct HeldTimeKey {
  Key* key = nullptr;
  Vector value, left, right;
};
using HeldTimeCurves = std::vector<HeldTimeKey>;
HeldTimeCurves HoldTimeCurves(const SequenceList& sequences);
// Puts the held keys of the same sequences back where they were.
void RestoreTimeCurves(const SequenceList& sequences, const HeldTimeCurves& held);

// A key at point (t, s, limited to 0..1) in the target's curve, selected (added
// to the others with Shift); a curve without keys gets its ends too. Recorded.
int32_t InsertTimeKeyAt(Document* document, Sequence* target, const Vector& point, int32_t shift);

// --- Commands, each as one recorded step; 0 without change when the step
// cannot be recorded ---

int32_t ClearTimeCurvesStep(Document* document, const SequenceList& sequences);
int32_t DeleteSelectedTimeKeysStep(Document* document, const SequenceList& sequences);
int32_t LineariseTimeCurvesStep(Document* document, const SequenceList& sequences);
int32_t BuildFormulaCurvesStep(Document* document, const SequenceList& sequences, const char* formula,
                               int32_t keyCount);
// The first sequence's first selected key, changed by edit (its dialog) in
// place; when edit answers 0 the step goes again. 0 without such a key.
int32_t EditTimeKeyStep(Document* document, Sequence* first, const std::function<int32_t(Key*)>& edit);
// A new key of value *value in the first sequence, after edit (its dialog)
// agreed, then selected with the others; a curve without keys gets its ends
// too. The answered value goes back to *value. Cancel leaves the curve and the
// undo list as they were.
int32_t InsertTimeKeyStep(Document* document, Sequence* first, Vector* value,
                          const std::function<int32_t(Key*)>& edit);
// Every sequence gets the curve file's curve. Reading stops at the first
// failure, given in *failure; when nothing was read yet, the step goes again.
// 0 only when the step cannot be recorded.
int32_t ReadCurveFileStep(Document* document, const SequenceList& sequences, const char* path,
                          DialogWindow* progress, int32_t* failure);

}  // namespace vorlan
