/*
 * Decides whether a script file may run as a shader and remembers the user's answers. A path is
 * first resolved to its real form, and one that does not resolve is refused. Files below the
 * program folder or a texture search path pass without a question. For the rest a map of answers,
 * keyed by real path, is looked up before a prompt is shown. The mutex guards that map and is
 * released before the prompt opens.
 */
#include "materials/script_shader_check.h"

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "platform/os/path.h"
#include "platform/os/prompt.h"
#include "platform/os/startup.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"
#include "scene/settings/texture_search_paths.h"

namespace vorlan {
namespace {

std::mutex answersLock;
// Callers hold answersLock for as long as they use the returned map.
std::map<std::string, bool>& Answers() {
  static std::map<std::string, bool> answers;
  return answers;
}

// Links and ".." resolved; empty when the path does not exist.
std::string RealPath(const char* path) {
  char resolved[PATH_MAX];
  if (!path || !path[0] || !realpath(path, resolved)) return std::string();
  return resolved;
}

// Both arguments must be resolved paths. With folder /opt/app, /opt/app/a passes, but /opt/apple/a
// fails because character 8 is 'l' and not '/'.
bool Below(const std::string& path, const std::string& folder) {
  // Without this test an unresolved folder would match every absolute path: zero characters
  // compare equal and path[0] is '/'.
  if (folder.empty()) return false;
  if (folder == "/") return true;
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

bool AskUser(const std::string& path) {
  char text[kMaxPath + 128];
  FormatStringBounded(text, int32_t(sizeof text),
                      "The texture\n%s\nis a script. Run it as a shader?", path.c_str());
  PromptRequest request;
  request.text = text;
  request.style = PROMPT_YESNO | PROMPT_ICONQUESTION;
  return Prompt(request) == ANSWER_YES;
}

}  // namespace

int32_t IsTrustedScriptLocation(const char* path) {
  const std::string real = RealPath(path);
  if (real.empty()) return 0;
  if (Below(real, RealPath(GetProgramDir()))) return 1;
  for (int32_t i = 0; i < kTextureSearchPathCount; ++i) {
    char stored[kTextureSearchPathBytes];
    GetTextureSearchPath(i, stored, kTextureSearchPathBytes);
    char local[kMaxPath];
    PathFromStored(stored, local);
    if (local[0] && Below(real, RealPath(local))) return 1;
  }
  return 0;
}

int32_t MayRunScriptShader(const char* path) {
  const std::string real = RealPath(path);
  if (real.empty()) return 0;
  if (IsTrustedScriptLocation(real.c_str())) return 1;
  {
    std::lock_guard<std::mutex> guard(answersLock);
    auto known = Answers().find(real);
    if (known != Answers().end()) return known->second ? 1 : 0;
  }
  // Nothing may ask while the global lock is held: refused this time, asked later.
  if (GlobalLockHeldHere()) return 0;
  const bool allowed = AskUser(real);
  std::lock_guard<std::mutex> guard(answersLock);
  Answers().emplace(real, allowed);
  return allowed ? 1 : 0;
}

void ForgetScriptShaderAnswers() {
  std::lock_guard<std::mutex> guard(answersLock);
  Answers().clear();
}

}  // namespace vorlan
