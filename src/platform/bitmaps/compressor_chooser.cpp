/*
 * Asks which compressor a movie render should use and turns the answer into a complete settings
 * record. ChooseCompressorDialog prepares a working copy, and RunChooser passes it on the GUI
 * thread to the installed chooser, or to the prompt when none is installed. The copy reaches the
 * caller's record only after an answer of 1.
 */
#include "platform/bitmaps/compressor_chooser.h"

#include "platform/os/gui_call.h"
#include "platform/os/hook.h"
#include "platform/os/prompt.h"

namespace vorlan {

namespace {

// Preselected when no valid record is given.
constexpr int32_t kDefaultQuality = 7500;

Hook<CompressorChooser> installedChooser;

int32_t ChooseByPrompt(DialogWindow*, CompressorSettings*) {
  PromptRequest request;
  request.title = "Compressor";
  request.text = kCompressorChoices;
  request.style = PROMPT_OKCANCEL | PROMPT_ICONQUESTION;
  return Prompt(request) == ANSWER_OK ? 1 : 0;
}

int32_t RunChooser(DialogWindow* owner, CompressorSettings* choice) {
  CompressorChooser chooser = installedChooser.Get();
  if (!chooser) chooser = ChooseByPrompt;
  // A worker (a movie render) waits while the GUI thread asks.
  int32_t result = 0;
  WaitOnGuiThread([&] { result = chooser(owner, choice); });
  return result;
}

}  // namespace

CompressorChooser SetCompressorChooser(CompressorChooser chooser) {
  return installedChooser.Set(chooser);
}

int32_t ChooseCompressorDialog(DialogWindow* owner, CompressorSettings* settings) {
  if (!settings) return 0;
  CompressorSettings choice;
  if (IsValidCompressorSettings(settings)) {
    choice = *settings;
  } else {
    // The prompt chooser never edits the choice, so these defaults are what an OK there stores
    // when no valid record came in.
    choice.compressor = kCodeMotionJpeg;
    choice.keyFrameInterval = 1;
    choice.quality = kDefaultQuality;
  }
  if (RunChooser(owner, &choice) != 1) return 0;
  choice.version = kCompressorVersion;
  choice.magic = kCompressorMagic;
  choice.streamType = kStreamVideo;
  // Every code but uncompressed becomes Motion JPEG, so a record that came in with another code
  // still leaves with one of the two.
  if (choice.compressor != kCodeUncompressed) choice.compressor = kCodeMotionJpeg;
  *settings = choice;
  return 1;
}

}  // namespace vorlan
