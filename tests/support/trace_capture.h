#pragma once
// Collects the developer texts sent while it lives, one entry per text.
#include <string>
#include <vector>

#include "platform/os/debug_trace.h"

namespace vorlan {

struct TraceCapture {
  std::vector<std::string> texts;

  TraceCapture() {
    SetDebugTraceSink([](const char* text, void* user) {
      static_cast<TraceCapture*>(user)->texts.emplace_back(text);
    }, this);
  }
  ~TraceCapture() { SetDebugTraceSink(nullptr, nullptr); }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  int Count(const std::string& text) const {
    int n = 0;
    for (const std::string& t : texts) n += t == text;
    return n;
  }
  bool Saw(const std::string& text) const { return Count(text) > 0; }
};

}  // namespace vorlan
