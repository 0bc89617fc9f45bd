#pragma once
// The Time Line's edits of the document and of its selection, apart from the
// window. The window hit-tests, runs the dialogs and reads the modifier keys;
// the edits take what it found as plain values (or, where a dialog comes
// between the undo step and the change, the dialog as a call). Each records
// its undo step as the commands always did and answers whether the document
// changed, so that the window can tell the other windows.
#include <cstdint>
#include <functional>

#include "scene/time.h"

namespace vorlan {

class Document;
class Key;
class SceneObject;
class Sequence;
class Track;
struct AnimSelection;

// What an edit did.
enum : int32_t {
  kEditNoTarget = -1,  // nothing selected that it works on: the window says so
  kEditUnchanged = 0,  // refused, cancelled, or its undo step could not be recorded
  kEditDone = 1,
};

// A sequence's span, repetitions and soft flag, as the Sequence dialog edits them.
struct SequenceSpan {
  Time start;
  Time end;
  int32_t loops = 0;
  int32_t soft = 0;
};
SequenceSpan SpanOf(Sequence* sequence);

// --- Deleting and restructuring ---

// The selected key, else sequence, else track, else the selected object's tracks.
int32_t DeleteAnimSelection(Document* document, const AnimSelection& selection);
// The same through the descendants of the owner (see DeleteTrackInTree), the
// selected object first, then track, sequence and key.
int32_t DeleteAnimHierarchy(Document* document, const AnimSelection& selection);
// Fits the selected sequence, else every sequence of the track or the object, to its keys.
int32_t AdjustAnimSelection(Document* document, const AnimSelection& selection);

// Where the Divide dialog proposes to divide: the middle of the sequence, on a frame.
Time DivisionProposal(Sequence* sequence, int32_t fps);
// DivideSequence as one undo step of the track.
int32_t DivideAnimSequence(Document* document, Sequence* sequence, const Time& point);

// The sides the Connect dialog offers checked: those with a neighbour.
void ConnectableSides(Sequence* sequence, int32_t* left, int32_t* right);
// A selected sequence takes in the neighbours on the chosen sides; a selected
// track or object joins all of each track's sequences into its first.
int32_t ConnectAnimSelection(Document* document, const AnimSelection& selection, int32_t left, int32_t right,
                             int32_t fps);

// Every track of the object and of all its descendants.
void KillTracksInTree(SceneObject* object);
// In every descendant of the object, the first track of the element's track
// type loses the track itself, the sequences with the same start and total
// end, or the keys at the same time; then the element itself is freed.
void DeleteTrackInTree(SceneObject* object, Track* track);
void DeleteSequenceInTree(SceneObject* object, Sequence* sequence);
void DeleteKeyInTree(SceneObject* object, Key* key);

// Splits the sequence into two new ones at the frame boundary nearest below
// point: keys up to the first's end go into it, the others into the second.
// The old sequence is freed and *sequence cleared; 0 with nothing changed when
// the new sequences cannot be made or point does not lie inside the sequence.
int32_t DivideSequence(SceneObject* object, Sequence** sequence, const Time& point);

// --- Scaling ---

// The factor a selection is scaled by and whether keys would merge. A selected
// sequence stops one frame before its next neighbour, its passes included.
struct ScalePlan {
  float factor = 1.0f;
  int32_t mergesKeys = 0;
};
ScalePlan PlanAnimScale(const AnimSelection& selection, float factor, int32_t fps);
// The selected sequence about its start, else the track or the object about
// time 0, as one undo step.
int32_t ScaleAnimSelection(Document* document, const AnimSelection& selection, float factor);
// Every object of the document about time 0; no undo step, but the document
// counts as changed.
void ScaleAnimDocument(Document* document, float factor);

// --- Creating ---

// Appends the track to the owner, records it and selects it; the track is the
// edit's (freed when the step cannot be recorded).
int32_t AddAnimTrack(Document* document, SceneObject* owner, Track* track);
int32_t NewAnimTrack(Document* document, SceneObject* owner, int32_t type);

// The track a new sequence goes to: the selected track, else the track of the
// selected sequence or key.
Track* NewSequenceTrack(const AnimSelection& selection);
// A sequence of the span on frames, selected and recorded.
int32_t NewAnimSequence(Document* document, Track* track, const SequenceSpan& span, int32_t fps);

// The sequence a new key goes to: the selected one, else the selected key's.
Sequence* NewKeySequence(const AnimSelection& selection);
// Puts the key (the edit's from here on) at time on a frame with the owner's
// current values and selects it, added to the others when added is set. A key
// it replaces comes back with undo.
int32_t InsertNewAnimKey(Document* document, Sequence* sequence, Key* key, const Time& time, int32_t fps,
                         int32_t added);
// A key of the sequence's track at time with the owner's current values, after
// edit (its data dialog) agreed; recorded, as a sequence step when it replaces
// a key at that time. Null when refused or cancelled, with nothing changed.
Key* NewAnimKeyAt(Document* document, Sequence* sequence, const Time& time, const std::function<int32_t(Key*)>& edit);

// --- Changing keys and sequences ---

// Records the key's data, then edit (its data dialog) changes it in place;
// the step goes again when edit answers 0.
int32_t EditAnimKey(Document* document, Key* key, const std::function<int32_t(Key*)>& edit);
// Moves the key to time on a frame, keeping time order within its sequence;
// a key it lands on is replaced and comes back with undo. Given its own time,
// the key stays where it is, also between frames.
int32_t MoveAnimKeyTo(Document* document, Key* key, const Time& time, int32_t fps);
// Stores the span (a border given its own time keeps it, also between frames)
// and puts the sequence back in start order; should its track still refuse it
// there, it keeps its old span.
void SetSequenceSpan(Sequence* sequence, const SequenceSpan& span);
// SetSequenceSpan as one undo step.
int32_t StoreAnimSequence(Document* document, Sequence* sequence, const SequenceSpan& span);
// Records the sequence, then edit (the Sequence dialog) changes the span it is
// given; the step goes again when edit answers 0.
int32_t EditAnimSequence(Document* document, Sequence* sequence, const std::function<int32_t(SequenceSpan*)>& edit);

// --- Drags ---

// A drag starts on a border: the sequence is selected and recorded; the step
// stays even when the border does not move. 0 when it cannot be recorded.
int32_t BeginBorderDrag(Document* document, Sequence* sequence);
// Ctrl in an empty part of a track: a sequence of length 0 at time, recorded
// and selected. Null where a sequence or its repetition lies.
Sequence* StartNewSequence(Document* document, Track* track, const Time& time);

// What a border drag does at a time.
enum : int32_t {
  kBorderRefused = 0,  // past a key, onto a neighbour or past the other border
  kBorderKept = 1,  // allowed, but the border is there already
  kBorderMoved = 2,
};
// The border stops at the keys and before the neighbours, the last pass included.
int32_t MoveSequenceBorder(Document* document, Sequence* sequence, const Time& time, int32_t atStart, float fps);

// A key may go into another sequence of its track type.
bool KeyMayMoveInto(Key* key, Sequence* target);
// A sequence moved by dt keeps its place in time in the target track: same
// track type, no overlap (a copy may not even overlap its source), no negative start.
bool SequenceMayMove(Track* track, Sequence* sequence, const Time& dt, int32_t copy);

// The dropped key moves (or, copy set, a copy goes) into the target at time
// and is selected, added to the others when added is set.
int32_t DropAnimKey(Document* document, Key* key, Sequence* target, const Time& time, int32_t copy, int32_t added);
// The dropped sequence (or a copy) moves by dt into the track; a refused move
// leaves it where it was.
int32_t DropAnimSequence(Document* document, Sequence* sequence, Track* track, const Time& dt, int32_t copy);
// The dropped track (or a copy) goes before the target track (upper half), after
// it, or last on the object when there is no target; onto itself nothing moves.
int32_t DropAnimTrack(Document* document, Track* track, SceneObject* object, Track* target, int32_t upperHalf,
                      int32_t copy);

}  // namespace vorlan
