/*
 * Supplies the default behaviour of a track and the shared code for finding its owner and copying
 * it. Defaults for optional abilities quietly answer a neutral value, while those a concrete class
 * has to replace leave a trace text. Clone allocates through the registry entry and then fills the
 * copy with CopyTo, which relies on the virtual CopyData.
 */
#include "scene/track.h"

#include "platform/os/debug_trace.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

void WrongTrackType() {
  DebugTrace("Falscher Spur-Typ");
}

}  // namespace

SceneObject* Track::GetObject() {
  ListNode* head = FindHead();
  // The call is virtual, so an owner can only come from an override in the class of the head. This
  // body just searches.
  return head ? static_cast<Track*>(head)->GetObject() : nullptr;
}

void Track::CopyData(Track*, RemapTable*) {}

int32_t Track::GetDataLevel() {
  return 0;
}

void Track::WriteData(DataStream*) {}

int32_t Track::ReadData(DataStream*, int32_t) {
  return 1;
}

void Track::GetName(char* buffer) {
  // The name is emptied first, so the caller gets a terminated string even from the default.
  if (buffer) buffer[0] = 0;
  WrongTrackType();
}

int32_t Track::GetType() {
  WrongTrackType();
  return 0;
}

void Track::Animate(Document*, SceneObject*, const Time&) {
  WrongTrackType();
}

int32_t Track::GetBaseType() {
  WrongTrackType();
  return 0;
}

int32_t Track::GetSequenceType() {
  WrongTrackType();
  return 0;
}

int32_t Track::GetKeyType() {
  WrongTrackType();
  return 0;
}

int32_t Track::GetPass() {
  return 0;
}

int32_t Track::MovesPosition() {
  return 0;
}

int32_t Track::MovesScale() {
  return 0;
}

int32_t Track::MovesRotation() {
  return 0;
}

int32_t Track::HasPSRKeys() {
  return 0;
}

void Track::RemapLinks(RemapTable*) {}

void Track::MarkUsedMaterials() {}

int32_t Track::RunsInRestrictedPass() {
  return 1;
}

Document* Track::GetDocument() {
  SceneObject* object = GetObject();
  return object ? object->GetDocument() : nullptr;
}

int32_t Track::CopyTo(Track* destination, RemapTable* table, int32_t) {
  CopyData(destination, table);
  // The flags are set after CopyData, so the source's flags win over any that an override may have
  // set.
  destination->SetFlags(GetFlags());
  return 1;
}

Track* Track::Clone(RemapTable* table, int32_t keepStamp) {
  const TypeEntry* entry = GetTypeEntry();
  if (!entry || !entry->pointer) return nullptr;
  Track* clone = reinterpret_cast<TrackAllocator>(entry->pointer)();
  if (!clone) return nullptr;
  // Clone finds the allocator through this entry, so the copy needs it to be cloned in turn.
  clone->SetTypeEntry(entry);
  if (keepStamp) clone->SetStamp(GetStamp());
  if (!CopyTo(clone, table, keepStamp)) {
    clone->Delete(1);
    return nullptr;
  }
  return clone;
}

}  // namespace vorlan
