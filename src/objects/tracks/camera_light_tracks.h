#pragma once
// The camera (5211) and light (5213) tracks: their keys hold a whole camera or
// light record, blended value by value between keys. They sit with the object
// types because the records do; what they apply comes with the parameter tracks'
// behaviour.
#include <cstdint>

#include "animation/track_family.h"
#include "objects/camera_object.h"
#include "scene/light_data.h"

namespace vorlan {

class CameraTrack : public TypedTrack<TRACK_CAMERA, 6142, 0, 0, 1, EVALUATE_LINEAR> {};
class CameraSequence : public TypedSequence<TRACK_CAMERA> {};
class CameraKey : public RecordKey<TRACK_CAMERA, CameraInfo, KEY_VALUES_RECORD> {};

class LightTrack : public TypedTrack<TRACK_LIGHT, 6144, 0, 0, 1, EVALUATE_LINEAR> {};
class LightSequence : public TypedSequence<TRACK_LIGHT> {};
class LightKey : public RecordKey<TRACK_LIGHT, LightData, KEY_VALUES_NONE> {
 public:
  int32_t GetValueCount() override { return LightData::GetValueCount(); }
  int32_t GetValue(float* out, const Time&, Key*, float) override {
    data.ToValues(out);
    return 1;
  }
};

// Registers the camera and light tracks with their sequences and keys alone
// (tests, tools); 1, or 0 when an id is held by another kind.
int32_t RegisterCameraLightTracks();
// Hands them to the built-in type table.
int32_t BindCameraLightTracks();

}  // namespace vorlan
