#pragma once
// What one render job reports to the render log. The log's own values are
// added by the log writer; until then the record holds the result, the frame
// count, the scene motion blur and the textures that failed to load.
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

struct RenderLogRecord {
  int32_t result = RENDER_FINISHED;
  int32_t frameCount = 0;
  int32_t sceneMotionBlur = 0;
  MissingTextureList missingTextures;
};

}  // namespace vorlan
