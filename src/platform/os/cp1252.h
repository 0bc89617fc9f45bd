#pragma once
// The Windows-1252 character set: 0x80-0x9F differ from Latin-1.
#include <cstdint>

namespace vorlan {

// The Unicode code point of a 1252 byte; the five unassigned bytes map to themselves.
char32_t Cp1252ToUnicode(uint8_t byte);
// The 1252 byte of a code point, or -1 when the set has none.
int32_t UnicodeToCp1252(char32_t code);

}  // namespace vorlan
