// The end of a scene load: lights take their flares' colours, items find their
// parents and go into the document, tracks that do not change become plain
// values, and the camera becomes the active one.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "animation/object_name_key.h"
#include "animation/path_tracks.h"
#include "filters/kit/bounded_strings.h"
#include "scene/documents/tree_levels.h"
#include "filters/lightwave/lightwave_scene_state.h"
#include "objects/light_object.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/os/memory.h"
#include "scene/documents/document.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/time.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

constexpr int32_t kMaxLoops = 1000000;

LightData* DataOf(SceneObject* light) {
  return &static_cast<LightObject*>(light)->data;
}

bool IsLight(SceneObject* object) {
  return object && object->GetType() == OBJECT_LIGHT;
}

Sequence* FirstSequence(SceneObject* object, int32_t type) {
  Track* track = object->FindTrack(type);
  return track ? track->GetFirstSequence() : nullptr;
}

void DeleteTrack(SceneObject* object, int32_t type) {
  if (Track* track = object->FindTrack(type)) track->Delete(1);
}

// The value a key compares by: the first vector of PSR keys; strength and glow
// strength of light keys.
Vector KeyValue(Key* key, int32_t type) {
  if (type == TRACK_LIGHT) {
    const LightData& d = static_cast<LightKey*>(key)->data;
    return Vector(d.strength, d.glow_strength, 0.0f);
  }
  return PSRKeyData::Of(key)->value;
}

void SetObjectValue(SceneObject* object, int32_t type, const Vector& v, bool flare) {
  switch (type) {
    case TRACK_POSITION:
      object->SetPosition(v.x, v.y, v.z);
      break;
    case TRACK_SCALE:
      object->SetScale(v.x, v.y, v.z);
      break;
    case TRACK_DIRECTION:
      object->SetRotation(v.x, v.y, v.z);
      break;
    default:
      if (!IsLight(object)) break;
      if (flare) DataOf(object)->glow_strength = v.y;
      else DataOf(object)->strength = v.x;
  }
}

// A track whose keys never change becomes the object's value; otherwise its
// looping sequence repeats up to the latest key of the scene.
void SimplifyTrack(SceneObject* object, int32_t type, double latest, int32_t fps, bool flare) {
  Track* track = object->FindTrack(type);
  if (!track) return;
  Sequence* sequence = track->GetFirstSequence();
  Key* first = sequence ? sequence->GetFirstKey() : nullptr;
  bool constant = !sequence || sequence->GetKeyCount() < 2;
  if (!constant) {
    constant = true;
    Vector previous = KeyValue(first, type);
    for (Key* key = first->GetNext(); key; key = key->GetNext()) {
      const Vector value = KeyValue(key, type);
      if (VectorNotEqual(&value, &previous)) constant = false;
      previous = value;
    }
  }
  if (constant) {
    if (first) SetObjectValue(object, type, KeyValue(first, type), flare);
    track->Delete(1);
    return;
  }
  if (sequence->GetLoops() > 0) {
    const double end = sequence->GetEnd().Get();
    const double frame = 1.0 / double(fps > 0 ? fps : 30);
    // Far-off frames must not overflow the count.
    double loops = 0.0;
    if (end > 0.0) loops = std::trunc((latest + end + frame) / (end + frame)) - 1.0;
    sequence->SetLoops(loops > 0.0 ? int32_t(std::min(loops, double(kMaxLoops))) : 0);
  }
}

// The n-th item that is not a bone; 0 when there is none.
// The items that are not bones, in order: the n-th is at n - 1.
std::vector<int32_t> NonBones(const SceneItemEntry* items, int32_t count) {
  std::vector<int32_t> out;
  for (int32_t i = 1; i <= count; ++i) {
    if (!items[i].bone) out.push_back(i);
  }
  return out;
}

void FinishFlare(SceneObject* light) {
  SceneObject* flare = light->GetDown();
  if (!IsLight(flare)) return;
  LightData* f = DataOf(flare);
  if (f->reflex_r == 0.0f) {
    f->reflex_r = 1.0f;
    f->glows[0].r = f->glows[1].r = 1.0f;
    f->beams[0].r = 1.0f;
    f->ring_r = 1.0f;
  }
  f->color = DataOf(light)->color;
}

void ResolveAlignTracks(SceneObject* object, const SceneItemEntry* items, int32_t count, const Time& latest) {
  if (Sequence* path = FirstSequence(object, TRACK_ALIGN_TO_PATH)) path->SetEnd(latest);
  Sequence* target = FirstSequence(object, TRACK_ALIGN_TO_OBJECT);
  if (!target) return;
  target->SetEnd(latest);
  if (auto* key = static_cast<AlignToObjectKey*>(target->GetFirstKey())) {
    const int32_t n = std::atoi(key->data.name);
    if (n > 0 && n <= count && items[n].object) CopyStringBounded(key->data.name, items[n].object->GetName(), kObjectNameLength);
    else CopyStringBounded(key->data.name, "??", kObjectNameLength);
  }
}

