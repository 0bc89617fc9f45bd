#pragma once
// The DXF colour index palette: 256 colours in ten-thousandths per component.
#include <cstdint>

namespace vorlan {

extern const int16_t AciColorTable[256][3];

}  // namespace vorlan
