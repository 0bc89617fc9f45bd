#pragma once
// The Time Manager's stored state: what Record keys, how playback runs and where
// the window stands. It is the Time Manager's record in the preferences' window
// layouts.
#include <cstdint>

#include "scene/settings/window_layouts.h"

namespace vorlan {

class DataStream;

enum PlayMode : int32_t { PLAY_SIMPLE = 0, PLAY_CYCLIC = 1, PLAY_PING_PONG = 2 };

inline constexpr int32_t kMinPlaybackFps = 1;
inline constexpr int32_t kMaxPlaybackFps = 500;

// Values below 2 give 1, above 499 give 500.
int32_t ClampPlaybackFps(int32_t fps);

struct TimeManagerSettings : TimeManagerLayout {
  // Cyclic at 30 fps; the placement is valid (at 67, 492) only on a desktop
  // wider than 640 pixels.
  explicit TimeManagerSettings(int32_t screenWide = 0);

  void WriteSettings(DataStream* stream) const { Write(stream); }
  void ReadSettings(DataStream* stream) { Read(stream); }
};

}  // namespace vorlan
