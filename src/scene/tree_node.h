#pragma once
// Node of a hierarchy (scene objects, spline contours). Only the first child of a
// parent carries the parent link; the others find the parent through their first
// sibling. As with list nodes, the insert operations take whole chains.
#include <cstddef>
#include <cstdint>

#include "platform/os/type_registry.h"

namespace vorlan {

class TreeNode {
 public:
  TreeNode();
  // Unlinks the node, then destroys and frees every child with its subtree.
  virtual ~TreeNode();
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;

  // Tree nodes live in tagged memory: new (tag) Node(). Null when memory runs out.
  static void* operator new(size_t size, int32_t tag) noexcept;
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, int32_t tag) noexcept;

  virtual int32_t IsHead();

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
  int32_t GetFlags() const { return flags_; }
  void SetFlags(int32_t flags) { flags_ = flags; }
  const TypeEntry* GetTypeEntry() const { return typeEntry_; }
  void SetTypeEntry(const TypeEntry* entry) { typeEntry_ = entry; }
  const Stamp& GetStamp() const { return stamp_; }
  void SetStamp(const Stamp& stamp) { stamp_ = stamp; }

 protected:
  // Destroys and frees the children, first child first.
  void DestroyChildren();

 private:
  int32_t flags_ = 0;
  TreeNode* next_ = nullptr;
  TreeNode* prev_ = nullptr;
  TreeNode* up_ = nullptr;
  TreeNode* down_ = nullptr;
  const TypeEntry* typeEntry_ = nullptr;
  Stamp stamp_;
};

}  // namespace vorlan
