#pragma once
// Shortening a text until it fits a width, ending it with one ".".
#include <cstdint>
#include <functional>

namespace vorlan {

// The longest text FitText handles; longer texts are cut first.
inline constexpr int32_t kFitTextMax = 254;

// Copies text (cut to 254 characters) into out (255 bytes) and, while it is
// wider than room, drops one character and ends it with the suffix; it never
// keeps fewer than keep characters before the suffix. Returns the length of out.
int32_t FitText(const char* text, int32_t room, const std::function<int32_t(const char*)>& width,
                char* out, const char* suffix = ".", int32_t keep = 2);

}  // namespace vorlan
