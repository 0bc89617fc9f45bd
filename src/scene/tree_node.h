#pragma once
// Node of a hierarchy (scene objects, spline contours). Every child carries the
// parent link, so finding the parent never walks the siblings (a reader inserts
// thousands under one parent). As with list nodes, the insert operations take
// whole chains. A parent counts the changes of its children list.
#include <cstdint>

#include "scene/node_header.h"

namespace vorlan {

class TreeNode : public NodeHeader {
 public:
  TreeNode() = default;
  // Unlinks the node, then destroys and frees every child with its subtree.
  ~TreeNode() override;

  // Links as ListNode::InsertAfter; the chain takes the sibling's parent link.
  void InsertAfter(TreeNode* sibling);
  // Before a first child, the chain's first node becomes the first child.
  void InsertBefore(TreeNode* sibling);
  // The chain becomes the first children of the parent.
  void InsertUnder(TreeNode* parent);
  // Takes the node out of its siblings (a first child hands the parent's down
  // link on) and clears its links; answers the former next sibling.
  TreeNode* Unlink();

  // The parent; null for a free root and for the first level under a list head.
  TreeNode* GetUp() const;
  // As GetUp, but answers a list head too.
  TreeNode* GetUpLink() const;
  // Kept by the parent, so appending behind the last child walks nothing.
  TreeNode* GetLastChild() const;

  TreeNode* GetNext() const { return next_; }
  TreeNode* GetPrev() const { return prev_; }
  TreeNode* GetDown() const { return down_; }
  // The up link itself (the parent or list head; null for free nodes).
  TreeNode* GetUpField() const { return up_; }
  // Takes a new value each time a child is inserted or unlinked, or renamed
  // (NoteChildChange), so that what was learnt of the children can be known
  // to be still true. Values are never given twice in the process, even to a
  // node made where a freed one was; 0 until the first change.
  uint64_t GetChildVersion() const { return childVersion_; }
  void NoteChildChange();

 protected:
  // Destroys and frees the children, first child first.
  void DestroyChildren();

 private:
  TreeNode* AdoptChain(TreeNode* up);

  TreeNode* next_ = nullptr;
  TreeNode* prev_ = nullptr;
  TreeNode* up_ = nullptr;
  TreeNode* down_ = nullptr;
  TreeNode* last_ = nullptr;  // the last child while down_ is set
  uint64_t childVersion_ = 0;
};

}  // namespace vorlan
