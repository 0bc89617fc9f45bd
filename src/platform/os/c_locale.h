#pragma once
// Formatting and reading numbers must not follow the process locale (Qt sets it
// from the environment): these run printf-style work under the "C" locale, for the
// calling thread only.
#include <cstdarg>
#include <cstdint>

namespace vorlan {

// vsnprintf under the "C" locale; the result is always terminated when size > 0.
int32_t CLocaleVsnprintf(char* out, int32_t size, const char* format, va_list args);

}  // namespace vorlan
