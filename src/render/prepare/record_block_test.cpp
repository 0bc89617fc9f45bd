/*
 * Checks how records are laid out in a reserved block and when they come from the pool instead.
 * The first test fills a block exactly and then takes one record more. The second arms allocation
 * failures to tell a Reserve that asks the pool from one that returns early, and disarms them
 * before Take needs memory.
 */
#include "render/prepare/record_block.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "alloc_failure.h"
#include "platform/os/memory.h"
#include "render/prepare/prepare_test_support.h"

namespace vorlan {
namespace {
namespace record_block_test {

using RecordBlockTest = testing::PoolTest;

bool Aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % 16 == 0; }

TEST_F(RecordBlockTest, RecordsFollowEachOtherAlignedAndClearedOnRequest) {
  RecordBlock records(pool);
  const int64_t reserved = RecordBlock::RecordBytes(5) + RecordBlock::RecordBytes(40) + RecordBlock::RecordBytes(16);
  ASSERT_EQ(reserved, 16 + 48 + 16);
  ASSERT_TRUE(records.Reserve(reserved));
  auto* a = static_cast<char*>(records.Take(5, false));
  auto* b = static_cast<char*>(records.Take(40, false));
  for (int32_t i = 0; i < 40; ++i) b[i] = 7;
  // The block's last record, and the first one past it (from the pool).
  auto* c = static_cast<uint8_t*>(records.Take(16, true));
  auto* d = static_cast<uint8_t*>(records.Take(16, true));
  ASSERT_TRUE(a && b && c && d);
  EXPECT_EQ(b - a, 16);
  EXPECT_EQ(reinterpret_cast<char*>(c) - b, 48);
  EXPECT_TRUE(Aligned(a) && Aligned(b) && Aligned(c) && Aligned(d));
  EXPECT_TRUE(d < reinterpret_cast<uint8_t*>(a) || d >= reinterpret_cast<uint8_t*>(a) + reserved);
  // Both bytes are unsigned and widen to int, so the sum is 0 only when each is 0.
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(c[i] + d[i], 0);
}

TEST_F(RecordBlockTest, NothingOrTooMuchReservesNoBlockAndAFailureSaysSo) {
  for (int64_t bytes : {int64_t(0), int64_t(-16), int64_t(kMaxBlockSize), int64_t(1) << 40}) {
    SetAllocFailureCountdown(1, -1);
    RecordBlock records(pool);
    EXPECT_TRUE(records.Reserve(bytes)) << bytes;
    SetAllocFailureCountdown(0);
    EXPECT_NE(records.Take(32, false), nullptr) << bytes;
  }
  RecordBlock records(pool);
  SetAllocFailureCountdown(1);
  EXPECT_FALSE(records.Reserve(64));
  SetAllocFailureCountdown(0);
  // A size of 0 rounds to 0 and would fit even an empty block, so it is Take's bytes <= 0 test
  // that sends it to the pool.
  EXPECT_EQ(records.Take(0, false), nullptr);
}

}  // namespace record_block_test
}  // namespace
}  // namespace vorlan
