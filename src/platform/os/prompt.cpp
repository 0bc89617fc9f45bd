#include "platform/os/prompt.h"

#include <mutex>

#include "platform/os/debug_trace.h"

namespace vorlan {
namespace {
std::mutex answererMutex;
PromptAnswerer answerer = nullptr;
void* answererUser = nullptr;
}  // namespace

int32_t CautiousAnswer(int32_t style) {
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
  std::lock_guard<std::mutex> lock(answererMutex);
  PromptAnswerer old = answerer;
  if (oldUser) *oldUser = answererUser;
  answerer = newAnswerer;
  answererUser = user;
  return old;
}

int32_t Prompt(const PromptRequest& request) {
  PromptAnswerer current;
  void* user;
  {
    std::lock_guard<std::mutex> lock(answererMutex);
    current = answerer;
    user = answererUser;
  }
  // The answerer runs outside the lock: it may show a window and pump events.
  if (current) return current(request, user);
  DebugTrace("Prompt without answerer: %s", request.text ? request.text : "");
  return CautiousAnswer(request.style);
}

}  // namespace vorlan
