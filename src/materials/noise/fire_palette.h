#pragma once
// The fixed 256-entry fire colour ramp, one byte table per component.
#include <cstdint>

namespace vorlan {

extern const uint8_t kFireRed[256];
extern const uint8_t kFireGreen[256];
extern const uint8_t kFireBlue[256];

}  // namespace vorlan
