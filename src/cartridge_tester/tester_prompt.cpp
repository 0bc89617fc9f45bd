/*
 * Passes the tester's questions and notices to one handler shared by the whole program, or falls
 * back to standard error while none is installed.
 */
#include "cartridge_tester/tester_prompt.h"

#include <cstdio>

namespace krt {
namespace {
PromptHandler& Handler() {
  static PromptHandler handler;
  return handler;
}
}  // namespace

int TesterPrompt(PromptKind kind, const std::string& text, std::string& input) {
  if (Handler()) return Handler()(kind, text, input);
  if (kind != PromptKind::Password) std::fprintf(stderr, "krt: %s\n", text.c_str());
  input.clear();
  return 0;
}

void ReportStartFailure(const std::string& text) {
  std::fprintf(stderr, "krt: %s\n", text.c_str());
  std::string unused;
  if (Handler()) Handler()(PromptKind::StartFailed, text, unused);
}

PromptHandler SetTesterPromptHandler(PromptHandler handler) {
  // Moved out before the slot is overwritten, so the caller can reinstall the previous handler
  // later.
  PromptHandler old = std::move(Handler());
  Handler() = std::move(handler);
  return old;
}

}  // namespace krt
