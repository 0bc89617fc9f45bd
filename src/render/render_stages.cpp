/*
 * Holds the one set of render stage hooks, and saves and restores it as a whole. Both directions
 * expand the same list of names, so a saved set can be handed straight back to
 * RestoreRenderStages.
 */
#include "render/render_stages.h"

#include "platform/os/debug_trace.h"
#include "render/render_log_record.h"

namespace vorlan {
namespace {

// Constant-initialized: workers read it without a guard, before and after main.
constinit RenderStages renderStages;

}  // namespace

RenderStages& GetRenderStages() { return renderStages; }

RenderStageFunctions SaveRenderStages() {
  RenderStageFunctions f;
#define VORLAN_SAVE_STAGE(name) f.name = renderStages.name.Get();
  VORLAN_RENDER_STAGE_NAMES(VORLAN_SAVE_STAGE)
#undef VORLAN_SAVE_STAGE
  return f;
}

void RestoreRenderStages(const RenderStageFunctions& f) {
// Null entries are set too, so restoring also empties a stage that was installed after the save.
#define VORLAN_RESTORE_STAGE(name) renderStages.name.Set(f.name);
  VORLAN_RENDER_STAGE_NAMES(VORLAN_RESTORE_STAGE)
#undef VORLAN_RESTORE_STAGE
}

int32_t MissingRenderStage(const char* name) {
  DebugTrace("Render stage %s missing", name);
  return RENDER_MULTIPROCESSING_FAILED;
}

}  // namespace vorlan
