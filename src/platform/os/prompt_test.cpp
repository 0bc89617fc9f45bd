/*
 * Checks the default answers, an installed answerer with its user pointer, and the debug trace
 * sink. Answerer and sink outlive a single test, so a test that installs one takes it out again
 * before the local string behind its user pointer is destroyed.
 */
#include "platform/os/prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/debug_trace.h"

namespace vorlan {
namespace {
namespace prompt_test {

// Holds only while the default answerer is in place, so other tests have to restore it.
TEST(Prompt, WithoutAnswererGivesTheCautiousAnswer) {
  struct Case { int32_t style; int32_t answer; };
  const Case cases[] = {
      {PROMPT_OK | PROMPT_ICONSTOP, ANSWER_OK},
      {PROMPT_OKCANCEL, ANSWER_CANCEL},
      {PROMPT_YESNO | PROMPT_ICONQUESTION, ANSWER_NO},
      {PROMPT_YESNOCANCEL, ANSWER_CANCEL},
      {PROMPT_RETRYCANCEL, ANSWER_CANCEL},
      {PROMPT_ABORTRETRYIGNORE, ANSWER_ABORT},
  };
  for (const Case& c : cases) {
    PromptRequest request;
    request.style = c.style;
    EXPECT_EQ(Prompt(request), c.answer) << c.style;
  }
}

TEST(Prompt, AnswererSeesTheRequestAndIsRestored) {
  std::string seen;
  // Captures nothing, as only such a lambda converts to the plain function pointer; the string
  // arrives through user.
  auto answer = [](const PromptRequest& r, void* user) -> int32_t {
    *static_cast<std::string*>(user) = r.text;
    return ANSWER_YES;
  };
  void* oldUser = nullptr;
  PromptAnswerer old = SetPromptAnswerer(answer, &seen, &oldUser);
  PromptRequest request;
  request.text = "Save changes?";
  request.style = PROMPT_YESNO;
  EXPECT_EQ(Prompt(request), ANSWER_YES);
  EXPECT_EQ(seen, "Save changes?");
  SetPromptAnswerer(old, oldUser);
  // The same request now gets ANSWER_NO, which shows that the default is active again.
  EXPECT_EQ(Prompt(request), ANSWER_NO);
}

TEST(DebugTrace, ReachesOnlyAnInstalledSink) {
  std::string captured;
  DebugTrace("dropped %d", 1);
  SetDebugTraceSink([](const char* text, void* user) { *static_cast<std::string*>(user) += text; },
                    &captured);
  DebugTrace("%li -> already registered", 5100L);
  SetDebugTraceSink(nullptr, nullptr);
  DebugTrace("dropped again");
  EXPECT_EQ(captured, "5100 -> already registered");
}

}  // namespace prompt_test
}  // namespace
}  // namespace vorlan
