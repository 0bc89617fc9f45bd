#pragma once
// What one render job reports to the render log: the settings it rendered
// with (filled before the render path runs), the frame count and result the
// path leaves, and the textures that failed to load.
#include <cstdint>

#include "scene/missing_texture_list.h"

namespace vorlan {

// Result codes of every render stage.
enum : int32_t {
  RENDER_FINISHED = 0,
  RENDER_NO_MEMORY = 1,
  RENDER_TEXTURE_ERROR = 2,
  RENDER_MULTIPROCESSING_FAILED = 4,
  RENDER_SAVE_FAILED = 5,
  RENDER_STOPPED = 6,
};

// What the render wrote: nothing, single pictures or a movie.
enum : int32_t { LOG_OUTPUT_OFF = 0, LOG_OUTPUT_PICTURES = 1, LOG_OUTPUT_MOVIE = 2 };

struct RenderLogRecord {
  int32_t result = RENDER_FINISHED;
  int32_t frameCount = 0;
  // 0 off, 1 to 4 for 5, 9, 16 and 25 sub-frames.
  int32_t sceneMotionBlur = 0;
  MissingTextureList missingTextures;
  int32_t width = 0;
  int32_t height = 0;
  // The settings' value 0-6, and samples per pixel side; both 0 unless raytraced.
  int32_t antialiasing = 0;
  int32_t oversampling = 0;
  int32_t outputKind = LOG_OUTPUT_OFF;
  int32_t fields = 0;
  int32_t raytraced = 0;
  // Switches of raytraced renders, 0 or 1.
  int32_t transparency = 0;
  int32_t reflections = 0;
  int32_t shadows = 0;
  int32_t volumeEffects = 0;
  int32_t alphaChannel = 0;
  int32_t depthChannel = 0;
  // Monotonic milliseconds, and year, month, day, hour, minute, second local time.
  uint32_t startTick = 0;
  int32_t startTime[6] = {};
};

}  // namespace vorlan
