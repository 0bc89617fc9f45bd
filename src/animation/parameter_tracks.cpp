/*
 * Drives texture tags and environment objects from their tracks, and lets the keys be stored,
 * edited and recorded from the object. A texture track is evaluated into blended values plus a
 * local time; that time then selects the two keys whose materials fade into each other, and the
 * result goes into the tag matched by the track's place among the object's texture tracks. An
 * environment track copies the stepped fields from the key in force and then lays the blended
 * values over them. The environment dialog comes through a hook and must be installed before its
 * keys can be edited.
 */
#include "animation/parameter_tracks.h"

#include "animation/object_name_key.h"
#include "platform/os/hook.h"
#include "scene/documents/document.h"
#include "scene/material.h"
#include "scene/remap_table.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/tag_dialogs.h"

namespace vorlan {

namespace {

Hook<EnviromentKeyDialog> enviromentKeyDialog;

double Seconds(const Time& time) {
  return double(time.Get());
}

// Texture tracks of the object listed before the track.
int32_t TextureTracksBefore(SceneObject* object, Track* track) {
  // Counting stops at the track itself, so the first texture track gets 0. Inserting or removing
  // an earlier texture track shifts the tag that each later one drives.
  int32_t n = 0;
  for (Track* t = object->GetFirstTrack(); t && t != track; t = t->GetNext()) {
    if (t->GetType() == TRACK_TEXTURE) ++n;
  }
  return n;
}

// Needs a key to start from; a null one would be dereferenced.
Key* LastKey(Key* first) {
  Key* key = first;
  while (key->GetNext()) key = key->GetNext();
  return key;
}

}  // namespace

EnviromentKeyDialog SetEnviromentKeyDialog(EnviromentKeyDialog dialog) {
  return enviromentKeyDialog.Set(dialog);
}

int32_t TextureKey::GetTrackType() {
  return TRACK_TEXTURE;
}

int32_t TextureKey::GetType() {
  return TRACK_TEXTURE + 200;
}

void TextureKey::CopyData(Key* destination, RemapTable* table) {
  if (TextureTagData* to = GetTextureKeyData(destination)) data.CopyTo(to, table);
}

int32_t TextureKey::GetDataLevel() {
  return TextureTagData::GetVersion();
}

void TextureKey::Write(DataStream* stream, RemapTable* table) {
  data.Write(stream, table);
}

int32_t TextureKey::Read(DataStream* stream, int32_t level, RemapTable* table) {
  // A negative level reads nothing and leaves the record as it is, yet still counts as success.
  if (level >= 0) data.Read(stream, level, table);
  return 1;
}

int32_t TextureKey::GetValueCount() {
  return TextureTagData::GetValueCount();
}

int32_t TextureKey::GetValue(float* out, const Time&, Key*, float) {
  data.GetValues(out);
  return 1;
}

// A key without a material may still blend toward one: both links follow.
void TextureKey::RemapLinks(RemapTable* table) {
  if (table) data.RemapLinks(table);
}

void TextureKey::MarkUsedMaterials() {
  if (data.material) data.material->SetUsedMark();
}

int32_t TextureKey::Edit(DialogWindow* window) {
  Document* document = GetDocument();
  if (!document) return 0;
  // Edited as a copy: Cancel leaves the key untouched.
  TextureTagData copy;
  data.CopyTo(&copy, nullptr);
  TextureTagDialog dialog(&copy, document);
  if (!RunTagDialog(&dialog, &copy, int32_t(sizeof copy), document, window)) return 0;
  copy.CopyTo(&data, nullptr);
  return 1;
}

int32_t TextureKey::SetFromObject() {
  TextureTagData* tag = FindDrivenTextureTag(GetObject(), GetTrack());
  if (!tag) return 0;
  tag->CopyTo(&data, nullptr);
  return 1;
}

TextureTagData* FindDrivenTextureTag(SceneObject* object, Track* track) {
  if (!object || !track) return nullptr;
  return static_cast<TextureTagData*>(object->GetTagData(TAG_TEXTURE, TextureTracksBefore(object, track)));
}

int32_t FindTextureKeys(Document* document, SceneObject*, Key* first, const Time& t, float* f, Key** k1, Key** k2) {
  *k1 = *k2 = nullptr;
  *f = 0.0f;
  Sequence* sequence = first ? first->GetSequence() : nullptr;
  if (!sequence || !first->GetNext()) return 0;
  // Stops at the last key strictly before t, or stays on the first key. With keys at 0, 50 and
  // 100, t = 50 still gives the pair 0 and 50, with a fade of 1.
  Key* a = first;
  while (Time::Less(a->GetTime(), t) && a->GetNext() && Time::Less(a->GetNext()->GetTime(), t)) a = a->GetNext();
  Key* b = a->GetNext();
  double from = Seconds(a->GetTime());
  double to = b ? Seconds(b->GetTime()) : from;
  if (sequence->GetSoft()) {
    const int32_t fps = document && document->GetFps() > 0 ? document->GetFps() : 1;
    // One pass includes the frame that leads from the end back to the start: a sequence from 0 to
    // 110 lasts 111 frames.
    const double pass = Seconds(sequence->GetEnd()) - Seconds(sequence->GetStart()) + 1.0 / fps;
    // Only the first key can lie after t here, since the walk moves on only to keys before t.
    if (Time::Greater(a->GetTime(), t)) {
      // Before the first key: the wrap from the last key of the previous pass.
      b = first;
      a = LastKey(first);
      from = Seconds(a->GetTime()) - pass;
      to = Seconds(b->GetTime());
    } else if (!b) {
      b = first;
      // The first key of the next pass: with keys at 0 and 100 and a pass of 111 frames, t = 105
      // fades by 5 / 11.
      to = Seconds(first->GetTime()) + pass;
    }
  } else if (!b) {
    *k1 = a;
    return 1;
  }
  *k1 = a;
  *k2 = b;
  // Two keys at the same time would divide by zero, so they give 0. The clamp below also holds the
  // fade at 0 before the first key of a sequence that isn't soft.
  const double share = to > from ? (Seconds(t) - from) / (to - from) : 0.0;
  *f = share > 0.0 ? (share < 1.0 ? float(share) : 1.0f) : 0.0f;
  return 1;
}

void TextureTrack::Animate(Document* document, SceneObject* object, const Time& time) {
  TextureTagData* tag = FindDrivenTextureTag(object, this);
  if (!tag) return;
  float values[kMaxKeyValues + 4];
  Key* key = Evaluate(time, values);
  const int32_t count = TextureTagData::GetValueCount();
  // The local time sits behind the tag's own values, hence one more value to check. Returning here
  // leaves the tag untouched.
  if (!key || !ValuesFinite(values, count + 1)) return;
  Time local;
  local.SetSeconds(values[count]);
  Sequence* sequence = key->GetSequence();
  float f;
  Key *k1, *k2;
  if (!sequence || !FindTextureKeys(document, object, sequence->GetFirstKey(), local, &f, &k1, &k2)) return;
  const TextureTagData* from = GetTextureKeyData(k1);
  if (!from) return;
  // The order matters: the copy brings the fields that aren't blended, and the blended values then
  // replace the key's own.
  from->CopyTo(tag, nullptr);
  tag->SetValues(values);
  tag->material = from->material;
  const TextureTagData* toward = GetTextureKeyData(k2);
  // Past the last key of a sequence that isn't soft there is no second key, so a fade left from an
  // earlier evaluation is cleared.
  tag->next_material = toward ? toward->material : nullptr;
  tag->material_blend = toward ? f : 0.0f;
}

void EnviromentTrack::Apply(Document*, SceneObject* object, Key* key, const float* values) {
  // Both types are checked because the casts below rely on them.
  if (object->GetType() != OBJECT_ENVIROMENT || key->GetType() != TRACK_ENVIROMENT + 200) return;
  auto* info = static_cast<EnviromentInfo*>(object->GetData());
  if (!info || !ValuesFinite(values, EnviromentInfo::GetValueCount())) return;
  const EnviromentInfo& inForce = static_cast<EnviromentKey*>(key)->data;
  info->sun.hour = inForce.sun.hour;
  info->sun.day = inForce.sun.day;
  info->sun.month = inForce.sun.month;
  info->sun.minutes = inForce.sun.minutes;
  info->sun.shadow = inForce.sun.shadow;
  info->fog_active = inForce.fog_active;
  info->sun_active = inForce.sun_active;
  // Must come last: it replaces the hour and minutes just copied with the blended time of day.
  info->SetValues(values);
}

int32_t EnviromentKey::Edit(DialogWindow* window) {
  Document* document = GetDocument();
  const EnviromentKeyDialog dialog = enviromentKeyDialog.Get();
  if (!document || !dialog) return 0;
  char name[kObjectNameLength];
  CopyObjectName(GetObject(), name);
  return dialog(document, window, name, &data);
}

int32_t EnviromentKey::SetFromObject() {
  SceneObject* object = GetObject();
  if (!object || object->GetType() != OBJECT_ENVIROMENT || !object->GetData()) return 0;
  data = *static_cast<EnviromentInfo*>(object->GetData());
  return 1;
}

}  // namespace vorlan
