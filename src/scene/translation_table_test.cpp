/*
 * Checks the old-to-new index tables against written-out cases, against a plain search over
 * pseudo-random lists, and with inputs that give no table. The lists are filled in ascending
 * order, which the single cursor of BuildTranslationTable relies on.
 */
#include "scene/translation_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/os/memory.h"
#include "scene/index_list.h"

namespace vorlan {
namespace {
namespace translation_table_test {

struct TableCase {
  int32_t oldCount;
  std::vector<int32_t> listed;
  int32_t insert;
  int32_t newCount;
  std::vector<int32_t> table;
};

// Reference: membership by searching the whole list for every element.
std::vector<int32_t> SearchTable(int32_t oldCount, const std::vector<int32_t>& listed, int32_t insert) {
  auto in = [&](int32_t i) {
    for (int32_t l : listed) if (l == i) return true;
    return false;
  };
  std::vector<int32_t> table;
  // Counts new indices. When deleting, only kept elements advance it; when inserting, it also
  // steps over listed indices, so three old elements with {0, 2} listed get 1, 3 and 4.
  int32_t next = 0;
  for (int32_t i = 0; i < oldCount; ++i) {
    if (!insert) {
      table.push_back(in(i) ? -1 : next++);
    } else {
      while (in(next)) ++next;
      table.push_back(next++);
    }
  }
  return table;
}

TEST(TranslationTableTest, DeletingAndInsertingGiveTheOldToNewIndices) {
  const TableCase cases[] = {
      {5, {1, 3}, 0, 3, {0, -1, 1, -1, 2}},
      {3, {0, 2}, 1, 5, {1, 3, 4}},
      {4, {0, 1, 2, 3}, 0, 0, {-1, -1, -1, -1}},
      {3, {3, 4}, 1, 5, {0, 1, 2}},          // appended at the end
      {3, {}, 0, 3, {0, 1, 2}},
      {4, {-2, 0, 9}, 0, 1, {-1, 0, 1, 2}},  // indices outside the elements remove none
  };
  for (const TableCase& c : cases) {
    IndexList list;
    for (int32_t i : c.listed) list.Add(i);
    // No case expects -7, so a count left unwritten would show.
    int32_t newCount = -7;
    int32_t* table = BuildTranslationTable(c.oldCount, &list, c.insert, &newCount);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(newCount, c.newCount);
    std::vector<int32_t> got(table, table + c.oldCount);
    EXPECT_EQ(got, c.table) << "old " << c.oldCount << " insert " << c.insert;
    MemFree(table);
  }
}

TEST(TranslationTableTest, WalkingTheListGivesTheSameTableAsSearchingIt) {
  uint32_t seed = 12345;
  // Drops the low 16 bits and keeps the next 15, giving 0 to 32767; the fixed seed repeats the
  // same rounds on every run.
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int round = 0; round < 200; ++round) {
    const int32_t oldCount = int32_t(next() % 40);
    const int32_t insert = int32_t(next() & 1);
    std::vector<int32_t> listed;
    IndexList list;
    // Old indices end at 38 at most, so the lists also hold entries below the first element and
    // past the last.
    for (int32_t i = -2; i < 50; ++i) {
      if (next() % 4 == 0) {
        listed.push_back(i);
        list.Add(i);
      }
    }
    int32_t newCount = 0;
    int32_t* table = BuildTranslationTable(oldCount, &list, insert, &newCount);
    if (!table) {
      EXPECT_TRUE(oldCount == 0 || newCount < 0);
      continue;
    }
    EXPECT_EQ(std::vector<int32_t>(table, table + oldCount), SearchTable(oldCount, listed, insert));
    MemFree(table);
  }
}

TEST(TranslationTableTest, ANegativeNewCountOrNoElementsGiveNoTable) {
  IndexList list;
  list.Add(0);
  list.Add(1);
  int32_t newCount = 0;
  // One element less two listed ones makes -1, and the call ends before it allocates.
  EXPECT_EQ(BuildTranslationTable(1, &list, 0, &newCount), nullptr);
  EXPECT_LT(newCount, 0);
  EXPECT_EQ(BuildTranslationTable(0, &list, 1, &newCount), nullptr);
  // The count is stored before the table is allocated, so 0 + 2 arrives even without a table.
  EXPECT_EQ(newCount, 2);
  SetAllocFailureCountdown(1);
  EXPECT_EQ(BuildTranslationTable(3, &list, 1, &newCount), nullptr);
  SetAllocFailureCountdown(0);
}

}  // namespace translation_table_test
}  // namespace
}  // namespace vorlan
