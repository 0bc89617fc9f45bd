// The Time Line's commands that create, rescale and edit: New Track, plug-in
// tracks, New Sequence, New Key, Scale, Scale Document, Edit Data and Edit Time.
#include "animation/dialogs/sequence_dialog.h"
#include "animation/dialogs/timeline_dialogs.h"
#include "animation/plugin_track.h"
#include "animation/timeline/timeline_commands.h"
#include "animation/timeline/timeline_commands_support.h"
#include "animation/timeline/timeline_edits.h"
#include "animation/timeline/timeline_rescale.h"
#include "animation/timeline/timeline_selection.h"
#include "animation/timeline/timeline_window.h"
#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/hook.h"
#include "resources/command_ids.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/scene_object.h"
#include "scene/script_hook.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

float TimeLineScaleFactor = 1.0f;

namespace {

constexpr int32_t kOverlappingKeysQuestion = 6021;
constexpr int32_t kPleaseSelectObject = 4078;
constexpr int32_t kPleaseSelectSequenceOrKey = 6160;
constexpr int32_t kPleaseSelectTrackSequenceOrKey = 6165;

struct NewTrackItem {
  int32_t command;
  int32_t type;
};

// Searched from the top, so the first entry for a command counts. No type may be 0, because
// NewTrackTypeOf uses 0 for an id that is not in the table.
constexpr NewTrackItem kNewTrackItems[] = {
    {command_ids::kPosition, TRACK_POSITION},
    {command_ids::kGeometryScale, TRACK_SCALE},
    {command_ids::kDirection, TRACK_DIRECTION},
    {command_ids::kAlignToPath, TRACK_ALIGN_TO_PATH},
    {command_ids::kGeometryAlignToObject, TRACK_ALIGN_TO_OBJECT},
    {command_ids::kGeometryInverseKinematics, TRACK_KINEMATIC},
    {command_ids::kSpline, TRACK_SPLINE},
    {command_ids::kTangentialSpline, TRACK_TANGENTIAL_SPLINE},
    {command_ids::kVisibility, TRACK_VISIBILITY},
    {command_ids::kOpticalTexture, TRACK_TEXTURE},
    {command_ids::kParameterCamera, TRACK_CAMERA},
    {command_ids::kParameterLight, TRACK_LIGHT},
    {command_ids::kParameterEnvironment, TRACK_ENVIROMENT},
    {command_ids::kBend, TRACK_BEND},
    {command_ids::kSpecialEffectsBoolean, TRACK_BOOLE},
    {command_ids::kExplosion, TRACK_EXPLOSION},
    {command_ids::kSpecialEffectsFormula, TRACK_FORMULA},
    {command_ids::kMorph, TRACK_MORPH},
    {command_ids::kPulsate, TRACK_PULSATE},
    {command_ids::kMelt, TRACK_MELT},
    {command_ids::kShatter, TRACK_SHATTER},
    {command_ids::kTaper, TRACK_TAPER},
    {command_ids::kTwist, TRACK_TWIST},
    {command_ids::kSpecialEffectsWind, TRACK_WIND},
    {command_ids::kVibrate, TRACK_VIBRATE},
};

// Empty until SetKeyTimeDialog fills it; until then the commands that ask for a key time act as if
// the dialog was cancelled.
Hook<KeyTimeDialog> keyTimeDialog;

// The object a new track goes to; without one the message that asks for it.
SceneObject* RequireOwner(DialogWindow* window) {
  // The selection need not be an object: for a selected key this is the object whose track holds
  // the key.
  SceneObject* object = FindActiveAnimOwner();
  if (!object) ShowMessage(window, kPleaseSelectObject);
  return object;
}

}  // namespace

int32_t NewTrackTypeOf(int32_t command) {
  for (const NewTrackItem& item : kNewTrackItems) {
    if (item.command == command) return item.type;
  }
  return 0;
}

KeyTimeDialog SetKeyTimeDialog(KeyTimeDialog dialog) { return keyTimeDialog.Set(dialog); }

int32_t RunKeyTimeDialog(Document* document, DialogWindow* parent, Time* time, const Time& lower,
                         const Time& upper) {
  return keyTimeDialog.CallOr(0, document, parent, time, lower, upper);
}

Track* CreatePluginTrack(ScriptTrackHook* hook, Document*) {
  if (!hook) return nullptr;
  // A dynamic_cast of null gives null, so the check below also covers a failed allocation.
  auto* track = dynamic_cast<PluginTrack*>(AllocTrack(TRACK_PLUGIN));
  if (!track) return nullptr;
  // The track receives the hook's stamp, id and name, not a pointer to the hook.
  track->SetPlugin(hook->GetStamp().low, hook->GetStamp().high, hook->trackId, hook->name);
  return track;
}

// Makes the track but posts nothing; RunOwnCommand does that when the answer is not 0.
int32_t TimeLineWindow::NewTrack(int32_t type) {
  SceneObject* object = RequireOwner(this);
  return object ? NewAnimTrack(ActiveDocument(), object, type) : 0;
}

