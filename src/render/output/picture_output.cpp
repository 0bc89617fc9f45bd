/*
 * Writes a render's results to disk, either as one picture per frame or as one movie held open on
 * the port. The calls follow an order: the overwrite question, the channels, the movie, SaveFrame
 * for each frame, then the close. They share the settings, and the question comes first because
 * its No empties picturePath, after which opening, saving and closing do nothing and the render
 * still counts as successful. SaveFrame writes the main picture, then the wanted channels that the
 * file does not carry, then hands the picture to the external program.
 */
#include "render/output/picture_output.h"

#include <cstring>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/compressor_settings.h"
#include "platform/gui/message_box.h"
#include "platform/gui/value_dialog.h"
#include "platform/os/debug_trace.h"
#include "platform/os/file_system.h"
#include "platform/os/path.h"
#include "platform/os/prompt.h"
#include "platform/os/platform_text.h"
#include "render/output/external_program.h"
#include "render/output/frame_file_name.h"
#include "render/render_progress.h"
#include "scene/settings/render_settings.h"

namespace vorlan {

namespace {

constexpr int32_t kStringUnableToWrite = 9;
constexpr int32_t kStringOverwrite = 6010;
constexpr int32_t kStringSavingFrame = 6059;
// Values of the alphaChannel and depthChannel settings: a picture of its own, or a place inside
// the frame's file.
constexpr int32_t kSeparate = 1;
constexpr int32_t kIncluded = 2;

int32_t AddChannel(int32_t setting, const RenderSettings& settings, Bitmap* port,
                   int32_t* channel) {
  *channel = 0;
  // A separate channel is only worth adding when it will be saved, so it needs a path; an included
  // one is added even without.
  if ((setting != kSeparate && setting != kIncluded) ||
      (!settings.picturePath[0] && setting != kIncluded)) {
    return 1;
  }
  if (!port) return 0;
  *channel = port->AddChannel(setting == kIncluded ? 1 : 0);
  return *channel > 0 ? 1 : 0;
}

bool WantsSeparate(int32_t setting, bool included) {
  return setting == kSeparate || (setting == kIncluded && !included);
}

int32_t SaveChannelPicture(Bitmap* port, int32_t channel, const RenderSettings& settings,
                           int32_t frame, const char* prefix) {
  char name[kMaxPath];
  // Format 0 whatever the frames use: beside shot0001.jpg the alpha goes to A_shot0001.tif.
  MakeFrameFileName(name, settings.picturePath, 0, settings.nameFormat, frame, prefix);
  return port->SaveChannel(channel, name) == 1 ? 1 : 0;
}

// The system compressor kept in the settings, or an empty choice (the writer
// asks for one). Nobody can be asked in a batch render: Motion-JPEG then.
int32_t MovieCodecOf(RenderSettings* settings, int32_t askUser, CompressorSettings* chosen) {
  const int32_t format = ClampOutputFormat(settings->format);
  if (format != OUTPUT_AVI_SYSTEM) return format - OUTPUT_AVI_HIGH;
  const CompressorOptions& stored = settings->compressor;
  // Stored options are read only when they are marked for this platform and have the full size;
  // otherwise chosen stays empty.
  if (stored.platform == GetPlatformKind() && stored.size >= kCompressorSettingsBytes) {
    *chosen = ReadCompressorSettings(stored.options);
  }
  // 1 is left for one case: no valid choice and nobody to ask.
  return IsValidCompressorSettings(chosen) || askUser ? 2 : 1;
}

}  // namespace

int32_t ConfirmOverwrite(DialogWindow* window, RenderSettings* settings, int32_t frame,
                         int32_t askUser, RenderProgress* progress) {
  // Without askUser an existing file is overwritten with no question.
  if (!settings->picturePath[0] || !askUser) return 1;
  char name[kMaxPath];
  MakeFrameFileName(name, settings->picturePath, settings->format, settings->nameFormat, frame,
                    nullptr);
  if (!FileExistsExactly(name)) return 1;
  if (progress) progress->Pause();
  const int32_t answer =
      MessageBoxId(kStringOverwrite, PROMPT_YESNOCANCEL | PROMPT_ICONQUESTION, window);
  if (progress) progress->Resume();
  if (answer == ANSWER_NO) settings->picturePath[0] = 0;
  return answer == ANSWER_YES || answer == ANSWER_NO ? 1 : 0;
}

int32_t AddAlphaChannel(const RenderSettings& settings, Bitmap* port, int32_t* channel) {
  return AddChannel(settings.alphaChannel, settings, port, channel);
}

int32_t AddDepthChannel(const RenderSettings& settings, Bitmap* port, int32_t* channel) {
  return AddChannel(settings.depthChannel, settings, port, channel);
}

int32_t OpenMovieOutput(DialogWindow*, Bitmap* port, RenderSettings* settings, int32_t askUser) {
  if (!settings->picturePath[0] || !IsMovieFormat(settings->format)) return 1;
  if (!port) return 0;
  char name[kMaxPath];
  // Frame -1 leaves the number out: one shot.avi for all frames.
  MakeFrameFileName(name, settings->picturePath, settings->format, settings->nameFormat, -1,
                    nullptr);
  int32_t depth = 0;
  int32_t option = 0;
  OutputDepthOf(settings->colours, true, &depth, &option);
  CompressorSettings chosen;
  const int32_t codec = MovieCodecOf(settings, askUser, &chosen);
  if (port->MovieOpen(name, depth, settings->frameRate, option, codec, &chosen) != 1) return 0;
  // A compressor chosen now holds for the rest of this render.
  if (codec == 2) {
    settings->compressor.platform = GetPlatformKind();
    settings->compressor.size = kCompressorSettingsBytes;
    StoreCompressorSettings(chosen, settings->compressor.options);
  }
  return 1;
}

int32_t WriteFramePicture(Bitmap* port, const RenderSettings& settings, const char* name,
                          int32_t) {
  if (!port) return 0;
  const int32_t format = ClampOutputFormat(settings.format);
  // A movie frame ignores name and goes to the file OpenMovieOutput left open on the port.
  if (IsMovieFormat(format)) return port->MovieWriteFrame() == 1 ? 1 : 0;
  int32_t depth = 0;
  int32_t option = 0;
  OutputDepthOf(settings.colours, false, &depth, &option);
  return port->Save(name, depth, option, format) == 1 ? 1 : 0;
}

void CloseMovieOutput(Bitmap* port, const RenderSettings& settings, int32_t* result) {
  // A render that failed before the movie opened may come here too, so a missing movie is no
  // error.
  if (!port || !port->movie || !settings.picturePath[0] || !IsMovieFormat(settings.format)) {
    return;
  }
  // An earlier failure is kept: 6 stays 6 even if closing fails as well.
  if (port->MovieClose() == 0 && *result == 0) *result = 5;
}

int32_t SaveFrame(DialogWindow* window, Bitmap* port, RenderProgress* progress,
                  RenderSettings* settings, int32_t frame, int32_t alphaChannel,
                  int32_t depthChannel, int32_t askUser) {
  if (!settings->picturePath[0]) return 1;
  if (progress) progress->SetStatus(kStringSavingFrame, nullptr);
  const int32_t format = ClampOutputFormat(settings->format);
  char name[kMaxPath];
  MakeFrameFileName(name, settings->picturePath, format, settings->nameFormat, frame, nullptr);
  // With format 0 and colours 0 there is no room, so an alpha set to be included still becomes
  // A_shot0001.tif.
  const bool included = CanIncludeChannel(format, settings->colours);
  bool saved = WriteFramePicture(port, *settings, name, 0) == 1;
  if (saved && alphaChannel > 0 && WantsSeparate(settings->alphaChannel, included)) {
    saved = SaveChannelPicture(port, alphaChannel, *settings, frame, "A_") == 1;
  }
  // The file carries one channel, and alpha wins it.
  const bool depthIncluded = included && settings->alphaChannel != kIncluded;
  // For a Targa with both settings at 2, alpha is in the file and depthIncluded is false, so depth
  // goes to D_shot0001.tif.
  if (saved && depthChannel > 0 && WantsSeparate(settings->depthChannel, depthIncluded)) {
    saved = SaveChannelPicture(port, depthChannel, *settings, frame, "D_") == 1;
  }
  if (!saved) {
    DebugTrace("Render output not written: %s", name);
    if (window && askUser) ShowMessage(window, kStringUnableToWrite);
    return 0;
  }
  // A movie is still being written here, so there is no finished file to hand over. The program's
  // outcome does not affect the frame's.
  if (!IsMovieFormat(format)) StartExternalProgram(settings, name, askUser, progress);
  return 1;
}

}  // namespace vorlan
