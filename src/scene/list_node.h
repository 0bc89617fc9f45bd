#pragma once
// Intrusive list node: documents, tags, tracks, sequences, keys and materials carry
// their own links. A list has a head, an instance of the element class whose IsHead
// answers 1 and which keeps the owner; the first element's prev is the head. Every
// element keeps a link to its head and a head to its last element, both set as
// nodes go in and out, so an element finds its owner and a head its end without
// a walk. A head stands first in its chain: it is never inserted behind another
// node. Inserting takes a whole chain: the node given and everything behind it
// through next links. Nodes belong to the GUI thread.
#include <cstdint>

#include "scene/node_header.h"

namespace vorlan {

// Node flag bits used by the scene model.
enum : int32_t {
  NODE_ACTIVE_TAG = 0x2,
  NODE_ACTIVE_OBJECT = 0x4,
  NODE_ACTIVE_MATERIAL = 0x8,
  NODE_PICKED_PATH_KEY = 0x10,
  NODE_ACTIVE_CAMERA = 0x20,
  NODE_ACTIVE_DOCUMENT = 0x40,
  NODE_SELECTED = 0x80,
  NODE_MATERIAL_USED = 0x200,
  NODE_EXPANDED_MANAGER = 0x800,
  NODE_EXPANDED_TIMELINE = 0x1000,
  NODE_TIMELINE_MARK = 0x8000,
  // Reserved: the views keep their edited-pass marks per pane instead, since
  // their draw thread must not write the flag word the window thread reads.
  NODE_SEPARATE_PASS = 0x10000,
};

// The last node reached from first through next links.
template <class Node>
Node* LastOfChain(Node* first) {
  Node* last = first;
  while (last->GetNext()) last = last->GetNext();
  return last;
}

class ListNode : public NodeHeader {
 public:
  ListNode() = default;
  // Unlinks the node: its neighbours are joined. A head that still has elements
  // leaves them without a head.
  ~ListNode() override;

  // This node and its chain go after the predecessor.
  void InsertAfter(ListNode* predecessor);
  // This node and its chain go before the successor, which must have a previous node.
  void InsertBefore(ListNode* successor);
  // 1 when the node is in no headed list (prev is null).
  int32_t IsUnlinked() const { return prev_ == nullptr ? 1 : 0; }
  // A node with a previous link is taken out and both its links cleared; a node
  // without one is left alone.
  static void Remove(ListNode* node);

  ListNode* GetNext() const { return next_; }
  ListNode* GetPrev() const { return prev_; }

  // The list head before this node, or null when the chain has none.
  ListNode* FindHead() const { return head_; }
  // On a head its last element; null while the list is empty, and on an element.
  ListNode* GetLast() const { return last_; }
  // Nodes visited on this thread to give elements their head, as chains go in
  // and as a head leaves its elements: the work that the growth tests count.
  static int64_t HeadSteps();

 protected:
  // Joins the neighbours and clears both links.
  void UnlinkNode();
  // Remove calls it on a node still in its list.
  virtual void OnRemoving() {}

 private:
  // Gives this node and its chain the head; answers the chain's last node.
  ListNode* GiveChainHead(ListNode* head);
  // A head leaving its list: its elements are left without one.
  void ReleaseElements();

  ListNode* next_ = nullptr;
  ListNode* prev_ = nullptr;
  // The head in front of an element (null in a chain without one).
  ListNode* head_ = nullptr;
  // A head's last element (null while empty).
  ListNode* last_ = nullptr;
};

}  // namespace vorlan
