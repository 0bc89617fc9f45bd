/*
 * Exercises the order rule, block growth and allocation failure of IndexList through its public
 * methods, with a trace capture to see refusals and an allocation countdown to force a failure.
 */
#include "scene/index_list.h"

#include <gtest/gtest.h>

#include "platform/os/memory.h"
#include "trace_capture.h"

namespace vorlan {
namespace {
namespace index_list_test {

TEST(IndexListTest, OnlyAscendingIndicesAreTaken) {
  const struct {
    int32_t second;
  } cases[] = {{3}, {5}};
  // After 5, both a smaller index and a repeated one must be refused, each with one trace text.
  for (const auto& c : cases) {
    TraceCapture trace;
    IndexList list;
    list.Add(5);
    list.Add(c.second);
    EXPECT_EQ(list.GetCount(), 1) << c.second;
    EXPECT_EQ(list.Get(0), 5);
    EXPECT_EQ(trace.Count("Data only allowed in ascending order!"), 1);
  }
}

TEST(IndexListTest, GrowsByWholeBlocksAndKeepsWhatItHad) {
  IndexList list;
  for (int32_t i = 0; i < IndexList::kBlockIndices; ++i) list.Add(i * 2);
  EXPECT_EQ(list.GetBlocks(), 1);
  // The first block is full with 1024 indices ending at 2046, so this one forces the second block.
  list.Add(5000);
  EXPECT_EQ(list.GetBlocks(), 2);
  ASSERT_EQ(list.GetCount(), 1025);
  for (int32_t i = 0; i < IndexList::kBlockIndices; ++i) ASSERT_EQ(list.Get(i), i * 2);
  EXPECT_EQ(list.Get(1024), 5000);
  EXPECT_EQ(list.Get(1025), -1);
  EXPECT_EQ(list.Get(-1), -1);
}

TEST(IndexListTest, AFailedGrowthAddsNothing) {
  IndexList list;
  for (int32_t i = 0; i < IndexList::kBlockIndices; ++i) list.Add(i);
  // Makes the growth for the 1025th index fail; setting 0 afterwards lets the same Add succeed.
  SetAllocFailureCountdown(1);
  list.Add(2000);
  SetAllocFailureCountdown(0);
  EXPECT_EQ(list.GetCount(), 1024);
  EXPECT_EQ(list.GetBlocks(), 1);
  list.Add(2000);
  EXPECT_EQ(list.Get(1024), 2000);
  list.Free();
  EXPECT_EQ(list.GetCount(), 0);
  list.Add(1);  // after Free the order starts again
  EXPECT_EQ(list.Get(0), 1);
}

}  // namespace index_list_test
}  // namespace
}  // namespace vorlan
