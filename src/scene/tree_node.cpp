#include "scene/tree_node.h"

#include "platform/os/debug_trace.h"
#include "scene/list_node.h"

namespace vorlan {

TreeNode::~TreeNode() {
  Unlink();
  DestroyChildren();
}

void TreeNode::InsertAfter(TreeNode* sibling) {
  if (!sibling) return;
  TreeNode* last = LastOfChain(this);
  TreeNode* next = sibling->next_;
  prev_ = sibling;
  last->next_ = next;
  sibling->next_ = this;
  if (next) next->prev_ = last;
}

void TreeNode::InsertBefore(TreeNode* sibling) {
  if (!sibling || (!sibling->prev_ && !sibling->up_)) {
    DebugTrace("TreeNode::InsertBefore: node outside a tree");
    return;
  }
  TreeNode* last = LastOfChain(this);
  if (sibling->prev_) {
    TreeNode* previous = sibling->prev_;
    prev_ = previous;
    last->next_ = sibling;
    sibling->prev_ = last;
    previous->next_ = this;
    return;
  }
  TreeNode* parent = sibling->up_;
  prev_ = nullptr;
  last->next_ = sibling;
  sibling->prev_ = last;
  sibling->up_ = nullptr;
  up_ = parent;
  parent->down_ = this;
}

void TreeNode::InsertUnder(TreeNode* parent) {
  if (!parent) return;
  TreeNode* last = LastOfChain(this);
  TreeNode* first = parent->down_;
  up_ = parent;
  last->next_ = first;
  parent->down_ = this;
  if (first) {
    first->up_ = nullptr;
    first->prev_ = last;
  }
}

TreeNode* TreeNode::Unlink() {
  TreeNode* next = next_;
  if (prev_) prev_->next_ = next;
  if (next) next->prev_ = prev_;
  if (up_) up_->down_ = next;
  // A first child hands the parent link to the sibling that takes its place.
  if (next) next->up_ = up_;
  up_ = nullptr;
  prev_ = nullptr;
  next_ = nullptr;
  return next;
}

TreeNode* TreeNode::GetUpLink() const {
  const TreeNode* first = this;
  while (first->prev_) first = first->prev_;
  return first->up_;
}

TreeNode* TreeNode::GetUp() const {
  TreeNode* up = GetUpLink();
  return up && up->IsHead() ? nullptr : up;
}

TreeNode* TreeNode::GetLastChild() const {
  return down_ ? LastOfChain(down_) : nullptr;
}

void TreeNode::DestroyChildren() {
  while (down_) {
    TreeNode* child = down_;
    child->Unlink();
    delete child;
  }
}

}  // namespace vorlan
