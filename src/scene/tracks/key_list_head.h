#pragma once
// Head of a sequence's key list (value keys or time-curve keys); its owner word
// names the sequence.
#include "scene/tracks/key.h"

namespace vorlan {

class KeyListHead : public Key {
 public:
  KeyListHead() = default;
  // Frees every key, then unlinks the head.
  ~KeyListHead() override;

  int32_t IsHead() override;
  Sequence* GetSequence() override;

  void SetOwner(Sequence* owner) { owner_ = owner; }
  Sequence* GetOwner() { return GetSequence(); }
  // Unlinks and frees every key.
  void Clear();
  // The chain goes right behind the head; nothing for null.
  void InsertFirst(Key* chain);
  // The chain goes behind the last key; nothing for null.
  void Append(Key* chain);
  Key* GetFirst() const { return GetNext(); }
  // Null while empty.
  Key* GetLast() const { return static_cast<Key*>(ListNode::GetLast()); }

 private:
  Sequence* owner_ = nullptr;
};

}  // namespace vorlan
