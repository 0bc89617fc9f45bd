// The start and end that the frame and VR paths share.
#include "platform/bitmaps/bitmap.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/thread.h"
#include "render/output/picture_output.h"
#include "render/render_job.h"

namespace vorlan {

// breakThread can be the job itself, and then only the job's own test below runs.
int32_t RenderJob::StopRequested() {
  if (breakThread && breakThread != this && breakThread->TestBreak()) return 1;
  return TestBreak() ? 1 : 0;
}

// After a failure the numbers already stored let EndPictureOutput free what was added.
int32_t RenderJob::BeginPictureOutput(int32_t frame, int32_t* alphaChannel,
                                      int32_t* depthChannel) {
  *alphaChannel = *depthChannel = 0;
  // Asked first: No empties the path, which decides whether a separate channel and the movie are
  // needed, and Cancel leaves before the old file is touched.
  if (!ConfirmOverwrite(outputWindow, &settings, frame, askUser, &progress)) return RENDER_STOPPED;
  if (!AddAlphaChannel(settings, port, alphaChannel) ||
      !AddDepthChannel(settings, port, depthChannel)) {
    return RENDER_NO_MEMORY;
  }
  if (!OpenMovieOutput(outputWindow, port, &settings, askUser)) return RENDER_SAVE_FAILED;
  return RENDER_FINISHED;
}

int32_t RenderJob::EndPictureOutput(int32_t result, Document* second, int32_t alphaChannel,
                                    int32_t depthChannel) {
  CloseMovieOutput(port, settings, &result);
  progress.End(toPicture);
  // The port outlives the render: its four channel places would run out.
  if (port && alphaChannel > 0) port->FreeChannel(alphaChannel);
  if (port && depthChannel > 0) port->FreeChannel(depthChannel);
  second->FreeContents();
  FreeDocument();
  // A stop outranks a failure already in result.
  if (StopRequested()) result = RENDER_STOPPED;
  return result;
}

}  // namespace vorlan
