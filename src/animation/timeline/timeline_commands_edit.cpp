// The Time Line's commands that create, rescale and edit: New Track, plug-in
// tracks, New Sequence, New Key, Scale, Scale Document, Edit Data and Edit Time.
#include <algorithm>
#include <cmath>

#include "animation/dialogs/sequence_dialog.h"
#include "animation/dialogs/timeline_dialogs.h"
#include "animation/plugin_track.h"
#include "animation/timeline/timeline_commands.h"
#include "animation/timeline/timeline_commands_support.h"
#include "animation/timeline/timeline_rescale.h"
#include "animation/timeline/timeline_selection.h"
#include "animation/timeline/timeline_window.h"
#include "platform/os/hook.h"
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

constexpr NewTrackItem kNewTrackItems[] = {
    {40206, 5202}, {40207, 5203}, {40208, 5204}, {40209, 5208}, {40211, 5209}, {40409, 5207}, {40430, 5205},
    {40434, 5206}, {40205, 5201}, {40425, 5210}, {40441, 5211}, {40440, 5213}, {40442, 5212}, {40437, 5222},
    {40466, 5224}, {40218, 5215}, {40492, 5225}, {40217, 5214}, {40221, 5217}, {40392, 5219}, {40438, 5223},
    {40435, 5220}, {40436, 5221}, {40220, 5216}, {40222, 5218},
};

Hook<KeyTimeDialog> keyTimeDialog;

// Appends the track to the object, records it and selects it; 0 (the track
// freed) when the step cannot be recorded.
int32_t AddNewTrack(SceneObject* object, Track* track) {
  object->InsertTrack(track, 0);
  if (!RecordUndo(UNDO_TRACK_NEW, track)) {
    track->Delete(1);
    return 0;
  }
  SelectAnimTrack(track);
  return 1;
}

// The object a new track goes to; without one the message that asks for it.
SceneObject* RequireOwner(DialogWindow* window) {
  SceneObject* object = FindActiveAnimOwner();
  if (!object) ShowMessage(window, kPleaseSelectObject);
  return object;
}

// The factor that ends a scaled sequence one frame before next starts. A
// repeating sequence keeps its pass frame, so the passes share what is left.
float FactorBeforeNeighbour(Sequence* sequence, Sequence* next, int32_t fps) {
  Time totalEnd;
  sequence->GetTotalEnd(totalEnd, fps);
  const double start = sequence->GetStart().Get();
  if (Time::Equal(sequence->GetStart(), totalEnd)) return 1.0f;
  const double frame = 1.0 / std::max(fps, 1);
  const double room = (double(next->GetStart().Get()) - start) / (sequence->GetLoops() + 1.0) - frame;
  const double span = double(sequence->GetEnd().Get()) - start;
  if (!(span > 0.0)) return 1.0f;
  return float(std::max(room / span, 0.001));
}

// 1 when the sequence scaled about its start by factor reaches next.
int32_t ReachesNeighbour(Sequence* sequence, Sequence* next, float factor, int32_t fps) {
  Time f, end, totalEnd;
  f.SetSeconds(double(factor));
  const Time& start = sequence->GetStart();
  Time::Sub(end, sequence->GetEnd(), start);
  Time::Mul(end, end, f);
  Time::Add(end, end, start).Quantize(fps);
  Sequence::TotalEndOf(totalEnd, start, end, sequence->GetLoops(), fps);
  return Time::GreaterEqual(totalEnd, next->GetStart());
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
  auto* track = dynamic_cast<PluginTrack*>(AllocTrack(TRACK_PLUGIN));
  if (!track) return nullptr;
  track->SetPlugin(hook->GetStamp().low, hook->GetStamp().high, hook->trackId, hook->name);
  return track;
}

int32_t TimeLineWindow::NewTrack(int32_t type) {
  SceneObject* object = RequireOwner(this);
  Track* track = object ? AllocTrack(type) : nullptr;
  return track ? AddNewTrack(object, track) : 0;
}

void TimeLineWindow::NewPluginTrack(int32_t index) {
  SceneObject* object = RequireOwner(this);
  auto* hook = object ? static_cast<ScriptTrackHook*>(FindHookOfKind(SCRIPT_HOOK_TRACK, index)) : nullptr;
  Track* track = hook ? CreatePluginTrack(hook, ActiveDocument()) : nullptr;
  if (track && AddNewTrack(object, track)) PostTimeLineChange(2);
}

int32_t TimeLineWindow::NewSequence(const Time& start, const Time& end) {
  Track* track = FindActiveAnimTrack();
  if (!track) {
    if (Sequence* sequence = FindActiveAnimSequence()) {
      track = sequence->GetTrack();
    } else if (Key* key = FindActiveAnimKey()) {
      track = key->GetTrack();
    }
  }
  if (!track) {
    ShowMessage(this, kPleaseSelectTrackSequenceOrKey);
    return 0;
  }
  Time from = start, to = end;
  int32_t loops = 0, soft = 0;
  if (!RunSequenceDialog(ActiveDocument(), this, track, &from, &to, &loops, &soft, nullptr, track->GetObject())) {
    return 0;
  }
  Sequence* sequence = AllocSequence(track);
  if (!sequence) return 0;
  // Not yet in the document, the sequence does not snap to frames by itself.
  from.Quantize(WholeFps());
  to.Quantize(WholeFps());
  sequence->SetStart(from);
  sequence->SetEnd(to);
  sequence->SetLoops(loops);
  sequence->SetSoft(soft);
  SelectAnimSequence(sequence);
  if (!track->InsertSequence(sequence) || !RecordUndo(UNDO_SEQUENCE_NEW, sequence)) {
    sequence->Delete(1);
    return 0;
  }
  return 1;
}

