#pragma once
// The program's console: the one text window where the system and its scripts
// print messages. Printing needs no window; it reaches whichever console is
// registered (the console manager window, or a test's capture) and does
// nothing without one.
#include <cstdint>

namespace vorlan {

// What a console window implements.
class Console {
 public:
  virtual ~Console() = default;
  // Appends the text literally; called under the global lock.
  virtual void Append(const char* text) = 0;
};

// Registers the one console (null removes it); answers the previous one.
Console* SetConsole(Console* console);

// Longest text one print appends, without the terminator.
constexpr int32_t kConsolePrintLength = 1023;

// Formats printf-style (cut to kConsolePrintLength characters) and appends to
// the console under the global lock; nothing without a console. Any thread.
void ConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vorlan
