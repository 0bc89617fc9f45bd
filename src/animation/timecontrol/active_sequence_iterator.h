#pragma once
// The sequences selected in the Time Line (flag 0x80), walked depth first over
// the active document's objects: an object's tracks with their sequences in
// order, then its subtree, then its next sibling.
namespace vorlan {

class Sequence;

class ActiveSequenceIterator {
 public:
  // The first one, which becomes the current one; null when there is none.
  Sequence* First();
  // The next one after the current; null at the end, or when the current one
  // no longer belongs to a track of an object.
  Sequence* Next();
  Sequence* Current() const { return current_; }

 private:
  Sequence* current_ = nullptr;
};

}  // namespace vorlan
