#pragma once
// Node of a hierarchy (scene objects, spline contours). Only the first child of a
// parent carries the parent link; the others find the parent through their first
// sibling. As with list nodes, the insert operations take whole chains.
#include <cstdint>

#include "scene/node_header.h"

namespace vorlan {

class TreeNode : public NodeHeader {
 public:
  TreeNode() = default;
  // Unlinks the node, then destroys and frees every child with its subtree.
  ~TreeNode() override;

  // Links exactly as ListNode::InsertAfter; up links stay as they are.
  void InsertAfter(TreeNode* sibling);
  // Before a first child, the chain's first node becomes the first child.
  void InsertBefore(TreeNode* sibling);
  // The chain becomes the first children of the parent.
  void InsertUnder(TreeNode* parent);
  // Takes the node out of its siblings (a first child hands the parent link on) and
  // clears its links; answers the former next sibling.
  TreeNode* Unlink();

  // The parent; null for a free root and for the first level under a list head.
  TreeNode* GetUp() const;
  // As GetUp, but answers a list head too.
  TreeNode* GetUpLink() const;
  TreeNode* GetLastChild() const;

  TreeNode* GetNext() const { return next_; }
  TreeNode* GetPrev() const { return prev_; }
  TreeNode* GetDown() const { return down_; }
  // The up link itself (set on first children only).
  TreeNode* GetUpField() const { return up_; }

 protected:
  // Destroys and frees the children, first child first.
  void DestroyChildren();

 private:
  TreeNode* next_ = nullptr;
  TreeNode* prev_ = nullptr;
  TreeNode* up_ = nullptr;
  TreeNode* down_ = nullptr;
};

}  // namespace vorlan
