/*
 * Sends a path to the installed open hook, or to a fallback that opens nothing and prompts only
 * when the path leads to something that exists.
 */
#include "platform/os/open_file_hook.h"

#include <sys/stat.h>

#include "platform/os/hook.h"
#include "platform/os/prompt.h"
#include "platform/os/res_string.h"

namespace vorlan {
namespace {

constexpr int32_t kUnknownFormatString = 100;

Hook<OpenFileHook> openHook;

// No file type is known until the application registers its hooks.
int32_t OpenWithoutHooks(const char* path, int32_t) {
  struct stat st;
  if (!path[0] || stat(path, &st) != 0) return 0;
  PromptRequest request;
  request.text = GetResString(kUnknownFormatString);
  request.style = PROMPT_OK | PROMPT_ICONEXCLAMATION;
  Prompt(request);
  return 0;
}

}  // namespace

OpenFileHook SetOpenFileHook(OpenFileHook hook) { return openHook.Set(hook); }

int32_t OpenFileByType(const char* path, int32_t origin) {
  if (!path || !path[0]) return 0;
  // Fetched once into a local, so the pointer tested is also the pointer called.
  OpenFileHook hook = openHook.Get();
  return hook ? hook(path, origin) : OpenWithoutHooks(path, origin);
}

}  // namespace vorlan
