/*
 * Supplies the type answers of the visibility track and the storage, copying and editing of its
 * key. A key holds one real, which Write and Read pass through the stream and GetValue hands out
 * unblended.
 */
#include "animation/visibility_track.h"

#include "animation/dialogs/key_dialogs.h"
#include "platform/os/res_string.h"
#include "scene/files/data_stream.h"

namespace vorlan {

namespace {

constexpr int32_t kNameVisibility = 6138;

}  // namespace

void VisibilityTrack::GetName(char* buffer) {
  LoadResString(kNameVisibility, buffer);
}

int32_t VisibilityTrack::GetType() {
  return TRACK_VISIBILITY;
}

void VisibilityTrack::Animate(Document*, SceneObject*, const Time&) {}

int32_t VisibilityTrack::GetBaseType() {
  return TRACK_VISIBILITY;
}

// With track id 5201 this is 5301, and the key type below is 5401; both must match what the
// sequence and key classes answer.
int32_t VisibilityTrack::GetSequenceType() {
  return TRACK_VISIBILITY + 100;
}

int32_t VisibilityTrack::GetKeyType() {
  return TRACK_VISIBILITY + 200;
}

int32_t VisibilityKey::GetTrackType() {
  return TRACK_VISIBILITY;
}

int32_t VisibilityKey::GetType() {
  return TRACK_VISIBILITY + 200;
}

// A null destination or a key of another class is left as it is.
void VisibilityKey::CopyData(Key* destination, RemapTable*) {
  if (auto* key = dynamic_cast<VisibilityKey*>(destination)) key->visibility = visibility;
}

int32_t VisibilityKey::GetDataLevel() {
  return 0;
}

void VisibilityKey::Write(DataStream* stream, RemapTable*) {
  stream->WriteReal(visibility);
}

int32_t VisibilityKey::Read(DataStream* stream, int32_t level, RemapTable*) {
  // A negative level reads nothing and keeps the present value.
  if (level >= 0) stream->ReadReal(&visibility);
  return 1;
}

int32_t VisibilityKey::GetValueCount() {
  return 1;
}

int32_t VisibilityKey::GetValue(float* out, const Time&, Key*, float) {
  out[0] = visibility;
  return 1;
}

int32_t VisibilityKey::Edit(DialogWindow* window) {
  Document* document = GetDocument();
  // A key in no document cannot be edited and keeps its value.
  if (!document) return 0;
  return RunVisibilityKeyDialog(document, window, &visibility);
}

}  // namespace vorlan
