#include "platform/gui/text_fit.h"

#include <cstring>

namespace vorlan {

int32_t FitText(const char* text, int32_t room, const std::function<int32_t(const char*)>& width,
                char* out) {
  int32_t n = text ? int32_t(strnlen(text, kFitTextMax)) : 0;
  if (n) std::memcpy(out, text, size_t(n));
  out[n] = 0;
  // Each step keeps one character less in front of the dot: eight characters
  // become six and a dot, then five and a dot.
  while (n > 3 && width(out) > room) {
    --n;
    out[n - 1] = '.';
    out[n] = 0;
  }
  return n;
}

}  // namespace vorlan
