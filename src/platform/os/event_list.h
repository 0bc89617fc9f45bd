#pragma once
// Application events: deferred broadcasts to every open window. Any thread may
// post; the main-loop step delivers them on the GUI thread, where a burst of
// posts costs one delivery: duplicates are not queued and the highest pending
// level stands for the lower ones.
#include <atomic>
#include <cstdint>

namespace vorlan {

// Positive levels; a higher one includes what a lower one asks for. Negative
// levels are private notices of one subsystem and are never subsumed.
enum AppEvent : int32_t {
  REDRAW_ALL = 601,
  ACTIVE_OBJECT_CHANGED = 602,
  NEW_ACTIVE_OBJECT = 603,
  DOCUMENT_CHANGED = 604,
  ALL_CHANGED = 605,
};

struct EventEntry {
  int32_t level = 0;
  int32_t p1 = 0;
  int32_t p2 = 0;
};

class EventList {
 public:
  static constexpr int32_t kMaxEvents = 400;

  // Drops every pending event and opens the list for posting.
  void Init();
  // Queues an event under the global lock. Dropped with a developer text before
  // the first Init and when 400 events are pending; a pending equal event is
  // not queued twice.
  void Post(int32_t level, int32_t p1, int32_t p2);
  // Takes the pending events under the global lock and calls every open
  // window's EventHook outside it. Inside a running delivery (a hook's nested
  // loop) it does nothing; events posted by hooks wait for the next call.
  void Deliver();
  int32_t Count() const { return count_.load(); }
  // The n-th pending event (tests look at what a command posted).
  EventEntry Pending(int32_t n) const { return n >= 0 && n < count_.load() ? entries_[n] : EventEntry{}; }

  // Which entries of a taken list are delivered: the highest positive level
  // subsumes lower positive levels, except those that carry p1 or p2.
  static bool IsDelivered(const EventEntry& e, int32_t highest);

 private:
  std::atomic<int32_t> ready_{0};
  std::atomic<int32_t> count_{0};
  EventEntry entries_[kMaxEvents];
  EventEntry copy_[kMaxEvents];
  bool delivering_ = false;
};

// The process-wide list.
EventList& GetEventList();
void InitEventList();
void PostEvent(int32_t level, int32_t p1, int32_t p2);
void DeliverEvents();

}  // namespace vorlan
