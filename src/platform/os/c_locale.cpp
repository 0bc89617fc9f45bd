/*
 * Formats text with vsnprintf while the calling thread is switched to a "C" locale object created
 * on first use.
 */
#include "platform/os/c_locale.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace vorlan {
namespace {
locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}
}  // namespace

int32_t CLocaleVsnprintf(char* out, int32_t size, const char* format, va_list args) {
  if (size <= 0) return 0;
  locale_t old = uselocale(CLocale());
  int n = std::vsnprintf(out, static_cast<size_t>(size), format, args);
  uselocale(old);
  if (n < 0) {
    out[0] = 0;
    return 0;
  }
  // This is the untruncated length, so it can exceed size - 1 when the text was cut.
  return n;
}

}  // namespace vorlan
