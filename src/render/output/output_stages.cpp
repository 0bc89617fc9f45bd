/*
 * Connects render stages to output functions that want a job's window, port, settings and progress
 * one by one. The adapters keep no state. They pass pointers into the job, so what an output
 * function changes in the settings stays changed for the job's later calls. RegisterOutputStages
 * must run before a job uses these stages.
 */
#include "render/output/output_stages.h"

#include "render/output/picture_output.h"
#include "render/output/render_log.h"
#include "render/render_job.h"
#include "render/render_stages.h"

namespace vorlan {

namespace {

int32_t RenderJobFrames(RenderJob* job) { return job->RenderFrames(); }
int32_t RenderJobVR(RenderJob* job) { return job->RenderVR(); }

int32_t ConfirmJobOverwrite(RenderJob* job, int32_t frame) {
  return ConfirmOverwrite(job->outputWindow, &job->settings, frame, job->askUser, &job->progress);
}

int32_t OpenJobMovie(RenderJob* job) {
  return OpenMovieOutput(job->outputWindow, job->port, &job->settings, job->askUser);
}

int32_t SaveJobFrame(RenderJob* job, int32_t frame, int32_t alphaChannel, int32_t depthChannel) {
  return SaveFrame(job->outputWindow, job->port, &job->progress, &job->settings, frame,
                   alphaChannel, depthChannel, job->askUser);
}

int32_t CloseJobMovie(RenderJob* job) {
  // CloseMovieOutput reports a failure only by changing this value, so a job without an open movie
  // gets RENDER_FINISHED back.
  int32_t result = RENDER_FINISHED;
  CloseMovieOutput(job->port, job->settings, &result);
  return result;
}

void FillJobLogRecord(RenderJob* job) { job->FillLogRecord(); }

void WriteJobLog(RenderLogRecord* record, Document* document) { WriteRenderLog(record, document); }

}  // namespace

void RegisterOutputStages() {
  RenderStages& stages = GetRenderStages();
  stages.renderFrames.Set(&RenderJobFrames);
  stages.renderVR.Set(&RenderJobVR);
  stages.confirmOverwrite.Set(&ConfirmJobOverwrite);
  stages.openMovieOutput.Set(&OpenJobMovie);
  stages.saveFrame.Set(&SaveJobFrame);
  stages.closeMovieOutput.Set(&CloseJobMovie);
  stages.fillLogRecord.Set(&FillJobLogRecord);
  stages.writeRenderLog.Set(&WriteJobLog);
}

}  // namespace vorlan
