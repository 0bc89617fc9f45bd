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
  const RenderStages& s = renderStages;
  return {
      .prepareSceneForFrame = s.prepareSceneForFrame.Get(),
      .convertLights = s.convertLights.Get(),
      .convertScene = s.convertScene.Get(),
      .renderPicture = s.renderPicture.Get(),
      .renderFrames = s.renderFrames.Get(),
      .renderVR = s.renderVR.Get(),
      .confirmOverwrite = s.confirmOverwrite.Get(),
      .openMovieOutput = s.openMovieOutput.Get(),
      .saveFrame = s.saveFrame.Get(),
      .closeMovieOutput = s.closeMovieOutput.Get(),
      .fillLogRecord = s.fillLogRecord.Get(),
      .writeRenderLog = s.writeRenderLog.Get(),
      .bindEditorPane = s.bindEditorPane.Get(),
      .drawEditorFrame = s.drawEditorFrame.Get(),
      .resetParticlesForRender = s.resetParticlesForRender.Get(),
  };
}

void RestoreRenderStages(const RenderStageFunctions& f) {
  RenderStages& s = renderStages;
  s.prepareSceneForFrame.Set(f.prepareSceneForFrame);
  s.convertLights.Set(f.convertLights);
  s.convertScene.Set(f.convertScene);
  s.renderPicture.Set(f.renderPicture);
  s.renderFrames.Set(f.renderFrames);
  s.renderVR.Set(f.renderVR);
  s.confirmOverwrite.Set(f.confirmOverwrite);
  s.openMovieOutput.Set(f.openMovieOutput);
  s.saveFrame.Set(f.saveFrame);
  s.closeMovieOutput.Set(f.closeMovieOutput);
  s.fillLogRecord.Set(f.fillLogRecord);
  s.writeRenderLog.Set(f.writeRenderLog);
  s.bindEditorPane.Set(f.bindEditorPane);
  s.drawEditorFrame.Set(f.drawEditorFrame);
  s.resetParticlesForRender.Set(f.resetParticlesForRender);
}

int32_t MissingRenderStage(const char* name) {
  DebugTrace("Render stage %s missing", name);
  return RENDER_MULTIPROCESSING_FAILED;
}

}  // namespace vorlan
