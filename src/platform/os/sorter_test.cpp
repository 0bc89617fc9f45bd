/*
 * Checks sorting over element sizes that reach all three swap widths, and searching for present,
 * repeated and absent keys. Sort results are compared with std::sort on the keys alone, while
 * filler bytes show whether each record moved as a whole.
 */
#include "platform/os/sorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace vorlan {
namespace {
namespace sorter_test {

// Orders records by their first byte, so one sorter serves every element size.
class FirstByteSorter : public Sorter {
 public:
  int32_t calls = 0;
  int32_t Compare(const void* a, const void* b) override {
    ++calls;
    // The bytes promote to int, so the difference stays within -255 to 255 and cannot overflow.
    return *static_cast<const uint8_t*>(a) - *static_cast<const uint8_t*>(b);
  }
};

class IntSorter : public Sorter {
 public:
  int32_t Compare(const void* a, const void* b) override {
    int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
    // Compared rather than subtracted, since a difference of two large int32_t values can
    // overflow.
    return x < y ? -1 : (x > y ? 1 : 0);
  }
};

TEST(SorterSort, AllElementSizesGiveTheSameOrderAndKeepRecordsWhole) {
  // A fixed seed gives the same data on every run.
  std::mt19937 random(7);
  // Sizes 4, 8 and 12 swap by 4 bytes, 2 and 6 by 2 bytes, 1 and 3 by single bytes.
  for (int32_t size : {1, 2, 3, 4, 6, 8, 12}) {
    for (int32_t count : {0, 1, 2, 3, 17, 200}) {
      // Record i: the key byte, then bytes that all equal the record's number.
      std::vector<uint8_t> data(static_cast<size_t>(count * size));
      std::vector<uint8_t> keys;
      for (int32_t i = 0; i < count; ++i) {
        // With 50 possible keys, 200 records must contain duplicates.
        uint8_t key = static_cast<uint8_t>(random() % 50);
        keys.push_back(key);
        data[static_cast<size_t>(i * size)] = key;
        // The filler follows from the key, so a record mixed from two different keys fails the
        // check after sorting.
        for (int32_t j = 1; j < size; ++j) data[static_cast<size_t>(i * size + j)] = key ^ 0x5A;
      }
      FirstByteSorter sorter;
      sorter.Sort(data.data(), count, size);
      std::sort(keys.begin(), keys.end());
      for (int32_t i = 0; i < count; ++i) {
        const uint8_t* record = &data[static_cast<size_t>(i * size)];
        ASSERT_EQ(record[0], keys[static_cast<size_t>(i)]) << "size " << size << " count " << count;
        for (int32_t j = 1; j < size; ++j) ASSERT_EQ(record[j], record[0] ^ 0x5A);
      }
    }
  }
}

TEST(SorterFind, ReturnsFirstOfEqualRunOrNone) {
  int32_t values[] = {1, 2, 2, 2, 3};
  IntSorter sorter;
  int32_t key = 2;
  EXPECT_EQ(sorter.Find(&key, values, 5, 4), &values[1]);
  key = 1;
  EXPECT_EQ(sorter.Find(&key, values, 5, 4), &values[0]);
  key = 3;
  EXPECT_EQ(sorter.Find(&key, values, 5, 4), &values[4]);
  // 0 is turned away by the comparison with the first element; 4 runs until the range is empty.
  for (int32_t missing : {0, 4}) {
    key = missing;
    EXPECT_EQ(sorter.Find(&key, values, 5, 4), nullptr) << missing;
  }
  int32_t many[64];
  // The fives fill indexes 10 to 59. The first probe, at 32, already matches, and the search has
  // to step back 22 places to reach 10.
  for (int32_t i = 0; i < 64; ++i) many[i] = i < 10 ? 0 : (i < 60 ? 5 : 9);
  key = 5;
  EXPECT_EQ(sorter.Find(&key, many, 64, 4), &many[10]);
  EXPECT_EQ(sorter.Find(nullptr, values, 5, 4), nullptr);
  EXPECT_EQ(sorter.Find(&key, nullptr, 5, 4), nullptr);
  EXPECT_EQ(sorter.Find(&key, values, 0, 4), nullptr);
}

}  // namespace sorter_test
}  // namespace
}  // namespace vorlan
