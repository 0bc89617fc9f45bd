#pragma once
// Steps every Time Line command takes, shared by its source files.
#include <cstdint>

namespace vorlan {

// Messages shown by commands of several source files.
inline constexpr int32_t kPleaseSelectSequenceOrTrack = 6162;

// DOCUMENT_CHANGED; p1 2 has the main window evaluate the animation again.
void PostTimeLineChange(int32_t p1);

}  // namespace vorlan
