#pragma once
// Writing a render's frames: the overwrite question, the alpha and depth
// channels of the port picture, the movie file and the pictures of each frame.
// Every picture path (frames, VR, As Editor) uses these. Results follow the
// render's: 1 done (or nothing to do), 0 failed.
#include <cstdint>

namespace vorlan {

class Bitmap;
class DialogWindow;
class RenderProgress;
class RenderSettings;

// Asks string 6010 when the first frame's file exists: 0 for Cancel; No empties
// the output path, so the render goes on without saving.
int32_t ConfirmOverwrite(DialogWindow* window, RenderSettings* settings, int32_t frame,
                         int32_t askUser, RenderProgress* progress);

// A channel of the port for alpha (depth) values, marked for inclusion in the
// file with setting 2; *channel 0 when none is wanted. 0 when adding failed.
int32_t AddAlphaChannel(const RenderSettings& settings, Bitmap* port, int32_t* channel);
int32_t AddDepthChannel(const RenderSettings& settings, Bitmap* port, int32_t* channel);

int32_t OpenMovieOutput(DialogWindow* window, Bitmap* port, RenderSettings* settings,
                        int32_t askUser);
int32_t WriteFramePicture(Bitmap* port, const RenderSettings& settings, const char* name,
                          int32_t reserved);
// Closes an open movie; a movie that could not be finished turns a result of 0 into 5.
void CloseMovieOutput(Bitmap* port, const RenderSettings& settings, int32_t* result);

// The frame's picture, its separate channel pictures and the external program;
// message 9 over the window on failure (askUser 1).
int32_t SaveFrame(DialogWindow* window, Bitmap* port, RenderProgress* progress,
                  RenderSettings* settings, int32_t frame, int32_t alphaChannel,
                  int32_t depthChannel, int32_t askUser);

}  // namespace vorlan
