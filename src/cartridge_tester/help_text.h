#pragma once
#include <cstddef>
#include <string>

namespace krt {

// The unpacked help text: a header up to the first "[", then sections that
// each begin with a "[name]" line, "[EndOfText]" after the last one.
struct HelpText {
  const char* data = nullptr;
  size_t size = 0;
};

// Turns every "]" into a zero byte, so each marker reads as a zero-ended
// name after its "[".
void MarkSectionNames(char* text, size_t length);

// Header + the named section's body + the closing of the document, from a
// marked text. False when the text holds no such section.
bool ComposeHelpPage(const HelpText& text, const char* name, std::string& out);

}  // namespace krt
