/*
 * Puts window messages aside in a ring and later hands them back to their windows. Queue filters a
 * message and stores it at the write counter. Deliver moves the read counter up to where writing
 * stood when it began, looks up each id in the TypeRegistry and calls Translate on the window
 * found. The free functions work on one shared ring, and no lock guards the counters.
 */
#include "platform/os/message_ring.h"

#include "platform/os/debug_trace.h"
#include "platform/os/type_registry.h"
#include "platform/os/window_event_target.h"

namespace vorlan {

WindowEventTarget* WindowOfEntry(const TypeEntry* entry) {
  if (!entry || entry->kind != TYPE_WINDOW) return nullptr;
  return static_cast<WindowEventTarget*>(entry->pointer);
}

namespace {
// Messages a busy window never gets back: they are stale by the time it is free.
bool IsNeverQueued(int32_t message, int32_t second) {
  switch (message) {
    case MSG_MOVE:
    case MSG_TIMER:
    case MSG_HSCROLL:
    case MSG_VSCROLL:
      return true;
    case MSG_KEYDOWN:
    case MSG_SYSKEYDOWN:
      return (second & kKeyRepeatBit) != 0;
    default:
      return false;
  }
}
}  // namespace

int32_t MessageRing::Queue(int32_t windowId, int32_t message, int32_t first, int32_t second) {
  // Ids are cut to 16 bits, so 65536 is refused just like 0.
  if (int16_t(windowId) == 0) return 0;
  if (IsNeverQueued(message, second)) return 0;
  if (Pending() >= kMaxPending) {
    DebugTrace("Oops, message ring is full");
    return 0;
  }
  // Counter 300 means slot 44. As 256 divides 2^32, the slots stay in sequence when the counter
  // itself wraps.
  QueuedMessage& e = entries_[write_ % kEntries];
  e.windowId = int16_t(windowId);
  e.message = message;
  e.first = first;
  e.second = second;
  ++write_;
  return 1;
}

void MessageRing::Deliver() {
  const uint32_t end = write_;
  // The signed difference also ends the loop when a nested call has gone further: end 5 and read_
  // 7 give -2.
  while (int32_t(end - read_) > 0) {
    // A copy, because the slot counts as free after the next line and Translate may queue into it.
    const QueuedMessage e = entries_[read_ % kEntries];
    ++read_;  // before Translate, which may run a nested step
    TypeEntry* entry = nullptr;
    if (!TypeRegistry::Find(e.windowId, &entry, 0)) continue;
    if (WindowEventTarget* window = WindowOfEntry(entry)) {
      window->Translate(e.message, e.first, e.second);
    }
  }
}

void MessageRing::Reset() { read_ = write_; }

MessageRing& GetMessageRing() {
  static MessageRing ring;
  return ring;
}

int32_t QueueMessage(int32_t windowId, int32_t message, int32_t first, int32_t second) {
  return GetMessageRing().Queue(windowId, message, first, second);
}

void DeliverQueuedMessages() { GetMessageRing().Deliver(); }

void ResetMessageRing() { GetMessageRing().Reset(); }

}  // namespace vorlan
