/*
 * Checks the array's growth at block limits, its answers outside the range, replacement of
 * entries, and its state after an allocation fails.
 */
#include "scene/pointer_array.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/os/memory.h"
#include "trace_capture.h"

namespace vorlan {
namespace {
namespace pointer_array_test {

// Makes a distinguishable pointer value from a number. It is only stored and compared, never
// dereferenced.
void* P(intptr_t i) {
  return reinterpret_cast<void*>(i);
}

TEST(PointerArrayTest, GrowsOneBlockAtATimeAndKeepsEntries) {
  PointerArray array;
  for (intptr_t i = 1; i <= kPointerArrayBlock; ++i) ASSERT_EQ(array.Append(P(i)), 1);
  EXPECT_EQ(array.GetBlockCount(), 1);
  // The first block is exactly full at 1024, so this append is the one that must add the second.
  ASSERT_EQ(array.Append(P(1025)), 1);
  EXPECT_EQ(array.GetBlockCount(), 2);
  EXPECT_EQ(array.GetCount(), 1025);
  for (int32_t i = 0; i < 1025; ++i) ASSERT_EQ(array.Get(i), P(i + 1)) << i;
  // Room for 2048: the next 1023 appends need no new block.
  for (intptr_t i = 1026; i <= 2048; ++i) array.Append(P(i));
  EXPECT_EQ(array.GetBlockCount(), 2);
  array.Append(P(2049));
  EXPECT_EQ(array.GetBlockCount(), 3);
  array.Clear();
  EXPECT_EQ(array.GetCount(), 0);
  EXPECT_EQ(array.GetBlockCount(), 0);
}

TEST(PointerArrayTest, GetOutsideTheRangeIsNullWithADiagnostic) {
  PointerArray array;
  array.Append(P(7));
  TraceCapture trace;
  // With one entry, -1 lies just before the range, 1 just past it and 1000 far outside; each has
  // to leave one trace text.
  for (int32_t index : {-1, 1, 1000}) {
    EXPECT_EQ(array.Get(index), nullptr) << index;
  }
  EXPECT_EQ(trace.texts.size(), 3u);
  EXPECT_EQ(array.Get(0), P(7));
}

TEST(PointerArrayTest, ReplaceChangesEveryEqualEntry) {
  PointerArray array;
  for (intptr_t i : {1, 2, 1, 3}) array.Append(P(i));
  array.Replace(P(1), P(9));
  EXPECT_EQ(array.Get(0), P(9));
  EXPECT_EQ(array.Get(1), P(2));
  EXPECT_EQ(array.Get(2), P(9));
  EXPECT_EQ(array.Get(3), P(3));
}

TEST(PointerArrayTest, FailedGrowthLeavesTheArrayAsItWas) {
  PointerArray array;
  // A countdown of 1 makes the next allocation fail, and 0 switches the failure off again.
  SetAllocFailureCountdown(1);
  EXPECT_EQ(array.Append(P(1)), 0);
  SetAllocFailureCountdown(0);
  EXPECT_EQ(array.GetCount(), 0);
  EXPECT_EQ(array.GetBlockCount(), 0);

  for (intptr_t i = 1; i <= kPointerArrayBlock; ++i) array.Append(P(i));
  // The block is full now, so the next append has to allocate and meets the failure with 1024
  // entries to preserve.
  SetAllocFailureCountdown(1);
  EXPECT_EQ(array.Append(P(5000)), 0);
  SetAllocFailureCountdown(0);
  EXPECT_EQ(array.GetCount(), kPointerArrayBlock);
  EXPECT_EQ(array.GetBlockCount(), 1);
  EXPECT_EQ(array.Get(kPointerArrayBlock - 1), P(kPointerArrayBlock));
  // The same append succeeds once memory is available, so the failure left the array usable.
  EXPECT_EQ(array.Append(P(5000)), 1);
}

}  // namespace pointer_array_test
}  // namespace
}  // namespace vorlan
