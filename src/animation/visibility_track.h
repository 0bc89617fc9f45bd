#pragma once
// The visibility track (5201) with its sequence and key: one real 0..1 per key,
// interpolated linearly. Animating it changes nothing; the renderer and the
// camera switch read the value themselves.
#include <cstdint>

#include "animation/psr_tracks.h"
#include "scene/tracks/key.h"
#include "scene/tracks/track.h"

namespace vorlan {

class VisibilityTrack : public Track {
 public:
  void GetName(char* buffer) override;
  int32_t GetType() override;
  void Animate(Document* document, SceneObject* object, const Time& time) override;
  int32_t GetBaseType() override;
  int32_t GetSequenceType() override;
  int32_t GetKeyType() override;
};

class VisibilitySequence : public TypedSequence<TRACK_VISIBILITY> {};

class VisibilityKey : public Key {
 public:
  float visibility = 0.0f;

  int32_t GetTrackType() override;
  int32_t GetType() override;
  void CopyData(Key* destination, RemapTable* table) override;
  int32_t GetDataLevel() override;
  void Write(DataStream* stream, RemapTable* table) override;
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;
  int32_t GetValueCount() override;
  int32_t GetValue(float* out, const Time& time, Key* next, float parameter = 0.0f) override;
  int32_t Edit(DialogWindow* window) override;
};

}  // namespace vorlan
