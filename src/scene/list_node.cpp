/*
 * Links and unlinks nodes while keeping each element's head link and each head's last element
 * current. Insertion first walks the incoming chain to set its head, then joins both ends, so its
 * cost grows with that chain and not with the list. Removal and destruction meet in UnlinkNode.
 * Atomic counters record both kinds of change for all threads, while the step count is per thread.
 */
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

ListNode* ListNode::GiveChainHead(ListNode* head) {
  ListNode* last = this;
  for (;;) {
    last->head_ = head;
    ++headSteps;
    if (!last->next_) return last;
    last = last->next_;
  }
}

// The node must have no previous link, since prev_ is overwritten without mending the old
// neighbour, and its chain must not contain the predecessor, or the links would form a ring.
void ListNode::InsertAfter(ListNode* predecessor) {
  if (!predecessor) return;
  inserts.fetch_add(1, std::memory_order_relaxed);
  ListNode* head = predecessor->IsHead() ? predecessor : predecessor->head_;
  ListNode* last = GiveChainHead(head);
  ListNode* successor = predecessor->next_;
  prev_ = predecessor;
  last->next_ = successor;
  predecessor->next_ = this;
  if (successor) {
    successor->prev_ = last;
  } else if (head) {
    head->last_ = last;
  }
}

void ListNode::InsertBefore(ListNode* successor) {
  if (!successor || !successor->prev_) {
    DebugTrace("ListNode::InsertBefore: successor without predecessor");
    return;
  }
  inserts.fetch_add(1, std::memory_order_relaxed);
  ListNode* last = GiveChainHead(successor->head_);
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

int64_t ListNode::HeadSteps() {
  return headSteps;
}

void ListNode::ReleaseElements() {
  for (ListNode* node = next_; node && node->head_ == this; node = node->next_) {
    node->head_ = nullptr;
    ++headSteps;
  }
  last_ = nullptr;
}

void ListNode::UnlinkNode() {
  unlinks.fetch_add(1);
  // Needs prev_ and head_ before they are cleared. In a list of a and b, removing b makes a the
  // last; removing a then leaves null.
  if (head_ && head_->last_ == this) head_->last_ = prev_ == head_ ? nullptr : prev_;
  // Heads stand first, so a node without a previous one whose next names it as
  // head is a head with elements.
  if (!prev_ && next_ && next_->head_ == this) ReleaseElements();
  if (prev_) prev_->next_ = next_;
  if (next_) next_->prev_ = prev_;
  prev_ = nullptr;
  next_ = nullptr;
  head_ = nullptr;
}

}  // namespace vorlan
