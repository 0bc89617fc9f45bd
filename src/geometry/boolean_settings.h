#pragma once
// What a Boolean combination is asked to do: the names of its two objects and the
// operation. Boolean keys hold one as their value.
#include <cstdint>

namespace vorlan {

// Object names, with the terminator.
inline constexpr int32_t kBooleanNameLength = 32;

struct BooleanSettings {
  char object_a[kBooleanNameLength] = {};
  char object_b[kBooleanNameLength] = {};
  int32_t mode = 1;
};

}  // namespace vorlan
