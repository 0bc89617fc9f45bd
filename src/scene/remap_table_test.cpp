/*
 * Checks that a table answers lookups by pair or by identity, that its single-pair mode and its
 * arrays exclude each other, and that an Add whose allocation fails leaves the count as it was.
 * The keys are small integers dressed as pointers, and a std::map serves as the reference for a
 * large random table.
 */
#include "scene/remap_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "platform/os/memory.h"

namespace vorlan {
namespace {
namespace remap_table_test {

// The result is only compared and never dereferenced, so any integer will do as a key or value.
void* P(intptr_t i) {
  return reinterpret_cast<void*>(i);
}

TEST(RemapTableTest, LookupAnswersThePairOrTheOldPointer) {
  RemapTable table;
  EXPECT_EQ(table.Lookup(P(5)), P(5));
  EXPECT_EQ(table.Add(P(1), P(10)), 1);
  EXPECT_EQ(table.Add(P(2), P(20)), 1);
  EXPECT_EQ(table.Add(P(1), P(11)), 1);  // the first pair of an old pointer wins
  EXPECT_EQ(table.Lookup(P(1)), P(10));
  EXPECT_EQ(table.Lookup(P(2)), P(20));
  EXPECT_EQ(table.Lookup(P(3)), P(3));
  // Null has no pair yet and so answers itself; the pair added next shows that null can be a key
  // like any other.
  EXPECT_EQ(table.Lookup(nullptr), nullptr);
  // Pairs added after a lookup are found as well.
  EXPECT_EQ(table.Add(P(0), P(30)), 1);
  EXPECT_EQ(table.Lookup(P(0)), P(30));
  table.Free();
  EXPECT_EQ(table.Lookup(P(1)), P(1));
}

TEST(RemapTableTest, SingleModeOnlyWithoutArrays) {
  RemapTable table;
  EXPECT_EQ(table.SetSingle(P(4), P(40)), 1);
  EXPECT_EQ(table.Lookup(P(4)), P(40));
  EXPECT_EQ(table.Lookup(P(5)), P(5));
  EXPECT_EQ(table.Add(P(5), P(50)), 0) << "a pair beside the single one would never be found";
  EXPECT_EQ(table.Lookup(P(5)), P(5));
  // Free also ends single mode, which is why the Add that follows can build arrays.
  table.Free();
  EXPECT_EQ(table.Lookup(P(4)), P(4));
  table.Add(P(1), P(10));
  EXPECT_EQ(table.SetSingle(P(4), P(40)), 0);
  EXPECT_EQ(table.Lookup(P(4)), P(4));
}

// Drawing 5000 keys from 1 to 3000 must repeat at least 2000 of them, so the rule for duplicates
// is exercised.
TEST(RemapTableTest, ManyPairsAgreeWithAMap) {
  std::mt19937 random(17);
  std::map<intptr_t, intptr_t> model;
  RemapTable table;
  for (int i = 0; i < 5000; ++i) {
    const intptr_t from = random() % 3000 + 1;
    const intptr_t to = random() % 100000 + 1;
    ASSERT_EQ(table.Add(P(from), P(to)), 1);
    // emplace leaves an existing key alone, which matches the first-pair-wins rule of the table.
    model.emplace(from, to);
    // Lookups in between make later pairs arrive after the table has already answered.
    if (i % 700 == 0) {
      ASSERT_EQ(table.Lookup(P(from)), P(model[from]));
    }
  }
  // The ends 0 and 3001 lie outside the drawn keys and must come back unchanged.
  for (intptr_t from = 0; from <= 3001; ++from) {
    const auto found = model.find(from);
    ASSERT_EQ(table.Lookup(P(from)), found == model.end() ? P(from) : P(found->second)) << from;
  }
}

TEST(RemapTableTest, AFailedGrowthKeepsThePairs) {
  RemapTable table;
  SetAllocFailureCountdown(1);
  EXPECT_EQ(table.Add(P(1), P(10)), 0);
  SetAllocFailureCountdown(0);
  EXPECT_EQ(table.GetCount(), 0);
  intptr_t added = 0;
  while (true) {
    ++added;
    const int32_t before = table.GetCount();
    SetAllocFailureCountdown(1);
    const int32_t ok = table.Add(P(added), P(added + 1000000));
    SetAllocFailureCountdown(0);
    if (!ok) {
      EXPECT_EQ(table.GetCount(), before);
      break;
    }
    ASSERT_LT(added, 100000) << "the table never grew";
  }
  for (intptr_t i = 1; i < added; ++i) ASSERT_EQ(table.Lookup(P(i)), P(i + 1000000));
  EXPECT_EQ(table.Lookup(P(added)), P(added));
}

}  // namespace remap_table_test
}  // namespace
}  // namespace vorlan
