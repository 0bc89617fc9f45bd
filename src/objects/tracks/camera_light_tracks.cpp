#include "objects/tracks/camera_light_tracks.h"

#include "animation/register_track_family.h"

namespace vorlan {

int32_t RegisterCameraLightTracks() {
  int32_t ok = RegisterTrackFamily<CameraTrack, CameraSequence, CameraKey, TRACK_CAMERA>();
  ok &= RegisterTrackFamily<LightTrack, LightSequence, LightKey, TRACK_LIGHT>();
  return ok;
}

}  // namespace vorlan
