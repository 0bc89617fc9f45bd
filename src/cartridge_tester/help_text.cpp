#include "cartridge_tester/help_text.h"

#include <cstring>

namespace krt {
namespace {

constexpr char kClosing[] = "</body></html>";

// Where the line holding position p begins.
size_t LineStart(const char* text, size_t p) {
  while (p > 0 && text[p - 1] != '\n') --p;
  return p;
}

}  // namespace

void MarkSectionNames(char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (text[i] == ']') text[i] = '\0';
}

bool ComposeHelpPage(const HelpText& text, const char* name, std::string& out) {
  const char* t = text.data;
  const size_t n = text.size;
  if (!t || n == 0) return false;
  const char* first = static_cast<const char*>(std::memchr(t, '[', n));
  if (!first) return false;
  const size_t header = static_cast<size_t>(first - t);
  const size_t wanted = std::strlen(name);
  for (size_t p = header; p < n; ++p) {
    if (t[p] != '[') continue;
    // A marker's name ends at its zero byte, which must lie inside the text.
    const size_t nameStart = p + 1;
    if (nameStart + wanted >= n || std::memcmp(t + nameStart, name, wanted) != 0 ||
        t[nameStart + wanted] != '\0')
      continue;
    const char* eol = static_cast<const char*>(std::memchr(t + nameStart, '\n', n - nameStart));
    const size_t body = eol ? static_cast<size_t>(eol - t) + 1 : n;
    // The body ends with the line break before the next marker's line.
    size_t end = n;
    for (size_t q = body; q < n; ++q) {
      if (t[q] == '[' && LineStart(t, q) == q) {
        end = q;
        break;
      }
    }
    if (end > body && t[end - 1] == '\n') --end;
    if (end > body && t[end - 1] == '\r') --end;
    out.assign(t, header);
    out.append(t + body, end - body);
    out += kClosing;
    return true;
  }
  return false;
}

}  // namespace krt
