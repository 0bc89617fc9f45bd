#pragma once
// The Time Manager's stored state: what Record keys, how playback runs and where
// the window stands. It is the Time Manager's record in the preferences' window
// layouts.
#include <cstdint>

#include "platform/os/window_placement.h"

namespace vorlan {

class DataStream;

enum PlayMode : int32_t { PLAY_SIMPLE = 0, PLAY_CYCLIC = 1, PLAY_PING_PONG = 2 };

inline constexpr int32_t kMinPlaybackFps = 1;
inline constexpr int32_t kMaxPlaybackFps = 500;

// Values below 2 give 1, above 499 give 500.
int32_t ClampPlaybackFps(int32_t fps);

struct TimeManagerSettings {
  // The placement is valid (at 67, 492) only on a desktop wider than 640 pixels.
  explicit TimeManagerSettings(int32_t screenWide = 0);

  // Four bools, play mode and fps as longs, then the placement.
  void WriteSettings(DataStream* stream) const;
  // Changes nothing when the stream fails; a play mode outside 0..2 becomes
  // Cyclic, since no other value can end or loop playback.
  void ReadSettings(DataStream* stream);

  int32_t recordPosition = 1;
  int32_t recordScale = 1;
  int32_t recordDirection = 1;
  int32_t recordChildren = 0;
  int32_t playMode = PLAY_CYCLIC;
  int32_t playbackFps = 30;
  WindowPlacement placement;
};

}  // namespace vorlan
