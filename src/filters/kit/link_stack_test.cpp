/*
 * Checks the order, the empty and out-of-memory behaviour and the block ownership of a linked
 * stack and a linked queue that hold intptr_t values. One test records popped values through a
 * callback; two others compare a memory tag's block count before and after, which shows whether
 * the blocks were released.
 */
#include "filters/kit/link_stack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/os/memory.h"

namespace vorlan {
namespace {
namespace link_stack_test {

std::vector<intptr_t> popped;
void RecordPopped(intptr_t value) {
  popped.push_back(value);
}

intptr_t Block(int32_t size) {
  return reinterpret_cast<intptr_t>(MemAllocBlock(size, 77001));
}

TEST(LinkStackTest, PushPopAndTopFollowLastInFirstOut) {
  popped.clear();
  LinkStack stack(&RecordPopped);
  EXPECT_EQ(stack.Top(), 0);
  // An empty pop must not reach the callback either, which is why popped is checked as well as the
  // count.
  stack.Pop();
  EXPECT_EQ(stack.GetCount(), 0) << "popping an empty stack changes nothing";
  EXPECT_TRUE(popped.empty());
  for (intptr_t v : {11, 22, 33}) ASSERT_NE(stack.Push(v), nullptr);
  EXPECT_EQ(stack.GetCount(), 3);
  EXPECT_EQ(stack.Top(), 33);
  stack.Pop();
  EXPECT_EQ(stack.Top(), 22);
  stack.Pop();
  stack.Pop();
  EXPECT_EQ(popped, (std::vector<intptr_t>{33, 22, 11}));
  EXPECT_EQ(stack.GetCount(), 0);
}

TEST(LinkStackTest, AFailedPushLeavesTheStackAsItWas) {
  LinkStack stack;
  stack.Push(5);
  // Makes the next allocation fail; 0 turns this off again and has to come before anything else
  // allocates.
  SetAllocFailureCountdown(1);
  EXPECT_EQ(stack.Push(6), nullptr);
  SetAllocFailureCountdown(0);
  EXPECT_EQ(stack.GetCount(), 1);
  EXPECT_EQ(stack.Top(), 5);
  // 5 is a plain number and no block address, so it is popped here and not left to a release of
  // blocks.
  stack.Pop();
}

// Match callback for Find: 0 means equal, as with strcmp.
int32_t ValueIsKey(const LinkNode* node, const void* key) {
  return node->value == *static_cast<const intptr_t*>(key) ? 0 : 1;
}

TEST(LinkStackTest, FindWalksFromTheTopAndFreeAllReleasesTheBlocks) {
  const MemUsage before = MemGetTagUsage(77001);
  LinkStack stack;
  char* older = reinterpret_cast<char*>(Block(16));
  char* newer = reinterpret_cast<char*>(Block(16));
  std::strcpy(older, "MAIN");
  std::strcpy(newer, "MAIN");
  stack.Push(reinterpret_cast<intptr_t>(older));
  // A zero between the two strings: the search has to step over it without reading it as text.
  stack.Push(0);
  stack.Push(reinterpret_cast<intptr_t>(newer));
  EXPECT_EQ(stack.Find("MAIN", nullptr), reinterpret_cast<intptr_t>(newer)) << "the nearest to the top";
  EXPECT_EQ(stack.Find("EDIT", nullptr), 0);
  const intptr_t key = reinterpret_cast<intptr_t>(older);
  // Both blocks hold the same text, so only a comparison by address reaches the older one at the
  // bottom.
  EXPECT_EQ(stack.Find(&key, &ValueIsKey), key);
  stack.FreeAll();
  EXPECT_EQ(stack.GetCount(), 0);
  EXPECT_EQ(MemGetTagUsage(77001).blocks, before.blocks);
}

TEST(LinkQueueTest, FirstInFirstOutAndTheDestructorReleasesTheRest) {
  const MemUsage before = MemGetTagUsage(77001);
  {
    LinkQueue queue;
    EXPECT_EQ(queue.Front(), 0);
    queue.PopFront();
    const intptr_t a = Block(8), b = Block(8);
    queue.Append(a);
    queue.Append(b);
    EXPECT_EQ(queue.Front(), a);
    queue.PopFront();
    EXPECT_EQ(queue.Front(), b);
    // PopFront unlinks the node but leaves its block alone, so a and b are released by hand; the
    // queue releases only what it still holds at its end.
    void* first = reinterpret_cast<void*>(a);
    MemFreeBlock(&first);
    queue.PopFront();
    EXPECT_EQ(queue.GetCount(), 0);
    queue.Append(Block(8));
    EXPECT_EQ(queue.GetCount(), 1) << "the tail was cleared with the last node";
    SetAllocFailureCountdown(1);
    // 7 is no block address: had it been appended, the destructor would try to free it.
    EXPECT_EQ(queue.Append(7), nullptr);
    SetAllocFailureCountdown(0);
    EXPECT_EQ(queue.GetCount(), 1);
    void* second = reinterpret_cast<void*>(b);
    MemFreeBlock(&second);
  }
  EXPECT_EQ(MemGetTagUsage(77001).blocks, before.blocks);
}

}  // namespace link_stack_test
}  // namespace
}  // namespace vorlan
