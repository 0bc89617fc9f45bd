/*
 * Collects broadcasts from any thread and hands them to the open windows in batches. Post fills
 * entries_ under the global lock; Deliver moves the batch to copy_ and empties the queue under
 * that lock, then calls the hooks with it released, so posting stays possible meanwhile. The free
 * functions work on one process-wide list, which needs InitEventList before its first post.
 */
#include "platform/os/event_list.h"

#include <algorithm>

#include "platform/os/debug_trace.h"
#include "platform/os/thread.h"
#include "platform/os/type_registry.h"
#include "platform/os/window_event_target.h"

namespace vorlan {

// A delivery already running is not cut short: it works from copy_, which stays untouched here.
void EventList::Init() {
  GlobalLockGuard lock;
  count_ = 0;
  ready_ = 1;
}

void EventList::Post(int32_t level, int32_t p1, int32_t p2) {
  // Before the list is set up there is nobody to deliver to; waiting here would
  // spin a worker or eat the GUI thread's input.
  if (!ready_) {
    DebugTrace("Event %li dropped before InitEventList", long(level));
    return;
  }
  GlobalLockGuard lock;
  const int32_t count = count_;
  for (int32_t i = 0; i < count; ++i) {
    const EventEntry& e = entries_[i];
    if (e.level == level && e.p1 == p1 && e.p2 == p2) return;
  }
  // Tested after the search, so a repeat of a pending event is merged quietly even when the list
  // is full.
  if (count >= kMaxEvents) {
    DebugTrace("Oops, event list is full");
    return;
  }
  entries_[count] = {level, p1, p2};
  count_ = count + 1;
}

bool EventList::IsDelivered(const EventEntry& e, int32_t highest) {
  if (e.level < 0 || e.level >= highest) return true;
  // Editing commands ask for re-animation with p1 = 2; a pending plain 605 must
  // not swallow that.
  return e.level > 0 && (e.p1 != 0 || e.p2 != 0);
}

void EventList::Deliver() {
  if (count_ == 0) return;
  int32_t taken = 0;
  {
    GlobalLockGuard lock;
    // The outer delivery is still reading copy_; a nested one would overwrite the events it has
    // yet to send.
    if (delivering_) return;
    taken = count_;
    std::copy(entries_, entries_ + taken, copy_);
    delivering_ = true;
    count_ = 0;
  }
  // Starting at 0 means a batch of negative levels and zeros goes out whole. With 604 (p1 = 2),
  // 605 and a plain 602, highest becomes 605 and only the 602 is left out.
  int32_t highest = 0;
  for (int32_t i = 0; i < taken; ++i) highest = std::max(highest, copy_[i].level);
  for (int32_t i = 0; i < taken; ++i) {
    const EventEntry e = copy_[i];
    if (!IsDelivered(e, highest)) continue;
    int32_t it = 0;
    TypeEntry* entry = nullptr;
    for (bool more = TypeRegistry::First(TYPE_WINDOW, &it, &entry); more;
         more = TypeRegistry::Next(&it, &entry)) {
      if (WindowEventTarget* window = WindowOfEntry(entry)) window->EventHook(e.level, e.p1, e.p2);
    }
  }
  delivering_ = false;
}

EventList& GetEventList() {
  static EventList list;
  return list;
}

void InitEventList() { GetEventList().Init(); }

void PostEvent(int32_t level, int32_t p1, int32_t p2) { GetEventList().Post(level, p1, p2); }

void DeliverEvents() { GetEventList().Deliver(); }

}  // namespace vorlan
