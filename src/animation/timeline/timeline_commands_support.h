#pragma once
// Steps every Time Line command takes, shared by its source files.
#include <cstdint>

namespace vorlan {

// Messages shown by commands of several source files.
inline constexpr int32_t kPleaseSelectSequenceOrTrack = 6162;

// DOCUMENT_CHANGED; p1 2 has the main window evaluate the animation again,
// within the undo step of the edit that asks.
void PostTimeLineChange(int32_t p1);

}  // namespace vorlan
