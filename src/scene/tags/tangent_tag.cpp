/*
 * Describes spline tangents to the base array tag; an element takes 24 bytes in memory and when
 * stored.
 */
#include "scene/tags/tangent_tag.h"

namespace vorlan {

TagInfo* TangentTag::GetInfo(TagInfo* info) {
  *info = TagInfo{1, 0, 0, 0};
  return info;
}

int32_t TangentTag::GetType() {
  return TAG_TANGENT;
}

int32_t TangentTag::GetElementSize() {
  return int32_t(sizeof(Tangent));
}

int32_t TangentTag::GetStoredElementBytes() const {
  return int32_t(sizeof(Tangent));
}

}  // namespace vorlan
