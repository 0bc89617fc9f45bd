#include "platform/os/console.h"

#include <atomic>
#include <cstdarg>

#include "platform/os/c_locale.h"
#include "platform/os/thread.h"

namespace vorlan {

namespace {
std::atomic<Console*> g_console{nullptr};
}

Console* SetConsole(Console* console) {
  GlobalLockGuard guard;
  return g_console.exchange(console);
}

void ConsolePrint(const char* format, ...) {
  if (g_console.load() == nullptr || format == nullptr) return;
  char text[kConsolePrintLength + 1];
  va_list args;
  va_start(args, format);
  CLocaleVsnprintf(text, int32_t(sizeof text), format, args);
  va_end(args);
  GlobalLockGuard guard;
  // Looked at again under the lock: the console may have gone meanwhile.
  if (Console* console = g_console.load()) console->Append(text);
}

}  // namespace vorlan
