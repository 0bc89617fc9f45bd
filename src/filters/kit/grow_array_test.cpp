/*
 * Checks GrowArray with 8-byte records and 100-byte texts: how the capacity grows, what lookups
 * answer at the edges, and what is left after a growth that was refused or failed. Each test
 * builds its own arrays and frees them at its end. Two things are shared between tests: the
 * allocation failure countdown, which has to be set back to 0 after use, and the list of destroyed
 * elements, which is cleared before each step it is to record.
 */
#include "filters/kit/grow_array.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "platform/os/memory.h"

namespace vorlan {
namespace {
namespace grow_array_test {

// Plain data of 8 bytes, fit for an array that copies bytes. Checks on b show that more than the
// first field is carried over.
struct Record {
  int32_t a;
  int32_t b;
};

// Stays below the count, where Get gives no null, so the result can be read without a check.
std::vector<int32_t> Contents(const GrowArray& array) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < array.GetCount(); ++i) out.push_back(static_cast<Record*>(array.Get(i))->a);
  return out;
}

TEST(GrowArrayTest, GrowsByDoublingAndKeepsItsElements) {
  // Each request lies below the minimum of 5, the negative one included, and is raised to it.
  for (int32_t capacity : {0, 3, -7}) {
    GrowArray array;
    array.Init(int32_t(sizeof(Record)), capacity, nullptr);
    EXPECT_EQ(array.GetCapacity(), 5) << capacity;
    for (int32_t i = 0; i < 5; ++i) {
      Record r{i, 100 + i};
      auto* slot = static_cast<Record*>(array.Append(&r));
      ASSERT_NE(slot, nullptr);
      EXPECT_EQ(slot, array.Get(i)) << "Append answers the new last element";
    }
    EXPECT_EQ(array.GetCapacity(), 5);
    Record sixth{5, 105};
    // Count and capacity are both 5 here, so this call moves the elements to a block for 10 before
    // it stores the sixth.
    ASSERT_NE(array.Append(&sixth), nullptr);
    EXPECT_EQ(array.GetCapacity(), 10);
    EXPECT_EQ(Contents(array), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(static_cast<Record*>(array.Get(4))->b, 104);
    array.Free();
  }
}

TEST(GrowArrayTest, LookupsAnswerNullOutsideTheElementsInUse) {
  GrowArray array;
  // Room for 8 but only 5 in use: slot 5 exists, so the null expected from Get(5) shows that the
  // count is the limit, not the capacity.
  array.Init(int32_t(sizeof(Record)), 8, nullptr);
  for (int32_t i = 0; i < 5; ++i) {
    Record r{i, 0};
    array.Append(&r);
  }
  EXPECT_EQ(array.Get(5), nullptr);
  EXPECT_EQ(array.Get(-1), nullptr);
  EXPECT_EQ(array.Get(INT32_MIN), nullptr);
  const auto* third = static_cast<const uint8_t*>(array.Get(3));
  EXPECT_EQ(array.IndexOf(third), 3);
  // Byte 3 * 8 + 5 = 29 of the block, and 29 / 8 gives 3.
  EXPECT_EQ(array.IndexOf(third + 5), 3) << "an address inside an element";
  EXPECT_EQ(array.IndexOf(static_cast<const uint8_t*>(array.Get(0)) - 1), -1);
  // Byte 24 + 16 = 40 is the first one behind the five elements in use.
  EXPECT_EQ(array.IndexOf(third + 2 * sizeof(Record)), -1) << "a slot beyond the count";
  array.Free();
  EXPECT_EQ(array.Get(0), nullptr);
  EXPECT_EQ(array.Append(nullptr), nullptr) << "a freed array takes nothing until Init";
}

TEST(GrowArrayTest, SetAtGrowsToTheIndexAndTenMoreAndRefusesNegativeIndexes) {
  GrowArray array;
  array.Init(int32_t(sizeof(Record)), 5, nullptr);
  Record r{7, 7};
  array.Append(&r);
  array.Append(&r);
  // 20 + 10 = 30 is more than twice the capacity of 5, so the storage gets 30 slots, while the
  // count ends just behind the index.
  EXPECT_EQ(array.SetAt(20, &r), 1);
  EXPECT_EQ(array.GetCapacity(), 30);
  EXPECT_EQ(array.GetCount(), 21);
  // Nothing was stored in slots 2 to 19; the test relies on fresh storage reading as 0.
  for (int32_t i = 2; i < 20; ++i) EXPECT_EQ(static_cast<Record*>(array.Get(i))->a, 0) << i;
  EXPECT_EQ(static_cast<Record*>(array.Get(0))->a, 7);
  EXPECT_EQ(static_cast<Record*>(array.Get(20))->a, 7);

  // The 3DS node counter wraps below 0; a negative index must not write before the storage.
  for (int32_t index : {-1, INT32_MIN}) {
    EXPECT_EQ(array.SetAt(index, &r), 0);
    EXPECT_EQ(array.GetCount(), 21);
    EXPECT_EQ(array.GetCapacity(), 30);
  }
  EXPECT_EQ(array.SetAt(3, nullptr), 1) << "no element keeps the slot's bytes";
  EXPECT_EQ(array.GetCount(), 21);
  array.Free();
}

// Filled index by index (a reader's node ids, a writer's chunk lengths), the
// storage at least doubles: a few dozen grows for a million entries, where
// ten more each time made a hundred thousand copies of the table.
TEST(GrowArrayTest, SetAtInIndexOrderGrowsTheStorageGeometrically) {
  GrowArray array;
  array.Init(int32_t(sizeof(Record)), 5, nullptr);
  // The capacity goes from 5 to 15 (5 + 10 beats 2 * 5), then to 30 (2 * 15 beats 15 + 10), and
  // doubles from there to 1966080: 18 grows in all.
  int32_t grows = 0, capacity = array.GetCapacity();
  for (int32_t i = 0; i < 1000000; ++i) {
    Record r{i, -i};
    ASSERT_EQ(array.SetAt(i, &r), 1) << i;
    if (array.GetCapacity() != capacity) {
      ASSERT_GE(array.GetCapacity(), 2 * capacity) << i;
      capacity = array.GetCapacity();
      ++grows;
    }
  }
  EXPECT_LE(grows, 20);
  EXPECT_EQ(array.GetCount(), 1000000);
  EXPECT_EQ(static_cast<Record*>(array.Get(999999))->b, -999999);
  EXPECT_EQ(static_cast<Record*>(array.Get(123456))->a, 123456);
  array.Free();
}

TEST(GrowArrayTest, SizesBeyondMemoryFailWithTheArrayUnchanged) {
  GrowArray array;
  array.Init(int32_t(sizeof(Record)), 5, nullptr);
  Record r{1, 2};
  array.Append(&r);
  // With 10 spare slots, INT32_MAX - 9 is the first index whose capacity no longer fits 32 bits.
  // INT32_MAX - 10 and 1 << 30 pass that test and must be stopped by their size in bytes.
  for (int32_t index : {INT32_MAX, INT32_MAX - 10, INT32_MAX - 9, 1 << 30}) {
    EXPECT_EQ(array.SetAt(index, &r), 0) << index;
    EXPECT_EQ(array.GetCapacity(), 5);
    EXPECT_EQ(array.GetCount(), 1);
  }
  GrowArray huge;
  // About 2^51 bytes, so Init leaves the storage null.
  huge.Init(1 << 20, INT32_MAX, nullptr);
  EXPECT_EQ(huge.Append(&r), nullptr) << "storage that cannot be had leaves the array unusable";
  huge.Free();
  array.Free();
}

TEST(GrowArrayTest, AnAllocationFailureLeavesTheArrayAsItWas) {
  GrowArray array;
  SetAllocFailureCountdown(1);
  array.Init(int32_t(sizeof(Record)), 5, nullptr);
  SetAllocFailureCountdown(0);
  EXPECT_EQ(array.Append(nullptr), nullptr);

  // A second Init is in order here because the failed one left no storage to release.
  array.Init(int32_t(sizeof(Record)), 5, nullptr);
  for (int32_t i = 0; i < 5; ++i) {
    Record r{i, i};
    array.Append(&r);
  }
  Record extra{9, 9};
  SetAllocFailureCountdown(1);
  EXPECT_EQ(array.Append(&extra), nullptr);
  // Set again because the Append before it used up the first failure. Index 12 is beyond the
  // capacity of 5, so SetAt has to allocate.
  SetAllocFailureCountdown(1);
  EXPECT_EQ(array.SetAt(12, &extra), 0);
  SetAllocFailureCountdown(0);
  EXPECT_EQ(array.GetCapacity(), 5);
  EXPECT_EQ(Contents(array), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  array.Free();
}

std::vector<int32_t> destroyed;
// A Destructor is a plain function pointer and cannot carry state, hence the list outside the
// tests.
void RecordDestroyed(void* element) {
  destroyed.push_back(static_cast<Record*>(element)->a);
}

TEST(GrowArrayTest, ClearAndFreeRunTheDestructorOnTheElementsInUse) {
  GrowArray array;
  array.Init(int32_t(sizeof(Record)), 5, &RecordDestroyed);
  for (int32_t i = 0; i < 3; ++i) {
    Record r{i, 0};
    array.Append(&r);
  }
  destroyed.clear();
  array.Clear();
  EXPECT_EQ(destroyed, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(array.GetCount(), 0);
  Record r{8, 0};
  ASSERT_NE(array.Append(&r), nullptr) << "Clear keeps the storage";
  destroyed.clear();
  // Records 1 and 2 may still lie in the storage, but the count is 1, so only the new element is
  // destroyed.
  array.Free();
  EXPECT_EQ(destroyed, (std::vector<int32_t>{8}));
  destroyed.clear();
  array.Free();
  EXPECT_TRUE(destroyed.empty()) << "a second Free does nothing";
}

// Only 0 counts as a match for Find; the 1 stands for no order.
int32_t CompareB(const void* element, const void* key) {
  return static_cast<const Record*>(element)->b == *static_cast<const int32_t*>(key) ? 0 : 1;
}

TEST(GrowArrayTest, FindsTheFirstMatchByCompareOrByText) {
  GrowArray names;
  names.Init(100, 5, nullptr);
  for (const char* text : {"Wood", "Stone", "Wood2", "Stone"}) {
    // Filled with zeros because Append copies all 100 bytes, not just the text.
    char record[100] = {};
    std::strcpy(record, text);
    names.Append(record);
  }
  EXPECT_EQ(names.IndexOf(names.Find("Stone", nullptr)), 1);
  EXPECT_EQ(names.Find("Woo", nullptr), nullptr);
  EXPECT_EQ(names.Find("Glass", nullptr), nullptr);
  // A record filled to its end without a terminator is read only within itself.
  char full[100];
  std::memset(full, 'x', sizeof full);
  names.Append(full);
  // The element's length stops at 100, which differs from the key's 150, so no bytes are compared.
  EXPECT_EQ(names.Find(std::string(150, 'x').c_str(), nullptr), nullptr);
  EXPECT_EQ(names.IndexOf(names.Find(std::string(100, 'x').c_str(), nullptr)), 4);
  names.Free();

  GrowArray records;
  records.Init(int32_t(sizeof(Record)), 5, nullptr);
  for (int32_t i = 0; i < 4; ++i) {
    // b runs 0, 1, 0, 1, so records 1 and 3 both match the key and the first must win.
    Record r{i, i % 2};
    records.Append(&r);
  }
  const int32_t key = 1;
  EXPECT_EQ(records.IndexOf(records.Find(&key, &CompareB)), 1);
  records.Free();
}

}  // namespace grow_array_test
}  // namespace
}  // namespace vorlan
