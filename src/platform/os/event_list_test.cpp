/*
 * Exercises the event list through local EventList objects, so the process-wide list is not
 * involved. Test windows stand in for open windows and record the events that reach them, which is
 * compared with what was posted. The cases cover subsuming, posting and delivering from inside a
 * hook, the state before Init, the full list, and many threads at once.
 */
#include "platform/os/event_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/debug_trace.h"
#include "platform/os/test_window.h"

namespace vorlan {
namespace {
namespace event_list_test {

// Collects developer texts for as long as it lives. The sink gets this object's address as its
// user pointer, so the destructor must remove the sink before the text goes away. There is one
// sink for the whole process, so two captures cannot be active side by side.
struct TraceCapture {
  TraceCapture() {
    SetDebugTraceSink(
        [](const char* text, void* user) { static_cast<TraceCapture*>(user)->text += text; }, this);
  }
  ~TraceCapture() { SetDebugTraceSink(nullptr, nullptr); }
  std::string text;
};

TEST(EventList, HighestLevelSubsumesPlainLowerLevels) {
  struct Case {
    std::vector<Call> posted;
    std::vector<Call> delivered;
  };
  const Case cases[] = {
      {{{DOCUMENT_CHANGED, 0, 0}, {ACTIVE_OBJECT_CHANGED, 0, 0}, {DOCUMENT_CHANGED, 0, 0}}, {{DOCUMENT_CHANGED, 0, 0}}},
      {{{REDRAW_ALL, 0, 0}, {ALL_CHANGED, 0, 0}}, {{ALL_CHANGED, 0, 0}}},
      {{{-1003, 0, 0}, {DOCUMENT_CHANGED, 0, 0}}, {{-1003, 0, 0}, {DOCUMENT_CHANGED, 0, 0}}},
      {{{DOCUMENT_CHANGED, 2, 0}, {DOCUMENT_CHANGED, 0, 0}}, {{DOCUMENT_CHANGED, 2, 0}, {DOCUMENT_CHANGED, 0, 0}}},
      // A request to re-animate (p1 = 2) survives a pending plain 605.
      {{{DOCUMENT_CHANGED, 2, 0}, {ALL_CHANGED, 0, 0}, {ACTIVE_OBJECT_CHANGED, 0, 0}}, {{DOCUMENT_CHANGED, 2, 0}, {ALL_CHANGED, 0, 0}}},
      {{{-5, 1, 1}, {-5, 1, 1}, {0, 0, 0}}, {{-5, 1, 1}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    // Two windows show that an event is a broadcast and is not used up by the first receiver.
    TestWindow first;
    TestWindow second;
    EventList list;
    list.Init();
    for (const Call& e : c.posted) list.Post(e.a, e.b, e.c);
    list.Deliver();
    EXPECT_EQ(first.events, c.delivered);
    EXPECT_EQ(second.events, c.delivered);
    EXPECT_EQ(list.Count(), 0);
  }
}

// The queue is emptied before the hooks run, so an event posted by a hook lands in the next batch.
// That keeps a hook that posts from prolonging the delivery that called it.
TEST(EventList, EventPostedDuringDeliveryArrivesAtTheNextDelivery) {
  TestWindow window;
  EventList list;
  list.Init();
  window.onEvent = [&](int32_t level, int32_t, int32_t) {
    if (level == DOCUMENT_CHANGED) list.Post(-7, 0, 0);
  };
  list.Post(DOCUMENT_CHANGED, 0, 0);
  list.Deliver();
  EXPECT_EQ(window.events, (std::vector<Call>{{DOCUMENT_CHANGED, 0, 0}}));
  EXPECT_EQ(list.Count(), 1);
  list.Deliver();
  EXPECT_EQ(window.events, (std::vector<Call>{{DOCUMENT_CHANGED, 0, 0}, {-7, 0, 0}}));
}

TEST(EventList, NestedDeliveryInsideAHookDoesNothing) {
  TestWindow window;
  EventList list;
  list.Init();
  window.onEvent = [&](int32_t level, int32_t, int32_t) {
    if (level != DOCUMENT_CHANGED) return;
    list.Post(-7, 0, 0);
    list.Deliver();  // a modal loop opened by the hook
  };
  list.Post(DOCUMENT_CHANGED, 0, 0);
  list.Deliver();
  // The nested call returned at once, so -7 is still pending and arrives only with the next outer
  // delivery.
  EXPECT_EQ(window.events.size(), 1u);
  list.Deliver();
  EXPECT_EQ(window.events.size(), 2u);
}

TEST(EventList, PostingBeforeInitIsDroppedWithoutWaiting) {
  TraceCapture trace;
  TestWindow window;
  EventList list;
  list.Post(DOCUMENT_CHANGED, 0, 0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_NE(trace.text.find("InitEventList"), std::string::npos);
  list.Init();
  list.Post(DOCUMENT_CHANGED, 0, 0);
  EXPECT_EQ(list.Count(), 1);
  list.Init();  // dropping what is pending, as around a document switch
  list.Deliver();
  EXPECT_TRUE(window.events.empty());
}

TEST(EventList, FullListDropsTheNewEvent) {
  TraceCapture trace;
  EventList list;
  list.Init();
  // Each p1 differs, so no event is merged with another and exactly 400 entries fill the list.
  for (int i = 0; i < EventList::kMaxEvents; ++i) list.Post(-1, i, 0);
  EXPECT_EQ(list.Count(), 400);
  list.Post(-1, 400, 0);
  EXPECT_EQ(list.Count(), 400);
  EXPECT_NE(trace.text.find("Oops, event list is full"), std::string::npos);
}

TEST(EventList, ManyThreadsPostingNeverExceedTheList) {
  TraceCapture trace;  // the full-list texts
  TestWindow window;
  EventList list;
  list.Init();
  std::atomic<bool> stop{false};
  std::atomic<int32_t> highest{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < 8; ++t) {
    posters.emplace_back([&, t] {
      // Eight levels with 1000 values of p1 make 8000 distinct events, far more than the 400
      // places, so posters can meet a full list. Negative levels are never subsumed.
      for (int i = 0; i < 100000; ++i) list.Post(-(t + 1), i % 1000, 0);
    });
  }
  // Only this thread writes highest, so a separate load and store lose no update.
  std::thread watcher([&] {
    while (!stop) highest = std::max(highest.load(), list.Count());
  });
  // Deliveries run meanwhile on this thread, as the main-loop step would.
  for (int i = 0; i < 200; ++i) list.Deliver();
  for (std::thread& t : posters) t.join();
  // Set after the posters have ended, so the watcher samples the count during the whole posting.
  stop = true;
  watcher.join();
  EXPECT_LE(highest.load(), 400);
  EXPECT_LE(list.Count(), 400);
  // Takes whatever was posted after the last delivery of the loop above.
  list.Deliver();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(window.events.empty());
}

}  // namespace event_list_test
}  // namespace
}  // namespace vorlan
