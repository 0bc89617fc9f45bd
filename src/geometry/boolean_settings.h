#pragma once
// What a Boolean combination is asked to do: the names of its two objects and the
// operation. The Boolean command keeps one for the whole run, and Boolean keys hold
// one as their value.
#include <cstdint>

namespace vorlan {

// Object names, with the terminator.
inline constexpr int32_t kBooleanNameLength = 32;

struct BooleanSettings {
  // Both names empty, mode 1 ("A Minus B").
  BooleanSettings();

  char object_a[kBooleanNameLength];
  char object_b[kBooleanNameLength];
  int32_t mode;
};

static_assert(sizeof(BooleanSettings) == 68, "two names of 32 characters and the mode");

}  // namespace vorlan
