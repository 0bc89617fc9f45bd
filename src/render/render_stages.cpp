#include "render/render_stages.h"

#include "platform/os/debug_trace.h"
#include "render/render_log_record.h"

namespace vorlan {

RenderStages& GetRenderStages() {
  static RenderStages stages;
  return stages;
}

RenderStages SetRenderStages(const RenderStages& stages) {
  RenderStages old = GetRenderStages();
  GetRenderStages() = stages;
  return old;
}

int32_t MissingRenderStage(const char* name) {
  DebugTrace("Render stage %s missing", name);
  return RENDER_MULTIPROCESSING_FAILED;
}

}  // namespace vorlan
