#include "objects/tracks/camera_light_tracks.h"

#include "animation/register_track_family.h"

namespace vorlan {

namespace {

int32_t Families(BuiltinBinding* bindings) {
  BuiltinBinding* out = bindings;
  AddTrackFamily<CameraTrack, CameraSequence, CameraKey, TRACK_CAMERA>(out);
  AddTrackFamily<LightTrack, LightSequence, LightKey, TRACK_LIGHT>(out);
  return int32_t(out - bindings);
}

}  // namespace

int32_t RegisterCameraLightTracks() {
  BuiltinBinding bindings[6];
  return RegisterBoundTypes(bindings, Families(bindings));
}

int32_t BindCameraLightTracks() {
  BuiltinBinding bindings[6];
  return BindBuiltinTypes(bindings, Families(bindings));
}

}  // namespace vorlan
