/*
 * Keeps the links of a hierarchy consistent while whole chains go in and single nodes come out. An
 * insertion gives the chain its parent through AdoptChain, joins both ends, corrects the parent's
 * first or last child where that end moved, and then marks the change. The node inserted must be
 * free and first in its chain, as its former neighbours are not updated.
 */
#include "scene/tree_node.h"

#include <atomic>

#include "platform/os/debug_trace.h"
#include "scene/list_node.h"

namespace vorlan {

namespace {

std::atomic<uint64_t> lastChildVersion{0};

}  // namespace

void TreeNode::NoteChildChange() {
  // fetch_add answers the old value, so the first change in the process gives 1 and 0 stays the
  // mark of an unchanged node.
  childVersion_ = lastChildVersion.fetch_add(1, std::memory_order_relaxed) + 1;
}

TreeNode::~TreeNode() {
  Unlink();
  DestroyChildren();
}

// Gives every node of the chain the parent link; answers the chain's last node.
TreeNode* TreeNode::AdoptChain(TreeNode* up) {
  TreeNode* last = this;
  for (;;) {
    last->up_ = up;
    if (!last->next_) return last;
    last = last->next_;
  }
}

void TreeNode::InsertAfter(TreeNode* sibling) {
  if (!sibling) return;
  TreeNode* up = sibling->up_;
  TreeNode* last = AdoptChain(up);
  TreeNode* next = sibling->next_;
  prev_ = sibling;
  last->next_ = next;
  sibling->next_ = this;
  if (next) {
    next->prev_ = last;
  } else if (up) {
    up->last_ = last;
  }
  if (up) up->NoteChildChange();
}

void TreeNode::InsertBefore(TreeNode* sibling) {
  if (!sibling || (!sibling->prev_ && !sibling->up_)) {
    DebugTrace("TreeNode::InsertBefore: node outside a tree");
    return;
  }
  TreeNode* up = sibling->up_;
  TreeNode* last = AdoptChain(up);
  TreeNode* previous = sibling->prev_;
  prev_ = previous;
  last->next_ = sibling;
  sibling->prev_ = last;
  if (previous) {
    previous->next_ = this;
  } else {
    // Without a previous sibling there must be a parent, since the test at the top turned free
    // roots away.
    up->down_ = this;
  }
  if (up) up->NoteChildChange();
}

void TreeNode::InsertUnder(TreeNode* parent) {
  if (!parent) return;
  TreeNode* last = AdoptChain(parent);
  TreeNode* first = parent->down_;
  last->next_ = first;
  parent->down_ = this;
  if (first) {
    first->prev_ = last;
  } else {
    parent->last_ = last;
  }
  parent->NoteChildChange();
}

TreeNode* TreeNode::Unlink() {
  TreeNode* next = next_;
  if (prev_) {
    prev_->next_ = next;
  } else if (up_ && up_->down_ == this) {
    up_->down_ = next;
  }
  if (next) {
    next->prev_ = prev_;
  } else if (up_ && up_->last_ == this) {
    up_->last_ = prev_;
  }
  // Has to run before up_ is cleared, or the parent would miss the change.
  if (up_) up_->NoteChildChange();
  up_ = nullptr;
  prev_ = nullptr;
  next_ = nullptr;
  return next;
}

TreeNode* TreeNode::GetUpLink() const { return up_; }

TreeNode* TreeNode::GetUp() const {
  TreeNode* up = GetUpLink();
  return up && up->IsHead() ? nullptr : up;
}

TreeNode* TreeNode::GetLastChild() const { return down_ ? last_ : nullptr; }

void TreeNode::DestroyChildren() {
  // Unlinking moves down_ on to the next sibling, which is what ends the loop.
  while (down_) {
    TreeNode* child = down_;
    child->Unlink();
    delete child;
  }
}

}  // namespace vorlan
