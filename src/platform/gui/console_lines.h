#pragma once
// The console's text: a fixed ring of line records in one singly linked list,
// oldest first. The last record in use is the line being written. Appending
// needs no window, so any thread may append under the global lock.
#include <cstdint>

namespace vorlan {

struct ConsoleLine {
  char text[256];
  int32_t length;
  ConsoleLine* next;
  // Pixel size in the window's font; -1 while the text changed since it was
  // last measured (only the GUI thread measures).
  int32_t width, height;
};

class ConsoleLines {
 public:
  static constexpr int32_t kLineCount = 81;
  static constexpr int32_t kLineLength = 255;
  static constexpr int32_t kTag = 5876342;

  ConsoleLines() = default;
  ~ConsoleLines() { Free(); }
  ConsoleLines(const ConsoleLines&) = delete;
  ConsoleLines& operator=(const ConsoleLines&) = delete;

  // Allocates the records when there are none; a failed allocation ends the
  // list where it failed. False when not even one record could be had.
  bool Allocate();
  void Free();
  bool Empty() const { return first_ == nullptr; }

  // Appends a text: printable characters are stored, a line feed begins a new
  // line, other control characters are dropped; a line that holds 255
  // characters goes on in the next line. True when a new line was begun.
  bool Append(const char* text);

  ConsoleLine* First() const { return first_; }
  // Number of the line being written (records 0 .. Current() are in use).
  int32_t Current() const { return current_; }

 private:
  ConsoleLine* Record(int32_t n) const;
  void NewLine();

  ConsoleLine* first_ = nullptr;
  int32_t current_ = 0;
};

}  // namespace vorlan
