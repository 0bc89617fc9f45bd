#pragma once
// Window messages that arrived while their window was busy, put aside until the
// next main-loop step hands them back to the window's Translate.
#include <cstdint>

namespace vorlan {

// Message numbers the ring knows.
enum : int32_t {
  MSG_MOVE = 3,
  MSG_KEYDOWN = 256,
  MSG_SYSKEYDOWN = 260,
  MSG_TIMER = 275,
  MSG_HSCROLL = 276,
  MSG_VSCROLL = 277,
};

// Set in the second parameter of a key-down when the key repeats (a Qt key
// event's isAutoRepeat()).
inline constexpr int32_t kKeyRepeatBit = 1 << 30;

struct QueuedMessage {
  int16_t windowId = 0;
  int32_t message = 0;
  int32_t first = 0;
  int32_t second = 0;
};

class MessageRing {
 public:
  static constexpr int32_t kEntries = 256;
  // One entry stays unused, so a full ring is told apart from an empty one.
  static constexpr int32_t kMaxPending = kEntries - 1;

  // 1 when stored; 0 for id 0, for messages that are never put aside (moves,
  // timers, scrolls, repeated keys) and when the ring is full (developer text).
  int32_t Queue(int32_t windowId, int32_t message, int32_t first, int32_t second);
  // Hands every entry pending when the call began to its window's Translate;
  // entries of closed windows are dropped. Entries queued meanwhile (a window
  // still busy puts its message back) wait for the next call.
  void Deliver();
  // Drops every pending entry.
  void Reset();
  int32_t Pending() const { return int32_t(write_ - read_); }

 private:
  // Running counters; the entry index is the low byte, so both wrap as the
  // ring's byte indices do. Nested deliveries move read_ past an outer
  // delivery's end, which then stops.
  QueuedMessage entries_[kEntries];
  uint32_t write_ = 0;
  uint32_t read_ = 0;
};

// The process-wide ring (GUI thread only).
MessageRing& GetMessageRing();
int32_t QueueMessage(int32_t windowId, int32_t message, int32_t first, int32_t second);
void DeliverQueuedMessages();
void ResetMessageRing();

}  // namespace vorlan