// Light keys carry the whole light record; the flare's keys scale it by their
// envelope value as the flare options say.
void FillLightKeys(SceneObject* light) {
  if (Sequence* sequence = FirstSequence(light, TRACK_LIGHT)) {
    for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
      LightData& d = static_cast<LightKey*>(key)->data;
      const float strength = d.strength;
      d = *DataOf(light);
      d.strength = strength;
    }
  }
  SceneObject* flare = light->GetDown();
  Sequence* sequence = IsLight(flare) ? FirstSequence(flare, TRACK_LIGHT) : nullptr;
  if (!sequence) return;
  const LightData& base = *DataOf(flare);
  for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
    LightData& d = static_cast<LightKey*>(key)->data;
    const float v = d.glow_strength;
    d = base;
    if (base.glow_preset) {
      if (v > 1.5f) {
        d.glow_strength *= v;
      } else {
        const float s = 2.0f * v / 3.0f;
        for (LensGlow& glow : d.glows) glow.size *= s;
        for (LensBeam& beam : d.beams) beam.size *= s;
        d.ring_color.Scale(s);
      }
    }
    if (base.reflex_preset) d.reflex_strength = v * base.reflex_strength;
  }
}

void FinishItemTracks(LightwaveSceneState* s, SceneObject* object, const Time& latest) {
  const int32_t fps = s->document->GetFps();
  ResolveAlignTracks(object, s->items, s->itemCount, latest);
  for (int32_t type : {int32_t(TRACK_POSITION), int32_t(TRACK_SCALE), int32_t(TRACK_DIRECTION), int32_t(TRACK_LIGHT)})
    SimplifyTrack(object, type, s->latestKey, fps, false);
  SceneObject* flare = IsLight(object) ? object->GetDown() : nullptr;
  if (IsLight(flare)) SimplifyTrack(flare, TRACK_LIGHT, s->latestKey, fps, true);
  if (object->FindTrack(TRACK_ALIGN_TO_PATH) && !FirstSequence(object, TRACK_POSITION))
    DeleteTrack(object, TRACK_ALIGN_TO_PATH);
  if (FirstSequence(object, TRACK_ALIGN_TO_PATH) || FirstSequence(object, TRACK_ALIGN_TO_OBJECT))
    DeleteTrack(object, TRACK_DIRECTION);
  for (int32_t type : {TRACK_POSITION, TRACK_SCALE, TRACK_DIRECTION}) {
    if (Sequence* sequence = FirstSequence(object, type)) SetSequenceTangents(sequence);
  }
  if (IsLight(object)) FillLightKeys(object);
}

}  // namespace

void FinishLightwaveScene(LightwaveSceneState* s) {
  SceneItemEntry* items = s->items;
  const int32_t count = s->itemCount;
  if (!items || !s->document) return;
  for (int32_t i = 1; i <= count; ++i) {
    SceneObject* object = items[i].object;
    if (!IsLight(object)) continue;
    FinishFlare(object);
    DeleteTrack(object, TRACK_SCALE);
  }
  // Parents: bones count every item, other items only those that are not bones.
  const std::vector<int32_t> nonBones = NonBones(items, count);
  for (int32_t i = 1; i <= count; ++i) {
    SceneObject* object = items[i].object;
    const int32_t n = items[i].parent;
    int32_t parent = 0;
    if (n >= 1 && n <= count) parent = items[i].bone ? n : n <= int32_t(nonBones.size()) ? nonBones[size_t(n - 1)] : 0;
    SceneObject* parentObject = parent > 0 ? items[parent].object : nullptr;
    // A cycle, or a chain deeper than the own format reads, leaves the item on the top level.
    if (parentObject && !CanHangUnder(object, parentObject)) parentObject = nullptr;
    s->document->InsertObject(object, parentObject, nullptr, 1);
  }
  // Children of a pivoted item move against the pivot.
  for (int32_t i = 1; i <= count; ++i) {
    const Vector& pivot = items[i].pivot;
    if (!HasPivot(items[i])) continue;
    for (SceneObject* child = items[i].object->GetDown(); child; child = child->GetNext()) {
      Sequence* sequence = FirstSequence(child, TRACK_POSITION);
      for (Key* key = sequence ? sequence->GetFirstKey() : nullptr; key; key = key->GetNext())
        VectorSub(PSRKeyData::Of(key)->value, PSRKeyData::Of(key)->value, pivot);
    }
  }
  Time latest;
  latest.SetSeconds(s->latestKey);
  for (int32_t i = 1; i <= count; ++i) FinishItemTracks(s, items[i].object, latest);
  if (s->camera > 0) {
    s->document->SetActiveCamera(items[s->camera].object);
    SetCameraFocalLength(items[s->camera].object, s->focal);
  }
  // The document owns the items now.
  s->itemCount = 0;
  s->document->SetTime(Time(), 1, 1, 0, 0);
}

}  // namespace vorlan
