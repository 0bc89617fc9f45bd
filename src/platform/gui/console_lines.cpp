/*
 * Stores console text in linked records that are allocated once and then reused. Append writes
 * into record current_ and calls NewLine at a line feed or when a line is full. NewLine steps to
 * the next record or, at the end of the list, moves the first one to the tail, so Append must
 * fetch its line pointer again afterwards.
 */
#include "platform/gui/console_lines.h"

#include <cstring>

#include "platform/os/memory.h"

namespace vorlan {
namespace {

void ClearLine(ConsoleLine* line) {
  line->length = 0;
  std::memset(line->text, 0, sizeof line->text);
  line->width = line->height = 0;
}

}  // namespace

bool ConsoleLines::Allocate() {
  if (first_) return true;
  ConsoleLine** link = &first_;
  for (int32_t i = 0; i < kLineCount; ++i) {
    auto* line = static_cast<ConsoleLine*>(MemAlloc(int32_t(sizeof(ConsoleLine)), kTag));
    if (!line) break;
    *link = line;
    link = &line->next;
  }
  current_ = 0;
  return first_ != nullptr;
}

void ConsoleLines::Free() {
  while (first_) {
    ConsoleLine* next = first_->next;
    MemFree(first_);
    first_ = next;
  }
  current_ = 0;
}

ConsoleLine* ConsoleLines::Record(int32_t n) const {
  ConsoleLine* line = first_;
  for (int32_t i = 0; line && i < n; ++i) line = line->next;
  return line;
}

void ConsoleLines::NewLine() {
  ConsoleLine* line = Record(current_);
  // A list cut short by a failed allocation ends before the last index and turns over the records
  // it has. With a single record neither branch runs and its text is just cleared.
  if (current_ < kLineCount - 1 && line->next) {
    ++current_;
    line = line->next;
  } else if (first_->next) {
    // The ring turns: the oldest record becomes the newest line.
    ConsoleLine* oldest = first_;
    first_ = oldest->next;
    oldest->next = nullptr;
    line->next = oldest;
    line = oldest;
  }
  ClearLine(line);
}

bool ConsoleLines::Append(const char* text) {
  if (!first_ || !text || !*text) return false;
  ConsoleLine* line = Record(current_);
  bool begun = false;
  for (const char* c = text; *c; ++c) {
    const auto code = static_cast<unsigned char>(*c);
    if (code >= 32) {
      // Tested before storing, so a line feed right after 255 characters begins one new line, not
      // two.
      if (line->length == kLineLength) {
        // A full line goes on in the next one rather than losing the rest.
        line->text[line->length] = 0;
        line->width = line->height = -1;
        NewLine();
        line = Record(current_);
        begun = true;
      }
      line->text[line->length++] = char(code);
    } else if (code == '\n') {
      line->text[line->length] = 0;
      line->width = line->height = -1;
      NewLine();
      line = Record(current_);
      begun = true;
    }
  }
  line->text[line->length] = 0;
  line->width = line->height = -1;
  return begun;
}

}  // namespace vorlan
