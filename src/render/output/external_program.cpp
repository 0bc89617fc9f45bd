/*
 * Starts the program named in the render settings for a saved picture, with a confirmation kept
 * per program path in the registry. StartExternalProgram looks up the confirmation, asks if it
 * may, records a Yes and only then calls the runner hook. An empty path ends it at once with 0.
 */
#include "render/output/external_program.h"

#include <cstdio>
#include <string>

#include "platform/gui/message_box.h"
#include "platform/os/debug_trace.h"
#include "platform/os/hook.h"
#include "platform/os/path.h"
#include "platform/os/programs.h"
#include "platform/os/prompt.h"
#include "platform/os/registry.h"
#include "platform/os/res_string.h"
#include "render/render_progress.h"
#include "scene/settings/render_settings.h"

namespace vorlan {

namespace {

constexpr int32_t kStringStartProgram = 6990;
constexpr char kConfirmedPrefix[] = "Confirmed render program ";

// Unset, RunProgram starts it.
constinit Hook<ProgramRunner> runner(&RunProgram);

// The path is part of the value name, so confirming one program does not cover another path.
std::string ValueName(const char* program) { return std::string(kConfirmedPrefix) + program; }

int32_t AskToStart(const char* program, RenderProgress* progress) {
  const char* question = FindResString(kStringStartProgram);
  char text[kMaxPath + kResStringSize];
  std::snprintf(text, sizeof text, question ? question : "%s", program);
  // Progress is paused only while the question is open; a null progress is allowed.
  if (progress) progress->Pause();
  const int32_t answer = MessageBoxText(text, PROMPT_YESNO | PROMPT_ICONQUESTION);
  if (progress) progress->Resume();
  return answer == ANSWER_YES ? 1 : 0;
}

}  // namespace

ProgramRunner SetProgramRunner(ProgramRunner newRunner) {
  const ProgramRunner old = runner.Set(newRunner);
  return old ? old : &RunProgram;
}

int32_t IsExternalProgramConfirmed(const char* program) {
  // Starts at 0, so a read that leaves it untouched counts as not confirmed, as does any value but
  // 1.
  uint8_t confirmed = 0;
  ReadRegistry(ValueName(program).c_str(), &confirmed, 1);
  return confirmed == 1 ? 1 : 0;
}

int32_t ConfirmExternalProgram(const char* program) {
  const uint8_t confirmed = 1;
  return WriteRegistry(ValueName(program).c_str(), &confirmed, 1);
}

int32_t StartExternalProgram(RenderSettings* settings, const char* pictureName, int32_t askUser,
                             RenderProgress* progress) {
  const char* program = settings->externalPath;
  if (!program[0]) return 0;
  if (!IsExternalProgramConfirmed(program)) {
    if (!askUser) {
      DebugTrace("Render program not confirmed, not started: %s", program);
      return 0;
    }
    if (!AskToStart(program, progress)) {
      // program points into this same buffer, so it is empty too from here on.
      settings->externalPath[0] = 0;
      return 0;
    }
    // Not remembered when the store cannot be written: the next render asks again.
    ConfirmExternalProgram(program);
  }
  return runner.Call(program, pictureName);
}

}  // namespace vorlan
