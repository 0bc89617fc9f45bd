/*
 * Passes each prompt to the current answerer and returns its answer. Until one is installed that
 * is AnswerCautiously, which shows nothing, traces the text and picks an answer by button set.
 */
#include "platform/os/prompt.h"

#include "platform/os/debug_trace.h"
#include "platform/os/hook.h"

namespace vorlan {
namespace {

int32_t AnswerCautiously(const PromptRequest& request, void*) {
  DebugTrace("Prompt without answerer: %s", request.text ? request.text : "");
  return CautiousAnswer(request.style);
}

// The answerer runs outside the hook's lock: it may show a window and pump events.
constinit UserHook<PromptAnswerer> answerer(&AnswerCautiously);

}  // namespace

int32_t CautiousAnswer(int32_t style) {
  // The low four bits hold the button set, the icon lies above them: PROMPT_YESNO |
  // PROMPT_ICONQUESTION is 0x24, and 0x24 & 0xF gives 4, hence ANSWER_NO.
  switch (style & 0xF) {
    case PROMPT_OKCANCEL:
    case PROMPT_YESNOCANCEL:
    case PROMPT_RETRYCANCEL: return ANSWER_CANCEL;
    case PROMPT_ABORTRETRYIGNORE: return ANSWER_ABORT;
    case PROMPT_YESNO: return ANSWER_NO;
    default: return ANSWER_OK;
  }
}

PromptAnswerer SetPromptAnswerer(PromptAnswerer newAnswerer, void* user, void** oldUser) {
  const auto old = answerer.Set(newAnswerer, user);
  if (oldUser) *oldUser = old.user;
  return old.function;
}

int32_t Prompt(const PromptRequest& request) { return answerer.Call(request); }

}  // namespace vorlan
