// The scene passes: every object's tracks write their values for the document's
// time, pass by pass over the whole tree; then the emitters step with the scene's
// particle forces, and the camera in use follows the camera cuts.
#include "scene/documents/document.h"
#include "scene/object_walk.h"
#include "scene/pointer_array.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

constexpr int32_t kPassCount = 5;
// A camera counts as cut in above this visibility.
constexpr float kCameraCutVisibility = 0.5f;

// One of the track's sequences has a first key at or before t and reaches t.
bool IsActiveAt(Track* track, const Time& t) {
  for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
    if (!s->GetFirstKey()) continue;
    Time first;
    Time end;
    s->GetFirstKeyTime(first);
    s->GetTotalEnd(end);
    if (Time::GreaterEqual(t, first) && Time::LessEqual(t, end)) return true;
  }
  return false;
}

bool SharesChannel(Track* a, Track* b) {
  return (a->MovesPosition() && b->MovesPosition()) || (a->MovesScale() && b->MovesScale()) ||
         (a->MovesRotation() && b->MovesRotation());
}

// Among tracks driving one channel, one that is active at t wins over those that
// are not; when none is, all run.
bool MayRun(Track* track, const Time& t) {
  if (!track->MovesPosition() && !track->MovesScale() && !track->MovesRotation()) return true;
  if (IsActiveAt(track, t)) return true;
  for (Track* other = static_cast<Track*>(track->GetPrev()); other && !other->IsHead();
       other = static_cast<Track*>(other->GetPrev())) {
    if (SharesChannel(track, other) && IsActiveAt(other, t)) return false;
  }
  for (Track* other = track->GetNext(); other; other = other->GetNext()) {
    if (SharesChannel(track, other) && IsActiveAt(other, t)) return false;
  }
  return true;
}

bool HasCameraCuts(SceneObject* first) {
  return WalkObjects(first, [](SceneObject* o) {
           if (o->GetType() != OBJECT_CAMERA) return false;
           for (Track* track = o->GetFirstTrack(); track; track = track->GetNext()) {
             if (track->GetType() == TRACK_VISIBILITY && track->GetFirstSequence()) return true;
           }
           return false;
         }) != nullptr;
}

}  // namespace

void Document::Animate(int32_t passCount, int32_t restricted, int32_t activeEmitters) {
  const Time t = time_;
  for (int32_t pass = 0; pass < passCount; ++pass) {
    for (SceneObject* o = GetFirstObject(); o; o = o->GetNext())
      AnimateTracks(o, t, pass, restricted);
  }

  PointerArray forces;
  WalkObjects(GetFirstObject(), [&forces](SceneObject* o) {
    ObjectInfo info;
    o->GetInfo(&info);
    if (info.particleModifier) forces.Append(o);
    return false;
  });
  WalkObjects(GetFirstObject(), [&](SceneObject* o) {
    if (!activeEmitters || (o->GetFlags() & NODE_ACTIVE_OBJECT)) o->EmitParticles(t, &forces);
    return false;
  });

  // Looking through the default camera, nothing switches.
  if (GetActiveCamera() != GetDefaultCamera() && HasCameraCuts(GetFirstObject())) {
    SetActiveCamera(FindObjectLevelFirst(GetFirstObject(), [&t](SceneObject* o) {
      return o->GetType() == OBJECT_CAMERA && o->GetVisibility(t) > kCameraCutVisibility;
    }));
  }
}

void Document::AnimateTracks(SceneObject* object, const Time& time, int32_t pass,
                             int32_t restricted) {
  if (!object) return;
  // Generators, deformers and effect tracks rebuild the cache in their passes.
  if (pass == 0) object->FreeCache();
  Track* last = object->GetFirstTrack();
  while (last && last->GetNext()) last = last->GetNext();
  for (Track* track = last; track && !track->IsHead();
       track = static_cast<Track*>(track->GetPrev())) {
    if (track->GetPass() != pass || !MayRun(track, time)) continue;
    if (restricted && !track->RunsInRestrictedPass()) continue;
    track->Animate(this, object, time);
  }
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    AnimateTracks(child, time, pass, restricted);
  }
}

void Document::AnimateObject(SceneObject* object, const Time& time) {
  for (int32_t pass = 0; pass < kPassCount; ++pass) AnimateTracks(object, time, pass, 0);
}

}  // namespace vorlan
