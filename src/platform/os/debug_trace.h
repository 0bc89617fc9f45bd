#pragma once
// The one developer sink. Diagnostics never reach the user; tests may capture them.

namespace vorlan {

// printf-style developer text; discarded unless a capture is installed.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every developer text (already formatted); null removes the capture.
using DebugTraceSink = void (*)(const char* text, void* user);
void SetDebugTraceSink(DebugTraceSink sink, void* user);

}  // namespace vorlan
