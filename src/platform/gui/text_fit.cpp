#include "platform/gui/text_fit.h"

#include <cstring>

namespace vorlan {

int32_t FitText(const char* text, int32_t room, const std::function<int32_t(const char*)>& width,
                char* out, const char* suffix, int32_t keep) {
  int32_t n = text ? int32_t(strnlen(text, kFitTextMax)) : 0;
  if (n) std::memcpy(out, text, size_t(n));
  out[n] = 0;
  // Each step makes the text one character shorter, suffix included: eight
  // characters become six and a dot, then five and a dot.
  const int32_t suffixLength = int32_t(std::strlen(suffix));
  while (n - 1 - suffixLength >= keep && width(out) > room) {
    --n;
    std::memcpy(out + n - suffixLength, suffix, size_t(suffixLength));
    out[n] = 0;
  }
  return n;
}

}  // namespace vorlan
