#pragma once
// Steps every Time Line command takes, shared by its source files.
#include <cstdint>

namespace vorlan {

class NodeHeader;

// Messages shown by commands of several source files.
inline constexpr int32_t kPleaseSelectSequenceOrTrack = 6162;

// An undo step of the active document; 0 when it cannot be recorded (the
// command then stops without change).
int32_t RecordUndo(int32_t kind, NodeHeader* element);
// Drops the step of a command that changed nothing after all.
void DiscardUndo();
// DOCUMENT_CHANGED; p1 2 has the main window evaluate the animation again.
void PostTimeLineChange(int32_t p1);

}  // namespace vorlan
