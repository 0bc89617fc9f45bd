#pragma once
#include <functional>
#include <string>

namespace krt {

enum class PromptKind {
  Password,        // input: the typed password; answer 1 OK, 0 Cancel
  WriteProtected,  // notice before unlocking a write-protected cartridge
  PasswordFailed,  // the unlock request did not complete
  PasswordWrong,   // the cartridge stayed protected after an unlock with the typed password
  UnmountFailed,   // text names the volume
  VolumeInUse,     // text names the device; input holds it for the caption
  NotRestored,     // text names the sectors that could not be written back
  LinkFailed,      // an address could not be opened
  StartFailed,     // start-up cannot go on (a drive description that does not read)
  OutOfMemory,     // the computer ran short of memory
};

using PromptHandler =
    std::function<int(PromptKind kind, const std::string& text, std::string& input)>;

// Every question and notice of the tester goes through here. Without a
// handler notices go to stderr and the password dialog counts as cancelled.
int TesterPrompt(PromptKind kind, const std::string& text, std::string& input);
inline int TesterPrompt(PromptKind kind, const std::string& text) {
  std::string unused;
  return TesterPrompt(kind, text, unused);
}
// Why start-up ends: a line on standard error, and the same text through the
// handler when one is installed, for a user who started the tester from a menu.
void ReportStartFailure(const std::string& text);
// Returns the previous handler.
PromptHandler SetTesterPromptHandler(PromptHandler handler);

}  // namespace krt
