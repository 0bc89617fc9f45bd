#pragma once
// The one function through which the program asks the user anything (message
// boxes, retry questions, requesters). Tests install an answerer, so no test can
// hang on a prompt; the window layer installs the interactive one.
#include <cstdint>

namespace vorlan {

// Button sets and icons keep the numbers callers store and compare.
enum : int32_t {
  PROMPT_OK = 0,
  PROMPT_OKCANCEL = 1,
  PROMPT_ABORTRETRYIGNORE = 2,
  PROMPT_YESNOCANCEL = 3,
  PROMPT_YESNO = 4,
  PROMPT_RETRYCANCEL = 5,
  PROMPT_ICONSTOP = 0x10,
  PROMPT_ICONQUESTION = 0x20,
  PROMPT_ICONEXCLAMATION = 0x30,
  PROMPT_ICONINFORMATION = 0x40,
};

// Answers.
enum : int32_t {
  ANSWER_OK = 1,
  ANSWER_CANCEL = 2,
  ANSWER_ABORT = 3,
  ANSWER_RETRY = 4,
  ANSWER_IGNORE = 5,
  ANSWER_YES = 6,
  ANSWER_NO = 7,
};

struct PromptRequest {
  const char* title = "";  // Windows-1252
  const char* text = "";   // Windows-1252; '|' already turned into line breaks
  int32_t style = PROMPT_OK;  // button set | icon
};

using PromptAnswerer = int32_t (*)(const PromptRequest& request, void* user);

// Asks; without an answerer the cautious answer is given (Cancel, No or OK).
int32_t Prompt(const PromptRequest& request);

// Installs the answerer (null restores the cautious default). Returns the old one.
PromptAnswerer SetPromptAnswerer(PromptAnswerer answerer, void* user, void** oldUser = nullptr);

// The answer that stands for "do not go on" for a button set.
int32_t CautiousAnswer(int32_t style);

}  // namespace vorlan
