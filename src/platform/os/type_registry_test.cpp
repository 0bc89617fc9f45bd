/*
 * Tests registration, lookup, iteration and the free-id search of the type table, then the stamp
 * functions. Each table test gets an empty TypeTable from its fixture, so ids and full rows cannot
 * leak from one to the next. The registry and stamp tests work on process-wide state instead: the
 * first takes its entry out again, and the stamp test that expects exact numbers sets the counter
 * beforehand.
 */
#include "platform/os/type_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/debug_trace.h"
#include "trace_capture.h"

namespace vorlan {
namespace {
namespace type_registry_test {

// Owns a new table for each test. The addresses of marker serve as distinguishable pointers to
// register; the ints behind them are never read.
class TypeTableTest : public ::testing::Test {
 protected:
  std::unique_ptr<TypeTable> table = std::make_unique<TypeTable>();
  int marker[4] = {};

  // Ids of the kind in iteration order.
  std::vector<int32_t> Iterate(int32_t kind) {
    std::vector<int32_t> ids;
    int32_t iterator = 0;
    TypeEntry* entry = nullptr;
    // Next continues from the place packed in iterator, which for a track entry in slot 0 is 4 *
    // 65536 + 0 = 262144.
    for (int32_t ok = table->First(kind, &iterator, &entry); ok; ok = table->Next(&iterator, &entry)) {
      ids.push_back(entry->id);
    }
    return ids;
  }
};

TEST_F(TypeTableTest, IdHeldByAnyKindIsRefusedAndFirstEntryStays) {
  TraceCapture trace;
  EXPECT_EQ(table->Register(5100, TYPE_OBJECT, 0, &marker[0]), 1);
  // The duplicate check looks through all rows, so another kind does not help: row 4 is empty, yet
  // the id in row 3 blocks it.
  EXPECT_EQ(table->Register(5100, TYPE_TRACK, 0, &marker[1]), 0);
  EXPECT_TRUE(trace.Saw("5100 -> already registered"));
  TypeEntry* entry = nullptr;
  ASSERT_EQ(table->Find(5100, &entry, 0), 1);
  EXPECT_EQ(entry->kind, TYPE_OBJECT);
  EXPECT_EQ(entry->pointer, &marker[0]);
  EXPECT_EQ(table->Find(5100, &entry, TYPE_TRACK), 0);
  EXPECT_EQ(table->Register(0, TYPE_OBJECT, 0, nullptr), 0);
}

TEST_F(TypeTableTest, KeepsOnlyLow16BitsOfIdKindAndFlags) {
  // Narrowing leaves id 5601, kind 7 and flags 0x2345.
  ASSERT_EQ(table->Register(0x10000 + 5601, 0x70000 + TYPE_TAG, 0x12345, &marker[0]), 1);
  TypeEntry* entry = nullptr;
  ASSERT_EQ(table->Find(5601, &entry, TYPE_TAG), 1);
  EXPECT_EQ(entry->kind, TYPE_TAG);
  EXPECT_EQ(entry->flags, 0x2345);
  // An id whose low 16 bits are 0 is no id.
  EXPECT_EQ(table->Register(0x10000, TYPE_TAG, 0, nullptr), 0);

  // Ids past 32767 are found and removed by the same number they were registered with.
  ASSERT_EQ(table->Register(40000, TYPE_TAG, 0, &marker[1]), 1);
  // 40000 is stored as the int16_t value 40000 - 65536 = -25536. Find and Remove narrow their
  // argument the same way, so both sides compare -25536.
  ASSERT_EQ(table->Find(40000, &entry, TYPE_TAG), 1);
  EXPECT_EQ(entry->pointer, &marker[1]);
  EXPECT_EQ(table->Find(40000, &entry, 0x70000 + TYPE_TAG), 1);
  EXPECT_EQ(table->Remove(40000), 1);
  EXPECT_EQ(table->Find(40000, nullptr, 0), 0);
}

TEST_F(TypeTableTest, KindsFrom15UpShareRowZeroButKeepTheirKind) {
  ASSERT_EQ(table->Register(7000, 20, 0, &marker[0]), 1);
  TypeEntry* entry = nullptr;
  int32_t iterator = 0;
  EXPECT_EQ(table->First(20, &iterator, &entry), 1);
  EXPECT_EQ(entry->id, 7000);
  EXPECT_EQ(table->First(0, &iterator, &entry), 0);
  EXPECT_EQ(table->Find(7000, &entry, 0), 1);
  EXPECT_EQ(table->Find(7000, &entry, 20), 1);
  // Kind 21 leads to row 0 as well; the entry's own kind 20 rules it out.
  EXPECT_EQ(table->Find(7000, &entry, 21), 0);

  // Kind 0 and the high kinds fill the same 200 entries.
  TraceCapture trace;
  // With id 7000 the two loops make 1 + 99 + 100 = 200 entries, the second spreading over kinds
  // 15, 16 and 17, so kind 30 finds row 0 full.
  for (int32_t i = 1; i < 100; ++i) ASSERT_EQ(table->Register(7000 + i, 0, 0, nullptr), 1);
  for (int32_t i = 100; i < 200; ++i) ASSERT_EQ(table->Register(7000 + i, 15 + i % 3, 0, nullptr), 1);
  EXPECT_EQ(table->Register(9999, 30, 0, nullptr), 0);
  EXPECT_TRUE(trace.Saw("Registry is full...."));
  // Other rows are unaffected.
  EXPECT_EQ(table->Register(9999, TYPE_KEY, 0, nullptr), 1);
}

TEST_F(TypeTableTest, RowHolds200Entries) {
  TraceCapture trace;
  for (int32_t i = 0; i < TypeTable::kRowEntries; ++i) {
    ASSERT_EQ(table->Register(5600 + i, TYPE_TAG, 0, nullptr), 1) << i;
  }
  EXPECT_EQ(table->Register(5600 + 200, TYPE_TAG, 0, nullptr), 0);
  EXPECT_TRUE(trace.Saw("Registry is full...."));
  EXPECT_EQ(Iterate(TYPE_TAG).size(), 200u);
  // A removed entry frees its slot for the next registration.
  EXPECT_EQ(table->Remove(5650), 1);
  EXPECT_EQ(table->Register(5600 + 200, TYPE_TAG, 0, nullptr), 1);
}

TEST_F(TypeTableTest, IterationFollowsTableOrderAndSurvivesChanges) {
  for (int32_t id : {5203, 5201, 5202}) ASSERT_EQ(table->Register(id, TYPE_TRACK, 0, nullptr), 1);
  ASSERT_EQ(table->Register(5301, TYPE_SEQUENCE, 0, nullptr), 1);
  EXPECT_EQ(Iterate(TYPE_TRACK), (std::vector<int32_t>{5203, 5201, 5202}));

  // Removing the first slot and registering a new id puts it there, ahead of the rest.
  ASSERT_EQ(table->Remove(5203), 1);
  ASSERT_EQ(table->Register(5220, TYPE_TRACK, 0, nullptr), 1);
  EXPECT_EQ(Iterate(TYPE_TRACK), (std::vector<int32_t>{5220, 5201, 5202}));

  // While iterating: a removed entry is skipped, one added behind is met.
  int32_t iterator = 0;
  TypeEntry* entry = nullptr;
  ASSERT_EQ(table->First(TYPE_TRACK, &iterator, &entry), 1);
  EXPECT_EQ(entry->id, 5220);
  ASSERT_EQ(table->Remove(5201), 1);
  // Takes slot 1, just vacated by 5201. The iterator still stands at index 0, so Next goes on to
  // 5221 in slot 1 and 5202 in slot 2.
  ASSERT_EQ(table->Register(5221, TYPE_TRACK, 0, nullptr), 1);
  std::vector<int32_t> rest;
  while (table->Next(&iterator, &entry)) rest.push_back(entry->id);
  EXPECT_EQ(rest, (std::vector<int32_t>{5221, 5202}));
}

TEST_F(TypeTableTest, MissesLeaveOutValuesUntouched) {
  TypeEntry* entry = reinterpret_cast<TypeEntry*>(&marker[0]);
  int32_t iterator = 12345;
  EXPECT_EQ(table->Find(42, &entry, 0), 0);
  EXPECT_EQ(table->First(TYPE_OBJECT, &iterator, &entry), 0);
  EXPECT_EQ(table->Remove(42), 0);
  EXPECT_EQ(entry, reinterpret_cast<TypeEntry*>(&marker[0]));
  EXPECT_EQ(iterator, 12345);

  // Iterators of kind 0 or with an index outside the row end the iteration.
  ASSERT_EQ(table->Register(5100, TYPE_OBJECT, 0, nullptr), 1);
  // 0 and 5 have kind 0 in the upper half; the other two name kind 3 with index 200 and 65535,
  // past the last index 199.
  for (int32_t bad : {0, 5, TYPE_OBJECT * 65536 + 200, TYPE_OBJECT * 65536 + 0xFFFF}) {
    iterator = bad;
    EXPECT_EQ(table->Next(&iterator, &entry), 0) << bad;
  }
}

TEST_F(TypeTableTest, FreeIdIsSmallestUnheldIdUpTo999) {
  int16_t id = -1;
  ASSERT_EQ(table->FreeId(&id), 1);
  EXPECT_EQ(id, 1);
  table->Register(1, TYPE_WINDOW, 0, nullptr);
  table->Register(2, TYPE_FILEHOOK, 0, nullptr);
  // Kind 40 lies in row 0, so the search must cover the shared row too, or it would offer 4 once 3
  // is taken.
  table->Register(4, 40, 0, nullptr);
  table->Register(5100, TYPE_OBJECT, 0, nullptr);
  ASSERT_EQ(table->FreeId(&id), 1);
  EXPECT_EQ(id, 3);

  // Fill 1-999 over several rows: no free id is left.
  for (int32_t i = 5; i <= 999; ++i) ASSERT_EQ(table->Register(i, 1 + i % 7, 0, nullptr), 1);
  // The loop gave kinds 1 to 7 only 142 or 143 ids each, so no row of 200 filled up before this
  // closes the last gap.
  ASSERT_EQ(table->Register(3, TYPE_KEY, 0, nullptr), 1);
  id = -1;
  EXPECT_EQ(table->FreeId(&id), 0);
  EXPECT_EQ(id, -1);
}

TEST(TypeRegistryTest, ProcessTableServesTheStaticOperations) {
  ASSERT_EQ(TypeRegistry::Register(31001, 25, 3, nullptr), 1);
  TypeEntry* entry = nullptr;
  ASSERT_EQ(TypeRegistry::Find(31001, &entry, 0), 1);
  EXPECT_EQ(entry->flags, 3);
  EXPECT_EQ(&TypeRegistry::Table(), &TypeRegistry::Table());
  int32_t iterator = 0;
  EXPECT_EQ(TypeRegistry::First(25, &iterator, &entry), 1);
  EXPECT_EQ(TypeRegistry::Next(&iterator, &entry), 0);
  // The process table outlives the test; if the entry stayed, a repeated run in the same process
  // would find id 31001 held.
  EXPECT_EQ(TypeRegistry::Remove(31001), 1);
  EXPECT_EQ(TypeRegistry::Find(31001, &entry, 0), 0);
}

TEST(StampTest, CountsUpFromOneAndCarriesIntoHighWord) {
  // Also ends this thread's current run, so the next call takes a new one: fetch_add returns 0 and
  // the run covers 1 to 256.
  SetStampCounter(0);
  Stamp out;
  Stamp first = NewStamp(&out);
  EXPECT_EQ(first.low, 1u);
  EXPECT_EQ(first.high, 0u);
  EXPECT_EQ(out.Value(), 1u);
  EXPECT_EQ(NewStamp().Value(), 2u);

  // Drops the 254 stamps left in the run. The next value is 0xFFFFFFFF + 1 = 0x100000000, low half
  // 0 and high half 1.
  SetStampCounter(0xFFFFFFFFull);
  Stamp carried = NewStamp();
  EXPECT_EQ(carried.low, 0u);
  EXPECT_EQ(carried.high, 1u);
}

TEST(StampTest, EqualNeedsTwoSetStampsAndDifferIsItsNegation) {
  const Stamp zero{};
  const Stamp a{5, 0};
  const Stamp sameAsA{5, 0};
  const Stamp highOnly{0, 5};
  const Stamp b{5, 1};
  // a and b differ in the high half alone. highOnly has a low half of 0 but still counts as set,
  // since the whole 64-bit value is tested.
  struct Case {
    Stamp x, y;
    int32_t equal;
  } cases[] = {
      {zero, zero, 0}, {a, zero, 0}, {zero, a, 0}, {a, sameAsA, 1},
      {a, b, 0},       {highOnly, highOnly, 1}, {highOnly, a, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StampEqual(c.x, c.y), c.equal) << c.x.Value() << " " << c.y.Value();
    EXPECT_EQ(StampDiffer(c.x, c.y), 1 - c.equal);
  }
}

TEST(StampTest, StampsDrawnFromManyThreadsAreUnique) {
  constexpr int kThreads = 4;
  constexpr int kEach = 20000;
  // Sized before the threads start: each one appends to its own inner vector, and the outer one
  // never reallocates under them.
  std::vector<std::vector<uint64_t>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&drawn, t] {
      for (int i = 0; i < kEach; ++i) drawn[t].push_back(NewStamp().Value());
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<uint64_t> all;
  for (const auto& values : drawn) {
    // Each thread takes its stamps in runs: its own rise.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    all.insert(values.begin(), values.end());
  }
  // A stamp given out twice would merge in the set and leave fewer than 80000.
  EXPECT_EQ(all.size(), size_t(kThreads * kEach));
  EXPECT_EQ(all.count(0), 0u);
}

}  // namespace type_registry_test
}  // namespace
}  // namespace vorlan
