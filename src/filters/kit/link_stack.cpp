/*
 * Keeps pointer-sized values in singly linked nodes, as a stack and as a queue. The stack recycles
 * popped nodes through a spare list, while the queue allocates and frees one for each value. Both
 * change their links only once they have a node, so a failed allocation leaves them as they were.
 */
#include "filters/kit/link_stack.h"

#include "platform/os/memory.h"
#include "platform/os/text.h"

namespace vorlan {

namespace {
constexpr int32_t kTagStackNode = 1234;
constexpr int32_t kTagQueueNode = 123456;
// Nodes a stack keeps for reuse, at most: deeper than any chunk nesting.
constexpr int32_t kMostSpareNodes = 32;

LinkNode* NewNode(intptr_t value, LinkNode* next, int32_t tag) {
  auto* node = static_cast<LinkNode*>(MemAlloc(int32_t(sizeof(LinkNode)), tag));
  if (node) *node = LinkNode{next, value};
  return node;
}

void FreeValueBlock(intptr_t value) {
  void* block = reinterpret_cast<void*>(value);
  MemFreeBlock(&block);
}
}  // namespace

LinkStack::~LinkStack() {
  while (spare_) {
    LinkNode* node = spare_;
    spare_ = node->next;
    MemFree(node);
  }
}

LinkNode* LinkStack::Push(intptr_t value) {
  LinkNode* node = spare_;
  if (node) {
    spare_ = node->next;
    --spareCount_;
    *node = LinkNode{top_, value};
  } else {
    node = NewNode(value, top_, kTagStackNode);
    if (!node) return nullptr;
  }
  top_ = node;
  ++count_;
  return node;
}

void LinkStack::Pop() {
  if (!top_) return;
  LinkNode* node = top_;
  top_ = node->next;
  --count_;
  if (destructor_) destructor_(node->value);
  // Emptying a stack 40 deep with no spares keeps 32 nodes and frees the other 8.
  if (spareCount_ < kMostSpareNodes) {
    node->next = spare_;
    spare_ = node;
    ++spareCount_;
  } else {
    MemFree(node);
  }
}

void LinkStack::FreeAll() {
  while (top_) {
    // Read before Pop, which recycles or frees the node. A value destructor therefore runs before
    // the block is released.
    const intptr_t value = Top();
    Pop();
    FreeValueBlock(value);
  }
}

// A result of 0 can also come from a matching node whose value is 0. In text mode a null value or
// key matches nothing.
intptr_t LinkStack::Find(const void* key, Compare compare) const {
  for (const LinkNode* node = top_; node; node = node->next) {
    if (compare) {
      if (compare(node, key) == 0) return node->value;
    } else if (node->value && key &&
               StrCompare(reinterpret_cast<const char*>(node->value), static_cast<const char*>(key)) == 0) {
      return node->value;
    }
  }
  return 0;
}

LinkNode* LinkQueue::Append(intptr_t value) {
  LinkNode* node = NewNode(value, nullptr, kTagQueueNode);
  if (!node) return nullptr;
  if (tail_) {
    tail_->next = node;
  } else {
    head_ = node;
  }
  tail_ = node;
  ++count_;
  return node;
}

void LinkQueue::PopFront() {
  if (!head_) return;
  LinkNode* node = head_;
  head_ = node->next;
  // Without this, the next Append would write through the freed node.
  if (tail_ == node) tail_ = nullptr;
  --count_;
  MemFree(node);
}

void LinkQueue::FreeAll() {
  while (head_) {
    const intptr_t value = Front();
    PopFront();
    FreeValueBlock(value);
  }
}

}  // namespace vorlan
