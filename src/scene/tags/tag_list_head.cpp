/*
 * Keeps an object's tags in a chain behind a head node; Clear relies on Delete unlinking each tag,
 * or its loop would never end.
 */
#include "scene/tags/tag_list_head.h"

#include "scene/tags/element_sharing.h"

namespace vorlan {

TagListHead::~TagListHead() {
  Clear();
}

int32_t TagListHead::IsHead() {
  return 1;
}

SceneObject* TagListHead::GetObject() {
  return owner_;
}

void TagListHead::Clear() {
  PrefetchShareCounts(GetNext());
  while (Tag* tag = GetNext()) tag->Delete(1);
}

void TagListHead::InsertFirst(Tag* chain) {
  if (chain) chain->InsertAfter(this);
}

}  // namespace vorlan
