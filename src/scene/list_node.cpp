#include "scene/list_node.h"

#include <atomic>

#include "platform/os/debug_trace.h"
#include "scene/list_unlinks.h"

namespace vorlan {

namespace {

std::atomic<uint64_t> unlinks{0};
std::atomic<uint64_t> inserts{0};
thread_local int64_t headSteps = 0;

}  // namespace

uint64_t ListUnlinkCount() {
  return unlinks.load();
}

uint64_t ListInsertCount() {
  return inserts.load(std::memory_order_relaxed);
}

ListNode::~ListNode() {
  UnlinkNode();
}

void ListNode::InsertAfter(ListNode* predecessor) {
  if (!predecessor) return;
  inserts.fetch_add(1, std::memory_order_relaxed);
  ListNode* last = LastOfChain(this);
  ListNode* successor = predecessor->next_;
  prev_ = predecessor;
  last->next_ = successor;
  predecessor->next_ = this;
  if (successor) successor->prev_ = last;
}

void ListNode::InsertBefore(ListNode* successor) {
  if (!successor || !successor->prev_) {
    DebugTrace("ListNode::InsertBefore: successor without predecessor");
    return;
  }
  inserts.fetch_add(1, std::memory_order_relaxed);
  ListNode* last = LastOfChain(this);
  ListNode* predecessor = successor->prev_;
  prev_ = predecessor;
  last->next_ = successor;
  successor->prev_ = last;
  predecessor->next_ = this;
}

void ListNode::Remove(ListNode* node) {
  if (!node || !node->prev_) return;
  node->OnRemoving();
  node->UnlinkNode();
}

ListNode* ListNode::FindHead() const {
  ListNode* node = prev_;
  while (node && !node->IsHead()) {
    node = node->prev_;
    ++headSteps;
  }
  return node;
}

int64_t ListNode::HeadSteps() {
  return headSteps;
}

void ListNode::UnlinkNode() {
  unlinks.fetch_add(1);
  if (prev_) prev_->next_ = next_;
  if (next_) next_->prev_ = prev_;
  prev_ = nullptr;
  next_ = nullptr;
}

}  // namespace vorlan