void TimeLineWindow::NewKey() {
  Sequence* sequence = FindActiveAnimSequence();
  if (!sequence) {
    Key* selected = FindActiveAnimKey();
    sequence = selected ? selected->GetSequence() : nullptr;
  }
  if (!sequence) {
    ShowMessage(this, kPleaseSelectSequenceOrKey);
    return;
  }
  Key* key = AllocKey(sequence->GetTrack());
  if (!key) return;
  Time t = sequence->GetStart();
  if (!RunKeyTimeDialog(ActiveDocument(), this, &t, sequence->GetStart(), sequence->GetEnd())) {
    key->Delete(1);
    return;
  }
  t.Quantize(WholeFps());
  key->SetTime(t);
  // A key it replaces comes back only with a copy of the sequence.
  const int32_t replaces = sequence->FindKeyAt(t) != nullptr;
  if (replaces && !RecordUndo(UNDO_SEQUENCE_DATA, sequence)) {
    key->Delete(1);
    return;
  }
  if (!sequence->InsertKey(key)) {
    key->Delete(1);
    if (replaces) DiscardUndo();
    return;
  }
  if (!replaces && !RecordUndo(UNDO_KEY_NEW, key)) {
    key->Delete(1);
    return;
  }
  key->SetFromObject();
  SelectAnimKey(key);
  PostTimeLineChange(2);
}

void TimeLineWindow::Scale() {
  Document* document = ActiveDocument();
  const int32_t fps = WholeFps();
  if (Sequence* sequence = FindActiveAnimSequence()) {
    if (!RunScalingDialog(document, this, &TimeLineScaleFactor)) return;
    float f = TimeLineScaleFactor;
    Sequence* next = sequence->GetNext();
    if (next && ReachesNeighbour(sequence, next, f, fps)) {
      f = FactorBeforeNeighbour(sequence, next, fps);
      // The factor's rounding to milliseconds may still reach the neighbour.
      while (f > 0.001f && ReachesNeighbour(sequence, next, f, fps)) f -= 0.001f;
    }
    const Time origin = sequence->GetStart();
    if (RescaleMergesKeys(sequence, f, origin, fps) && !AskYesNo(this, kOverlappingKeysQuestion)) return;
    if (!RecordUndo(UNDO_SEQUENCE_DATA, sequence)) return;
    RescaleSequence(sequence, f, origin);
  } else if (Track* track = FindActiveAnimTrack()) {
    if (!RunScalingDialog(document, this, &TimeLineScaleFactor)) return;
    const float f = TimeLineScaleFactor;
    if (RescaleMergesKeysInTrack(track, f, fps) && !AskYesNo(this, kOverlappingKeysQuestion)) return;
    if (!RecordUndo(UNDO_TRACK_DATA, track)) return;
    RescaleTrack(track, f);
  } else if (SceneObject* object = FindActiveAnimObject()) {
    if (!RunScalingDialog(document, this, &TimeLineScaleFactor)) return;
    const float f = TimeLineScaleFactor;
    if (RescaleMergesKeysInObject(object, f, fps) && !AskYesNo(this, kOverlappingKeysQuestion)) return;
    if (!RecordUndo(UNDO_OBJECT_FULL, object)) return;
    RescaleObject(object, f);
  } else {
    ShowMessage(this, kPleaseSelectSequenceOrTrack);
    return;
  }
  PostTimeLineChange(2);
}

void TimeLineWindow::ScaleDocument() {
  Document* document = ActiveDocument();
  if (!RunScalingDialog(document, this, &TimeLineScaleFactor)) return;
  const float f = TimeLineScaleFactor;
  if (RescaleMergesKeysInTree(document->GetFirstObject(), f, WholeFps()) &&
      !AskYesNo(this, kOverlappingKeysQuestion)) {
    return;
  }
  RescaleObjectTree(document->GetFirstObject(), f);
  // No undo step, but the document must still count as changed.
  document->SetChanged();
  PostTimeLineChange(2);
}

// The same step as a double click on the key.
void TimeLineWindow::EditData() {
  if (Key* key = RequireSelectedKey(this)) EditKey(ActiveDocument(), key);
}

void TimeLineWindow::EditTime() {
  Document* document = ActiveDocument();
  if (Key* key = FindActiveAnimKey()) {
    Sequence* sequence = key->GetSequence();
    if (!sequence) return;
    Time t = key->GetTime();
    if (!RunKeyTimeDialog(document, this, &t, sequence->GetStart(), sequence->GetEnd())) return;
    t.Quantize(WholeFps());
    // The key keeps its place in time order; one it lands on comes back only
    // with a copy of the sequence.
    Key* other = sequence->FindKeyAt(t);
    const int32_t recorded = other && other != key ? RecordUndo(UNDO_SEQUENCE_DATA, sequence)
                                                   : RecordUndo(UNDO_KEY_DATA, key);
    if (!recorded) return;
    ListNode::Remove(key);
    key->SetTime(t);
    if (!sequence->InsertKey(key)) key->Delete(1);
  } else if (Sequence* sequence = FindActiveAnimSequence()) {
    Time start = sequence->GetStart(), end = sequence->GetEnd();
    int32_t loops = sequence->GetLoops(), soft = sequence->GetSoft();
    Track* track = sequence->GetTrack();
    if (!RunSequenceDialog(document, this, track, &start, &end, &loops, &soft, sequence, sequence->GetObject())) {
      return;
    }
    if (!RecordUndo(UNDO_SEQUENCE_DATA, sequence)) return;
    StoreSequenceData(sequence, start, end, loops, soft);
  } else {
    ShowMessage(this, kPleaseSelectSequenceOrKey);
    return;
  }
  PostTimeLineChange(2);
}

}  // namespace vorlan
