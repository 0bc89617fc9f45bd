/*
 * Tests how tags resize, edit, clone and share their element arrays, and how a list head owns its
 * tags. Most tests build tags of 32-bit numbers with LongTag, change them and compare the result
 * through Values. GetData gives a tag an array of its own, so checks on sharing read through
 * ReadTagElements instead. Tests have to delete the tags they make: the fixture compares the
 * number of memory blocks before and after, and a leftover block is a failure.
 */
#include "scene/tags/tag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "platform/os/memory.h"
#include "scene/index_list.h"
#include "scene/node_test_support.h"
#include "scene/tags/element_sharing.h"
#include "scene/tags/point_tag.h"
#include "scene/tags/tag_list_head.h"

namespace vorlan {
namespace {
namespace tag_test {

using testing::AllocTestTag;
using testing::MakeEntry;

class TagTest : public ::testing::Test {
 protected:
  void SetUp() override { baseline_ = MemGetTotalUsage().blocks; }
  void TearDown() override {
    // Disarmed first, so a test that stopped early with a failure pending does not pass it on to
    // the next one.
    SetAllocFailureCountdown(0);
    EXPECT_EQ(MemGetTotalUsage().blocks, baseline_) << "blocks leaked";
  }

  // A tag of one-long elements holding the given values; of a kind whose
  // copies may share them when `shareable`.
  Tag* LongTag(const std::vector<int32_t>& values, bool shareable = false) {
    // Static because tags keep a pointer to their entry, which therefore has to outlive them.
    static TypeEntry faces =
        MakeEntry(TAG_QUADRANGLE, TYPE_TAG, reinterpret_cast<void*>(&AllocTestTag<TAG_QUADRANGLE, 4, 0, 0>));
    static TypeEntry longs = MakeEntry(5690, TYPE_TAG, reinterpret_cast<void*>(&AllocTestTag<5690, 4, 0, 0>));
    Tag* tag = shareable ? AllocTestTag<TAG_QUADRANGLE, 4, 0, 0>() : AllocTestTag<5690, 4, 0, 0>();
    tag->SetTypeEntry(shareable ? &faces : &longs);
    tag->AllocateElements(int32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i) Elements(tag)[i] = values[i];
    return tag;
  }
  static int32_t* Elements(Tag* tag) { return static_cast<int32_t*>(tag->GetData()); }
  // Reads through GetData, so calling this on a tag that shares its array ends the sharing for
  // that tag. Tests that still need the sharing must check it first.
  static std::vector<int32_t> Values(Tag* tag) {
    if (!tag->GetData()) return {};
    return std::vector<int32_t>(Elements(tag), Elements(tag) + tag->GetCount());
  }
  // Adds to the list it is given and returns its address, so callers pass a fresh list for each
  // call.
  static IndexList* List(IndexList& list, const std::vector<int32_t>& indices) {
    for (int32_t i : indices) list.Add(i);
    return &list;
  }

