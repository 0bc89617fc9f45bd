/*
 * Supplies the default behaviour of an animation key and the way from a key up to its document.
 * That way runs from the list head to the sequence, then to the track, the object and the
 * document, and a missing link anywhere gives null. Concrete keys override the operations that
 * trace an error here.
 */
#include "scene/tracks/key.h"

#include "platform/os/debug_trace.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/node_clone.h"
#include "scene/scene_object.h"
#include "scene/tracks/key_edits.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

void WrongKeyType() {
  DebugTrace("Wrong key type");
}

}  // namespace

Sequence* Key::GetSequence() {
  ListNode* head = FindHead();
  return head ? static_cast<Key*>(head)->GetSequence() : nullptr;
}

int32_t Key::GetTrackType() {
  WrongKeyType();
  return 0;
}

void Key::CopyData(Key*, RemapTable*) {
  WrongKeyType();
}

int32_t Key::GetType() {
  WrongKeyType();
  return 0;
}

int32_t Key::GetDataLevel() {
  WrongKeyType();
  return 0;
}

void Key::Write(DataStream*, RemapTable*) {
  WrongKeyType();
}

int32_t Key::Read(DataStream*, int32_t, RemapTable*) {
  WrongKeyType();
  return 0;
}

int32_t Key::GetValueCount() {
  return 0;
}

int32_t Key::GetValue(float*, const Time&, Key*, float) {
  return 0;
}

void Key::RemapLinks(RemapTable*) {}

void Key::MarkUsedMaterials() {}

int32_t Key::Edit(DialogWindow*) {
  return 1;
}

int32_t Key::SetFromObject() {
  return 0;
}

void Key::SetPluginId(int32_t) {}

void Key::SetTime(const Time& time) {
  NoteKeyEdit();
  time_ = time;
  // The time snaps down to the start of its frame: at 30 fps 7/100 s becomes 1/15 s. A key that
  // has no document yet keeps the time as given.
  if (Document* document = GetDocument()) time_.Quantize(document->GetFps());
}

int32_t Key::CopyTo(Key* destination, RemapTable* table) {
  destination->SetFlags(GetFlags());
  NoteKeyEdit();
  // Copying the field directly instead of calling SetTime keeps the exact time, without snapping
  // it to the frame rate of the destination's document.
  destination->time_ = time_;
  CopyData(destination, table);
  return 1;
}

Key* Key::Clone(RemapTable* table, int32_t keepStamp) {
  // The new key is allocated for the track of this one, which is null when the key is in no
  // sequence.
  return CloneNode(this, keepStamp, [this] { return AllocKey(GetTrack()); },
                   [&](Key* clone) { return CopyTo(clone, table); });
}

Track* Key::GetTrack() {
  Sequence* sequence = GetSequence();
  return sequence ? sequence->GetTrack() : nullptr;
}

SceneObject* Key::GetObject() {
  Track* track = GetTrack();
  return track ? track->GetObject() : nullptr;
}

Document* Key::GetDocument() {
  SceneObject* object = GetObject();
  return object ? object->GetDocument() : nullptr;
}

}  // namespace vorlan