void TimeLineWindow::NewPluginTrack(int32_t index) {
  SceneObject* object = RequireOwner(this);
  // The index counts track hooks alone. In a list of track, menu, track, index 1 is the last
  // entry. The static_cast relies on the lookup answering just the kind asked for.
  auto* hook = object ? static_cast<ScriptTrackHook*>(FindHookOfKind(SCRIPT_HOOK_TRACK, index)) : nullptr;
  Track* track = hook ? CreatePluginTrack(hook, ActiveDocument()) : nullptr;
  // An index past the last track hook gives a null track, and the command ends without a message
  // or an event.
  if (track && AddAnimTrack(ActiveDocument(), object, track)) PostTimeLineChange(2);
}

// start and end are proposals for the dialog. The answer is 1 only when a sequence was made, and
// the caller then posts the change.
int32_t TimeLineWindow::NewSequence(const Time& start, const Time& end) {
  Document* document = ActiveDocument();
  Track* track = NewSequenceTrack(FindAnimSelection(document));
  if (!track) {
    ShowMessage(this, kPleaseSelectTrackSequenceOrKey);
    return 0;
  }
  // Loops and softness keep the defaults of SequenceSpan unless the dialog changes them.
  SequenceSpan span;
  span.start = start;
  span.end = end;
  // The null stands where EditTime passes the sequence being edited, as there is none yet.
  if (!RunSequenceDialog(document, this, track, &span.start, &span.end, &span.loops, &span.soft, nullptr,
                         track->GetObject())) {
    return 0;
  }
  return NewAnimSequence(document, track, span, WholeFps()) == kEditDone ? 1 : 0;
}

void TimeLineWindow::NewKey() {
  Document* document = ActiveDocument();
  Sequence* sequence = NewKeySequence(FindAnimSelection(document));
  if (!sequence) {
    ShowMessage(this, kPleaseSelectSequenceOrKey);
    return;
  }
  // The key is made before the dialog opens, so until InsertNewAnimKey takes it this method has to
  // delete it on every way out.
  Key* key = AllocKey(sequence->GetTrack());
  if (!key) return;
  Time t = sequence->GetStart();
  if (!RunKeyTimeDialog(document, this, &t, sequence->GetStart(), sequence->GetEnd())) {
    key->Delete(1);
    return;
  }
  // Shift is read after the dialog has closed, so what counts is the key state at that moment and
  // not when the command was chosen.
  Finish(InsertNewAnimKey(document, sequence, key, t, WholeFps(), KeyStateDown(VK_SHIFT)), 0);
}

void TimeLineWindow::Scale() {
  Document* document = ActiveDocument();
  const AnimSelection selection = FindAnimSelection(document);
  if (!selection.sequence && !selection.track && !selection.object) {
    ShowMessage(this, kPleaseSelectSequenceOrTrack);
    return;
  }
  // OK stores the new factor at once, so it is kept for the next scaling even if the question
  // below is answered with No.
  if (!RunScalingDialog(document, this, &TimeLineScaleFactor)) return;
  const ScalePlan plan = PlanAnimScale(selection, TimeLineScaleFactor, WholeFps());
  // Asked before anything is changed. With a factor of 0.5 the keys at frames 10 and 11 both land
  // on frame 5 and one is lost.
  if (plan.mergesKeys && !AskYesNo(this, kOverlappingKeysQuestion)) return;
  // Passes the plan's factor and not the typed one, so the edit uses the same plan that the
  // question was based on.
  Finish(ScaleAnimSelection(document, selection, plan.factor), 0);
}

void TimeLineWindow::ScaleDocument() {
  Document* document = ActiveDocument();
  if (!RunScalingDialog(document, this, &TimeLineScaleFactor)) return;
  const float f = TimeLineScaleFactor;
  // Needs no selection: the check starts at the first object and covers the tree. The question
  // comes up only when keys would merge.
  if (RescaleMergesKeysInTree(document->GetFirstObject(), f, WholeFps()) &&
      !AskYesNo(this, kOverlappingKeysQuestion)) {
    return;
  }
  ScaleAnimDocument(document, f);
  PostTimeLineChange(2);
}

// The same step as a double click on the key.
void TimeLineWindow::EditData() {
  // Nothing is posted here, and a missing key has already been reported.
  if (Key* key = RequireSelectedKey(this)) EditKey(ActiveDocument(), key);
}

void TimeLineWindow::EditTime() {
  Document* document = ActiveDocument();
  const AnimSelection selection = FindAnimSelection(document);
  // The key is tried first, so the sequence branch runs only when no key is selected.
  if (Key* key = selection.key) {
    Sequence* sequence = key->GetSequence();
    if (!sequence) return;
    Time t = key->GetTime();
    // The time may not leave the key's sequence; both of its ends are allowed.
    if (!RunKeyTimeDialog(document, this, &t, sequence->GetStart(), sequence->GetEnd())) return;
    Finish(MoveAnimKeyTo(document, key, t, WholeFps()), 0);
  } else if (Sequence* sequence = selection.sequence) {
    // The dialog works on a copy, so Cancel leaves the sequence as it was.
    SequenceSpan span = SpanOf(sequence);
    if (!RunSequenceDialog(document, this, sequence->GetTrack(), &span.start, &span.end, &span.loops, &span.soft,
                           sequence, sequence->GetObject())) {
      return;
    }
    // The new span may lie beyond a neighbour: moving 10 to 20 to 60 to 70 puts the sequence
    // behind one at 40 to 50.
    Finish(StoreAnimSequence(document, sequence, span), 0);
  } else {
    ShowMessage(this, kPleaseSelectSequenceOrKey);
  }
}

}  // namespace vorlan