  int64_t baseline_ = 0;
};

// Entry i of the table is the new place of old element i, and -1 drops it. The table 0, -1, 1, -1,
// 2 therefore keeps 10, 30 and 50.
TEST_F(TagTest, ResizeMovesElementsByTheTable) {
  const int32_t table[] = {0, -1, 1, -1, 2};
  const struct {
    int32_t newCount;
    int32_t oldCount;
    const int32_t* table;
    std::vector<int32_t> expected;
  } cases[] = {
      {3, 5, table, {10, 30, 50}},
      {3, 4, table, {10, 20, 30}},           // old count differs: the table is ignored
      {7, 5, nullptr, {10, 20, 30, 40, 50, 0, 0}},
      {2, 5, nullptr, {10, 20}},
      {5, 5, nullptr, {10, 20, 30, 40, 50}},  // the current count: nothing changes
  };
  for (const auto& c : cases) {
    Tag* tag = LongTag({10, 20, 30, 40, 50});
    EXPECT_EQ(tag->Resize(c.newCount, c.oldCount, c.table), 1);
    EXPECT_EQ(Values(tag), c.expected) << c.newCount << " from " << c.oldCount;
    tag->Delete(1);
  }
}

// A refused resize must not leave half a change: count, values and even the array's address stay
// the same.
TEST_F(TagTest, ABadTableOrNoMemoryLeavesTheTagAsItWas) {
  // With a new count of 3 the valid places are 0 to 2, so 3 is the first one outside.
  const int32_t atNewCount[] = {0, 3, 1, -1, 2};
  const int32_t belowMinusOne[] = {0, -2, 1, -1, 2};
  const int32_t* tables[] = {atNewCount, belowMinusOne};
  for (const int32_t* table : tables) {
    Tag* tag = LongTag({10, 20, 30, 40, 50});
    void* before = tag->GetData();
    EXPECT_EQ(tag->Resize(3, 5, table), 0);
    EXPECT_EQ(tag->GetData(), before);
    EXPECT_EQ(Values(tag), (std::vector<int32_t>{10, 20, 30, 40, 50}));
    tag->Delete(1);
  }
  Tag* tag = LongTag({10, 20});
  // The countdown names the allocation that fails; 1 is the very next one.
  SetAllocFailureCountdown(1);
  EXPECT_EQ(tag->Resize(4, 2, nullptr), 0);
  SetAllocFailureCountdown(0);
  EXPECT_EQ(Values(tag), (std::vector<int32_t>{10, 20}));
  EXPECT_EQ(tag->Resize(-1, 2, nullptr), 0);
  EXPECT_EQ(tag->GetCount(), 2);
  tag->Delete(1);
}

// The last argument chooses between deleting with 0 and inserting with 1.
TEST_F(TagTest, ApplyIndexListDeletesAndInserts) {
  Tag* tag = LongTag({10, 20, 30, 40, 50});
  IndexList deleted;
  // Indices to delete refer to the array before the change: 1 and 3 are the elements 20 and 40.
  EXPECT_EQ(tag->ApplyIndexList(List(deleted, {1, 3}), 0), 1);
  EXPECT_EQ(Values(tag), (std::vector<int32_t>{10, 30, 50}));
  IndexList inserted;
  // Indices to insert refer to the array after the change: the new zeros are found at 0 and 2 of
  // the five elements.
  EXPECT_EQ(tag->ApplyIndexList(List(inserted, {0, 2}), 1), 1);
  EXPECT_EQ(Values(tag), (std::vector<int32_t>{0, 10, 0, 30, 50}));
  IndexList all;
  // Deleting the last element also gives up the array, so GetData returns null and not an empty
  // block.
  EXPECT_EQ(tag->ApplyIndexList(List(all, {0, 1, 2, 3, 4}), 0), 1);
  EXPECT_EQ(tag->GetCount(), 0);
  EXPECT_EQ(tag->GetData(), nullptr);
  // Growing an empty tag needs no table.
  IndexList first;
  EXPECT_EQ(tag->ApplyIndexList(List(first, {0}), 1), 1);
  EXPECT_EQ(Values(tag), (std::vector<int32_t>{0}));
  // More deleted than there are, or indices that remove none: refused.
  IndexList tooMany;
  EXPECT_EQ(tag->ApplyIndexList(List(tooMany, {0, 1}), 0), 0);
  IndexList outside;
  tag->Resize(3, 1, nullptr);
  // Index 7 lies past the three elements, so nothing would be removed and the call is refused.
  EXPECT_EQ(tag->ApplyIndexList(List(outside, {7}), 0), 0);
  EXPECT_EQ(tag->GetCount(), 3);
  tag->Delete(1);
}

TEST_F(TagTest, GrowingAtTheEndKeepsSpareRoom) {
  Tag* tag = LongTag({});
  int32_t moves = 0;
  for (int32_t i = 0; i < 2000; ++i) {
    void* before = tag->GetData();
    IndexList last;
    // Index i equals the current count, which makes each insertion an append.
    ASSERT_EQ(tag->ApplyIndexList(List(last, {i}), 1), 1);
    ASSERT_EQ(Elements(tag)[i], 0);
    Elements(tag)[i] = i + 1;
    // A changed address means that the array was moved to a new block.
    moves += tag->GetData() != before ? 1 : 0;
  }
  // Geometric growth: a few dozen moves, not one per element.
  EXPECT_LT(moves, 30);
  EXPECT_EQ(tag->GetCount(), 2000);
  EXPECT_EQ(Elements(tag)[1999], 2000);
  // Shrinking and growing again: the new elements read zero, the old stay.
  ASSERT_EQ(tag->Resize(3, 2000, nullptr), 1);
  ASSERT_EQ(tag->Resize(5, 3, nullptr), 1);
  // Places 3 and 4 held 4 and 5 before the shrink. Those old values may still lie in the spare
  // room and must not come back.
  EXPECT_EQ(Values(tag), (std::vector<int32_t>{1, 2, 3, 0, 0}));
  IndexList twoAtEnd;
  ASSERT_EQ(tag->ApplyIndexList(List(twoAtEnd, {5, 6}), 1), 1);
  IndexList middle;
  ASSERT_EQ(tag->ApplyIndexList(List(middle, {1}), 1), 1);
  EXPECT_EQ(Values(tag), (std::vector<int32_t>{1, 0, 2, 3, 0, 0, 0, 0}));
  tag->Delete(1);
}

// A tag with an element size of 0 has no array. Resize and ApplyIndexList refuse it, but
// AllocateElements and FollowResize report success and leave the count at 0.
TEST_F(TagTest, ParameterTagsHaveNoElementsToResize) {
  Tag* tag = AllocTestTag<5691, 0, 1, 0>();
  IndexList list;
  list.Add(0);
  EXPECT_EQ(tag->Resize(3, 0, nullptr), 0);
  EXPECT_EQ(tag->ApplyIndexList(&list, 1), 0);
  EXPECT_EQ(tag->AllocateElements(5), 1);
  EXPECT_EQ(tag->GetCount(), 0);
  EXPECT_EQ(tag->FollowResize(3, 0, nullptr), 1);
  tag->Delete(1);
}

TEST_F(TagTest, CloneCopiesElementsFlagsAndOnRequestTheStamp) {
  TypeEntry entry = MakeEntry(5690, TYPE_TAG, reinterpret_cast<void*>(&AllocTestTag<5690, 4, 0, 0>));
  Tag* tag = LongTag({1, 2, 3});
  // Replaces the entry set by LongTag, so the clone can be checked for this very one. The entry is
  // a local that outlives both tags.
  tag->SetTypeEntry(&entry);
  tag->SetFlags(NODE_ACTIVE_TAG);
  // The loop value is both the argument and the expected result: with 0 the clone's stamp differs,
  // with 1 it is equal.
  for (int32_t keepStamp : {0, 1}) {
    Tag* clone = tag->Clone(nullptr, keepStamp);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetTypeEntry(), &entry);
    EXPECT_EQ(Values(clone), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_NE(clone->GetData(), tag->GetData());
    EXPECT_EQ(clone->GetFlags(), NODE_ACTIVE_TAG);
    EXPECT_EQ(StampEqual(clone->GetStamp(), tag->GetStamp()), keepStamp);
    clone->Delete(1);
  }
  // The clone's array cannot be made: nothing is left behind.
  SetAllocFailureCountdown(2);
  EXPECT_EQ(tag->Clone(nullptr, 0), nullptr);
  SetAllocFailureCountdown(0);
  tag->Delete(1);
}

TEST_F(TagTest, SharedCopiesKeepTheirElementsWhicheverSideWrites) {
  // Every way of changing an array, each applied once to the source and once to
  // the copy: the writer sees its change, the other side its old elements.
  const struct {
    const char* name;
    std::function<int32_t(Tag*)> write;
    // What the writing tag holds afterwards; the other side is expected to keep 1, 2, 3, 4.
    std::vector<int32_t> written;
  } cases[] = {
      {"through GetData", [](Tag* t) { return Elements(t) ? (Elements(t)[0] = 99, 1) : 0; }, {99, 2, 3, 4}},
      {"shrunk", [](Tag* t) { return t->Resize(2, 4, nullptr); }, {1, 2}},
      {"grown", [](Tag* t) { return t->Resize(6, 4, nullptr); }, {1, 2, 3, 4, 0, 0}},
      {"moved by a table",
       [](Tag* t) {
         // Reverses the four elements while growing to five, so the new last one reads zero.
         const int32_t table[] = {3, 2, 1, 0};
         return t->Resize(5, 4, table);
       },
       {4, 3, 2, 1, 0}},
      {"element deleted",
       [](Tag* t) {
         IndexList list;
         return t->ApplyIndexList(List(list, {1}), 0);
       },
       {1, 3, 4}},
      {"element added at the end",
       [](Tag* t) {
         IndexList list;
         return t->ApplyIndexList(List(list, {4}), 1);
       },
       {1, 2, 3, 4, 0}},
      {"all deleted",
       [](Tag* t) {
         IndexList list;
         return t->ApplyIndexList(List(list, {0, 1, 2, 3}), 0);
       },
       {}},
      {"allocated anew", [](Tag* t) { return t->AllocateElements(2); }, {0, 0}},
  };
  for (const auto& c : cases) {
    for (bool writeCopy : {false, true}) {
      Tag* source = LongTag({1, 2, 3, 4}, true);
      Tag* copy = nullptr;
      {
        // Clones share arrays only while such an object is alive. The inner block ends that before
        // anything is written.
        SharedElementCopies sharing;
        copy = source->Clone(nullptr, 0);
      }
      ASSERT_NE(copy, nullptr);
      // Compared by address without asking for write access, which would separate the two arrays
      // before the test begins.
      ASSERT_EQ(ReadTagElements(copy), ReadTagElements(source));
      EXPECT_TRUE(TagSharesElements(source));
      Tag* writer = writeCopy ? copy : source;
      Tag* other = writeCopy ? source : copy;
      EXPECT_EQ(c.write(writer), 1) << c.name;
      EXPECT_EQ(Values(writer), c.written) << c.name << (writeCopy ? " (copy)" : " (source)");
      EXPECT_EQ(Values(other), (std::vector<int32_t>{1, 2, 3, 4})) << c.name << (writeCopy ? " (copy)" : " (source)");
      // With two holders, one leaving is enough: the array then has a single owner and neither
      // side counts as sharing.
      EXPECT_FALSE(TagSharesElements(source));
      EXPECT_FALSE(TagSharesElements(copy));
      source->Delete(1);
      copy->Delete(1);
    }
  }
}

TEST_F(TagTest, CopyDataIntoASharedTagWritesOnlyThatTag) {
  Tag* source = LongTag({1, 2, 3}, true);
  Tag* copy = nullptr;
  {
    SharedElementCopies sharing;
    copy = source->Clone(nullptr, 0);
  }
  Tag* other = LongTag({7, 8, 9}, true);
  // The tag called on is the source and the argument is the target, so copy receives 7, 8, 9.
  other->CopyData(copy, nullptr);
  EXPECT_EQ(Values(copy), (std::vector<int32_t>{7, 8, 9}));
  EXPECT_EQ(Values(source), (std::vector<int32_t>{1, 2, 3}));
  for (Tag* t : {source, copy, other}) t->Delete(1);
}

TEST_F(TagTest, OnlyPointAndFaceArraysAreSharedAndOnlyWhereAsked) {
  Tag* faces = LongTag({1, 2, 3}, true);
  Tag* other = LongTag({1, 2, 3});
  Tag* unshared = faces->Clone(nullptr, 0);  // no sharing asked for
  Tag* otherCopy = nullptr;
  Tag* first = nullptr;
  Tag* second = nullptr;
  {
    SharedElementCopies sharing;
    SharedElementCopies nested;  // leaving it keeps the outer one's sharing
    { SharedElementCopies inner; }
    // Cloned inside the sharing scope, but its type is not one whose copies may share, so it still
    // gets its own array.
    otherCopy = other->Clone(nullptr, 0);
    first = faces->Clone(nullptr, 0);
    second = faces->Clone(nullptr, 0);
  }
  // Made after the scope has closed, so this is a full copy again.
  Tag* after = faces->Clone(nullptr, 0);
  EXPECT_NE(ReadTagElements(unshared), ReadTagElements(faces));
  EXPECT_NE(ReadTagElements(otherCopy), ReadTagElements(other));
  EXPECT_NE(ReadTagElements(after), ReadTagElements(faces));
  EXPECT_EQ(ReadTagElements(first), ReadTagElements(faces));
  EXPECT_EQ(ReadTagElements(second), ReadTagElements(faces));
  // Three holders: letting go of them in any order frees the array once (the
  // fixture checks that no block is left).
  first->Delete(1);
  EXPECT_TRUE(TagSharesElements(faces));
  EXPECT_EQ(Values(second), (std::vector<int32_t>{1, 2, 3}));  // takes it over: faces alone is left
  EXPECT_FALSE(TagSharesElements(faces));
  for (Tag* t : {faces, other, unshared, otherCopy, second, after}) t->Delete(1);
}

// A render copy of a large scene shares tens of thousands of arrays at once:
// the counts stay right through the table's growth and through letting go of
// sources and copies in a shuffled order (an array's last holder takes its
// count out of the table), and every array is freed once (the fixture).
TEST_F(TagTest, ManySharedArraysKeepTheirCountsWhateverOrderTheirHoldersGoIn) {
  constexpr int32_t kArrays = 3000;
  std::vector<std::pair<Tag*, int32_t>> holders;  // with their array's number
  std::vector<int32_t> held(kArrays, 0);
  {
    SharedElementCopies sharing;
    for (int32_t i = 0; i < kArrays; ++i) {
      // The values i and -i identify the array, so a mix-up between arrays shows when they are
      // read back.
      Tag* source = LongTag({i, -i}, true);
      holders.emplace_back(source, i);
      // Makes one to three copies. For i = 5 the remainder is 2, which gives three copies and,
      // with the source, four holders.
      for (int32_t c = 0; c <= i % 3; ++c) holders.emplace_back(source->Clone(nullptr, 0), i);
      held[i] = 2 + i % 3;
    }
  }
  // The fixed seed gives the same order on each run with the same library, so a failure can be
  // repeated.
  std::mt19937 random(5);
  std::shuffle(holders.begin(), holders.end(), random);
  for (size_t k = 0; k < holders.size(); ++k) {
    // Checking all remaining holders at each step would take far too long. With 9000 holders this
    // does it ten times, at steps 0, 997 and so on up to 8973.
    if (k % 997 == 0) {
      for (size_t rest = k; rest < holders.size(); ++rest) {
        const auto [tag, i] = holders[rest];
        ASSERT_EQ(TagSharesElements(tag), held[i] > 1) << k << " " << i;
      }
    }
    const auto [tag, i] = holders[k];
    // Read without GetData, because that would give the tag its own array and put the counts in
    // held out of step.
    const auto* values = static_cast<const int32_t*>(ReadTagElements(tag));
    ASSERT_EQ(values[0], i);
    ASSERT_EQ(values[1], -i);
    tag->Delete(1);
    --held[i];
  }
}

TEST_F(TagTest, ASharedArrayStaysSharedWhenItsCopyCannotBeMade) {
  Tag* source = LongTag({1, 2, 3}, true);
  Tag* copy = nullptr;
  {
    SharedElementCopies sharing;
    copy = source->Clone(nullptr, 0);
  }
  // GetData has to allocate a private copy here, as another tag still holds the array.
  SetAllocFailureCountdown(1);
  // Returns null and not the shared array, since writing there would change the copy as well.
  EXPECT_EQ(source->GetData(), nullptr);
  SetAllocFailureCountdown(0);
  EXPECT_TRUE(TagSharesElements(source));
  EXPECT_EQ(Values(copy), (std::vector<int32_t>{1, 2, 3}));
  // With memory available again the same call succeeds, so the failure left nothing broken.
  EXPECT_EQ(Values(source), (std::vector<int32_t>{1, 2, 3}));
  source->Delete(1);
  copy->Delete(1);
}

TEST_F(TagTest, ACopyFreedOnAnotherThreadWhileTheSourceWrites) {
  // The render job frees its copy on its own thread while the editor may be
  // writing the document; run under ThreadSanitizer this shows the counts safe.
  for (int32_t round = 0; round < 200; ++round) {
    Tag* source = LongTag({1, 2, 3, 4}, true);
    std::vector<Tag*> copies;
    {
      SharedElementCopies sharing;
      for (int32_t i = 0; i < 3; ++i) copies.push_back(source->Clone(nullptr, 0));
    }
    // The worker takes copies by reference, so the vector must not change or go away before the
    // join.
    std::thread worker([&copies] {
      for (Tag* copy : copies) {
        EXPECT_EQ(Values(copy), (std::vector<int32_t>{1, 2, 3, 4}));
        copy->Delete(1);
      }
    });
    // Runs while the worker may still hold the array. Each copy must read 4 in the last place,
    // whichever thread gets there first.
    Elements(source)[3] = round;
    // Joined before the source is read and deleted, so the final check sees a finished state.
    worker.join();
    EXPECT_EQ(Values(source), (std::vector<int32_t>{1, 2, 3, round}));
    source->Delete(1);
  }
}

TEST_F(TagTest, ListHeadOwnsItsTags) {
  TagListHead head;
  // A null chain is allowed and leaves the list empty.
  head.InsertFirst(nullptr);
  EXPECT_EQ(head.GetFirst(), nullptr);
  Tag* second = LongTag({1});
  Tag* first = LongTag({2, 3});
  head.InsertFirst(second);
  // Insertion is at the front, so the tag inserted last becomes the first.
  head.InsertFirst(first);
  EXPECT_EQ(head.GetFirst(), first);
  EXPECT_EQ(first->GetNext(), second);
  EXPECT_EQ(head.IsHead(), 1);
  // Clear deletes both tags, so the test must not delete them itself. The head's destructor then
  // finds an empty list.
  head.Clear();
  EXPECT_EQ(head.GetFirst(), nullptr);
}

}  // namespace tag_test
}  // namespace
}  // namespace vorlan
