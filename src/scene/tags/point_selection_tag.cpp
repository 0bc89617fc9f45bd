/*
 * Hands out and copies the four selections of a tag, which live in the tag object itself and not
 * in the base class's element array.
 */
#include "scene/tags/point_selection_tag.h"

namespace vorlan {

TagInfo* PointSelectionTag::GetInfo(TagInfo* info) {
  *info = TagInfo{};
  return info;
}

int32_t PointSelectionTag::GetType() {
  return TAG_POINT_SELECTION;
}

void* PointSelectionTag::GetData() {
  return &selections;
}

void PointSelectionTag::CopyData(Tag* destination, RemapTable*) {
  // Without the type check the cast below could treat another tag class as this one.
  if (!destination || destination->GetType() != TAG_POINT_SELECTION) return;
  selections.CopyTo(static_cast<PointSelectionTag*>(destination)->selections);
}

}  // namespace vorlan
