/*
 * Sets the starting values of the Time Manager's settings and limits a playback rate to the range
 * from 1 to 500.
 */
#include "animation/windows/time_manager_settings.h"

namespace vorlan {

int32_t ClampPlaybackFps(int32_t fps) {
  if (fps < 2) return kMinPlaybackFps;
  if (fps > 499) return kMaxPlaybackFps;
  return fps;
}

TimeManagerSettings::TimeManagerSettings(int32_t screenWide) {
  playMode = PLAY_CYCLIC;
  fps = 30;
  placement.valid = screenWide ? 1 : 0;
  if (screenWide) {
    placement.x = 67;
    placement.y = 492;
  }
}

}  // namespace vorlan
