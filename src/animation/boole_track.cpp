/*
 * Combines the object that carries the track with a second one found by name, and gives both the
 * parts of the result as their caches. The key stores, copies, saves and edits the settings; the
 * track reads them from the key it is handed, has the Boolean computed and passes the first two
 * parts to HandBooleanResultToCaches, which fits them to the operands level by level.
 */
#include "animation/boole_track.h"

#include <cstring>

#include "animation/object_name_key.h"
#include "geometry/boolean/boolean_command.h"
#include "geometry/boolean/boolean_engine.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"

namespace vorlan {

void BooleKey::CopyData(Key* destination, RemapTable*) {
  if (destination && destination->GetType() == GetType()) static_cast<BooleKey*>(destination)->data = data;
}

int32_t BooleKey::GetDataLevel() {
  return 0;
}

// Saves at most one character less than each name buffer holds. Read takes the fields back in this
// same order.
void BooleKey::Write(DataStream* stream, RemapTable*) {
  stream->WriteString(data.object_a, kBooleanNameLength - 1);
  stream->WriteString(data.object_b, kBooleanNameLength - 1);
  stream->WriteLong(data.mode);
}

int32_t BooleKey::Read(DataStream* stream, int32_t level, RemapTable*) {
  if (level < 0) return 1;
  stream->ReadString(data.object_a, kBooleanNameLength - 1);
  stream->ReadString(data.object_b, kBooleanNameLength - 1);
  stream->ReadLong(&data.mode);
  return 1;
}

int32_t BooleKey::GetValueCount() {
  return 0;
}

int32_t BooleKey::GetValue(float*, const Time&, Key*, float) {
  return 1;
}

int32_t BooleKey::Edit(DialogWindow* window) {
  SceneObject* object = GetObject();
  Document* document = object ? object->GetDocument() : nullptr;
  if (!document) return 0;
  // A is the owner, also when the dialog is cancelled. The dialog edits a
  // copy with B terminated: B read from a file need not be.
  CopyObjectName(object, data.object_a);
  BooleanSettings settings = data;
  settings.object_b[kBooleanNameLength - 1] = 0;
  if (!RunBooleanDialog(document, window, &settings, 1)) return 0;
  data = settings;
  return 1;
}

void BooleTrack::Apply(Document* document, SceneObject* object, Key* key, const float*) {
  auto* settings = &static_cast<BooleKey*>(key)->data;
  // A name read from a file need not be terminated.
  ObjectNameRecord nameB;
  static_assert(sizeof nameB.name == sizeof settings->object_b);
  std::memcpy(nameB.name, settings->object_b, sizeof nameB.name);
  SceneObject* b = FindNamedObject(document, nameB);
  if (!b) return;
  SceneObject* result = nullptr;
  const int32_t code = ComputeBoolean(document, object, b, settings->mode, nullptr, 1, &result);
  if (code == 0 && result) {
    SceneObject* partA = result->GetDown();
    // Must be read before partA is handed over, because that unlinks partA from its neighbour.
    SceneObject* partB = partA ? partA->GetNext() : nullptr;
    HandBooleanResultToCaches(object, partA);
    HandBooleanResultToCaches(b, partB);
  }
  if (result) result->Delete(1);
}

void HandBooleanResultToCaches(SceneObject* target, SceneObject* part) {
  if (!target || !part) return;
  part->Unlink();
  const bool sameType = target->GetType() == part->GetType();
  if (sameType) {
    target->SetCache(part);
    part->Update();
  }
  // Each pair is taken out before the next child is asked for.
  SceneObject* targetChild = target->GetDown();
  SceneObject* partChild = part->GetDown();
  // Stops at the end of the shorter list: with three target children and two part children, the
  // third target child gets no cache here.
  while (targetChild && partChild) {
    SceneObject* nextPart = partChild->GetNext();
    HandBooleanResultToCaches(targetChild, partChild);
    targetChild = targetChild->GetNext();
    partChild = nextPart;
  }
  // Comes last because the matched children had to be taken out first; unmatched ones are still
  // under the part.
  if (!sameType) part->Delete(1);
}

}  // namespace vorlan
