/*
 * Ends a key list at its owning sequence, and frees or places the keys behind the head.
 */
#include "scene/tracks/key_list_head.h"

namespace vorlan {

KeyListHead::~KeyListHead() {
  Clear();
}

int32_t KeyListHead::IsHead() {
  return 1;
}

Sequence* KeyListHead::GetSequence() {
  return owner_;
}

void KeyListHead::Clear() {
  while (Key* key = GetNext()) key->Delete(1);
}

void KeyListHead::InsertFirst(Key* chain) {
  if (chain) chain->InsertAfter(this);
}

void KeyListHead::Append(Key* chain) {
  // In an empty list the chain goes behind the head itself.
  if (chain) chain->InsertAfter(GetLast() ? GetLast() : this);
}

}  // namespace vorlan
