#pragma once
// The unit letters a typed time may end with (frames, seconds) and the unit names
// shown with times, from the string table.
#include <cstdint>

namespace vorlan {

// 1, or 0 when one of the four texts is missing. Called once at start-up.
int32_t LoadTimeUnitNames();
const char* GetFrameUnitLetter();
const char* GetSecondUnitLetter();
const char* GetFramesUnitName();
const char* GetSecondsUnitName();

}  // namespace vorlan
