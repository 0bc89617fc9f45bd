#pragma once
// The camera (5211) and light (5213) tracks: their keys hold a whole camera or
// light record, blended value by value between keys; the settings that cannot be
// blended (projection, depth-of-field mode, flags, lens element kinds) come from
// the key in force. They sit with the object types because the records do.
#include <cstdint>

#include "animation/track_family.h"
#include "objects/camera_object.h"
#include "scene/light_data.h"

namespace vorlan {

class CameraTrack : public TypedTrack<TRACK_CAMERA, 6142, 0, 0, 1, EVALUATE_LINEAR> {
 protected:
  void Apply(Document* document, SceneObject* object, Key* key, const float* values) override;
};
class CameraSequence : public TypedSequence<TRACK_CAMERA> {};
class CameraKey : public RecordKey<TRACK_CAMERA, CameraInfo, KEY_VALUES_RECORD> {
 public:
  int32_t Edit(DialogWindow* window) override;
  // Copies a camera's record; 0 for any other object.
  int32_t SetFromObject() override;
};

class LightTrack : public TypedTrack<TRACK_LIGHT, 6144, 0, 0, 1, EVALUATE_LINEAR> {
 protected:
  void Apply(Document* document, SceneObject* object, Key* key, const float* values) override;
};
class LightSequence : public TypedSequence<TRACK_LIGHT> {};
class LightKey : public RecordKey<TRACK_LIGHT, LightData, KEY_VALUES_NONE> {
 public:
  int32_t GetValueCount() override { return LightData::GetValueCount(); }
  int32_t GetValue(float* out, const Time&, Key*, float) override {
    data.ToValues(out);
    return 1;
  }
  int32_t Edit(DialogWindow* window) override;
  // Copies a light's record; 0 for any other object.
  int32_t SetFromObject() override;
};

// Registers the camera and light tracks with their sequences and keys alone
// (tests, tools); 1, or 0 when an id is held by another kind.
int32_t RegisterCameraLightTracks();
// Hands them to the built-in type table. Both also give the environment keys of
// the animation their sheet.
int32_t BindCameraLightTracks();

}  // namespace vorlan
