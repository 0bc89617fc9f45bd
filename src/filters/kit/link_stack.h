#pragma once
// Linked stack and queue of pointer-sized values: the 3D Studio writer keeps its
// chunk nesting in a stack. Nodes come from the general pool; values belong to
// the user, except that FreeAll releases them as block-pool blocks.
#include <cstdint>

namespace vorlan {

struct LinkNode {
  LinkNode* next;
  intptr_t value;
};

class LinkStack {
 public:
  using ValueDestructor = void (*)(intptr_t value);
  // 0 when the node matches the key.
  using Compare = int32_t (*)(const LinkNode* node, const void* key);

  explicit LinkStack(ValueDestructor destructor = nullptr) : destructor_(destructor) {}
  // Frees the nodes kept for reuse (the caller empties the stack first).
  ~LinkStack();
  LinkStack(const LinkStack&) = delete;
  LinkStack& operator=(const LinkStack&) = delete;

  // The new top node, or null (stack unchanged) without memory.
  LinkNode* Push(intptr_t value);
  // The top value, 0 when empty.
  intptr_t Top() const { return top_ ? top_->value : 0; }
  // Unlinks the top node and runs the value destructor on its value; nothing when empty.
  void Pop();
  // Pops every node and releases each value as a block-pool block.
  void FreeAll();
  // From the top: the value of the first node for which compare gives 0; without
  // a compare function the value is taken as a text equal to the key. 0 when none.
  intptr_t Find(const void* key, Compare compare) const;
  int32_t GetCount() const { return count_; }

 private:
  LinkNode* top_ = nullptr;
  int32_t count_ = 0;
  ValueDestructor destructor_;
  // Popped nodes, kept for the next pushes: a writer pushes and pops a node
  // for every chunk it writes, a few levels deep.
  LinkNode* spare_ = nullptr;
  int32_t spareCount_ = 0;
};

class LinkQueue {
 public:
  LinkQueue() = default;
  ~LinkQueue() { FreeAll(); }
  LinkQueue(const LinkQueue&) = delete;
  LinkQueue& operator=(const LinkQueue&) = delete;

  // Links a node behind the tail; the node, or null (queue unchanged) without memory.
  LinkNode* Append(intptr_t value);
  // The head value, 0 when empty.
  intptr_t Front() const { return head_ ? head_->value : 0; }
  // Unlinks and releases the head node; nothing when empty.
  void PopFront();
  // Pops every node and releases each value as a block-pool block.
  void FreeAll();
  int32_t GetCount() const { return count_; }

 private:
  int32_t count_ = 0;
  LinkNode* head_ = nullptr;
  LinkNode* tail_ = nullptr;
};

}  // namespace vorlan
