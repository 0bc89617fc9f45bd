#include "platform/os/debug_trace.h"

#include "platform/os/c_locale.h"

#include <atomic>
#include <cstdarg>
#include <mutex>

namespace vorlan {
namespace {
std::mutex sinkMutex;
DebugTraceSink sink = nullptr;
void* sinkUser = nullptr;
std::atomic<bool> hasSink{false};
}  // namespace

void SetDebugTraceSink(DebugTraceSink newSink, void* user) {
  std::lock_guard<std::mutex> lock(sinkMutex);
  sink = newSink;
  sinkUser = user;
  hasSink = newSink != nullptr;
}

void DebugTrace(const char* format, ...) {
  if (!hasSink) return;  // the common case: formatting costs nothing
  char text[1024];
  va_list args;
  va_start(args, format);
  CLocaleVsnprintf(text, int32_t(sizeof text), format, args);
  va_end(args);
  std::lock_guard<std::mutex> lock(sinkMutex);
  if (sink) sink(text, sinkUser);
}

}  // namespace vorlan
