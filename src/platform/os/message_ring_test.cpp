/*
 * Drives local MessageRing objects with test windows that record each Translate call. The cases
 * cover which messages are stored, the full ring, messages queued again during delivery, nested
 * delivery with a reset, and ids that no longer lead to a window. A window's onTranslate callback
 * stands in for work done inside its handling, so it can call back into the ring while Deliver is
 * still running.
 */
#include "platform/os/message_ring.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/debug_trace.h"
#include "platform/os/test_window.h"

namespace vorlan {
namespace {
namespace message_ring_test {

TEST(MessageRing, BusyWindowGetsOnlyMessagesThatStayMeaningful) {
  struct Case {
    int32_t message;
    int32_t second;
    bool queued;
  };
  const Case cases[] = {
      {MSG_KEYDOWN, 0, true},
      {MSG_KEYDOWN, kKeyRepeatBit, false},
      {MSG_SYSKEYDOWN, 0, true},
      {MSG_SYSKEYDOWN, kKeyRepeatBit | 1, false},
      {MSG_MOVE, 0, false},
      {MSG_TIMER, 0, false},
      {MSG_HSCROLL, 0, false},
      {MSG_VSCROLL, 0, false},
      {513, kKeyRepeatBit, true},  // the repeat bit means nothing outside key-downs
  };
  TestWindow window;
  MessageRing ring;
  for (const Case& c : cases) {
    // The message number is printed on failure, since the loop alone would not tell which case
    // broke.
    EXPECT_EQ(ring.Queue(window.id, c.message, 7, c.second), c.queued ? 1 : 0) << c.message;
  }
  EXPECT_EQ(ring.Queue(0, MSG_KEYDOWN, 7, 0), 0);
  ring.Deliver();
  const std::vector<Call> expected = {
      {MSG_KEYDOWN, 7, 0}, {MSG_SYSKEYDOWN, 7, 0}, {513, 7, kKeyRepeatBit}};
  EXPECT_EQ(window.translated, expected);
}

TEST(MessageRing, FullRingDropsTheNewMessageAndKeepsThePendingOnes) {
  std::string trace;
  SetDebugTraceSink([](const char* text, void* user) { *static_cast<std::string*>(user) += text; },
                    &trace);
  TestWindow window;
  MessageRing ring;
  // Start away from index 0 so the ring wraps while it fills.
  for (int i = 0; i < 100; ++i) ring.Queue(window.id, 513, i, 0);
  ring.Deliver();
  window.translated.clear();
  // The counters stand at 100 here, so the 255 entries fill slots 100 to 255 and then 0 to 98.
  for (int i = 0; i < MessageRing::kMaxPending; ++i) ASSERT_EQ(ring.Queue(window.id, 513, i, 0), 1);
  EXPECT_EQ(ring.Queue(window.id, 513, 999, 0), 0);
  SetDebugTraceSink(nullptr, nullptr);
  EXPECT_NE(trace.find("full"), std::string::npos);
  ring.Deliver();
  ASSERT_EQ(window.translated.size(), 255u);
  // Finding 0 to 254 in order shows that the refused 999 overwrote nothing.
  for (int i = 0; i < 255; ++i) EXPECT_EQ(window.translated[i].b, i);
  EXPECT_EQ(ring.Pending(), 0);
}

TEST(MessageRing, StillBusyWindowWaitsForTheNextDelivery) {
  TestWindow window;
  MessageRing ring;
  // The window is still busy: every message comes straight back into the ring.
  window.onTranslate = [&](int32_t m, int32_t f, int32_t s) { ring.Queue(window.id, m, f, s); };
  ring.Queue(window.id, 513, 1, 0);
  ring.Queue(window.id, 513, 2, 0);
  // The end is fixed at 2 before the first Translate, so the two messages queued again land at
  // counters 2 and 3 and stay pending. Were the end read anew each round, this call would never
  // finish.
  ring.Deliver();
  EXPECT_EQ(window.translated.size(), 2u);
  EXPECT_EQ(ring.Pending(), 2);
  window.onTranslate = nullptr;
  ring.Deliver();
  EXPECT_EQ(window.translated.size(), 4u);
  EXPECT_EQ(ring.Pending(), 0);
}

TEST(MessageRing, NestedDeliveryAndResetDoNotReplayEntries) {
  TestWindow window;
  MessageRing ring;
  bool nested = false;
  window.onTranslate = [&](int32_t, int32_t first, int32_t) {
    if (first == 1 && !nested) {
      nested = true;
      // Runs while the outer call handles entry 1. It delivers 2 and 3, and the reset at 3 moves
      // the read counter to 5, which drops 4 and 5. Both loops then find nothing left before their
      // end, so no entry is seen twice.
      ring.Deliver();  // a nested step inside the window's handling
    }
    if (first == 3) ring.Reset();  // a drag loop ended inside the handling
  };
  for (int i = 1; i <= 5; ++i) ring.Queue(window.id, 513, i, 0);
  ring.Deliver();
  std::vector<int32_t> order;
  for (const Call& c : window.translated) order.push_back(c.b);
  EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ring.Pending(), 0);
}

TEST(MessageRing, EntriesOfClosedWindowsAndOtherKindsAreDropped) {
  TestWindow open;
  TestWindow closed;
  // Copied before Close, since the entry for the closed window is queued by id afterwards.
  const int16_t closedId = closed.id;
  closed.Close();
  int16_t hookId = 0;
  TypeRegistry::FreeId(&hookId);
  int notAWindow = 0;
  // The registry does find this id, but its kind is not a window. Without the kind check in
  // WindowOfEntry the address of an int would be used as a WindowEventTarget.
  ASSERT_EQ(TypeRegistry::Register(hookId, TYPE_FILEHOOK, 0, &notAWindow), 1);
  MessageRing ring;
  ring.Queue(closedId, 513, 1, 0);
  ring.Queue(hookId, 513, 2, 0);
  ring.Queue(open.id, 513, 3, 0);
  ring.Deliver();
  // The registry holds the address of a local variable, so the entry has to go before the test
  // returns.
  TypeRegistry::Remove(hookId);
  EXPECT_EQ(open.translated, (std::vector<Call>{{513, 3, 0}}));
  EXPECT_TRUE(closed.translated.empty());
}

}  // namespace message_ring_test
}  // namespace
}  // namespace vorlan
