#include "platform/os/debug_trace.h"

#include "platform/os/c_locale.h"

#include <cstdarg>
#include <mutex>

#include "platform/os/hook.h"

namespace vorlan {
namespace {
constinit UserHook<DebugTraceSink> sink;
// One text at a time reaches the sink, so a capture need not lock; a sink
// replaced or removed gets no text after Set returns.
std::mutex sinkMutex;
}  // namespace

void SetDebugTraceSink(DebugTraceSink newSink, void* user) {
  std::lock_guard<std::mutex> lock(sinkMutex);
  sink.Set(newSink, user);
}

void DebugTrace(const char* format, ...) {
  if (!sink.IsSet()) return;  // the common case: formatting costs nothing
  char text[1024];
  va_list args;
  va_start(args, format);
  CLocaleVsnprintf(text, int32_t(sizeof text), format, args);
  va_end(args);
  std::lock_guard<std::mutex> lock(sinkMutex);
  sink.Call(text);
}

}  // namespace vorlan
