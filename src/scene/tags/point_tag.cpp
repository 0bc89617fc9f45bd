/*
 * Tells the base class's array code what one element is: a Vector, of equal size in memory and
 * when stored.
 */
#include "scene/tags/point_tag.h"

#include "platform/math/vector.h"

namespace vorlan {

TagInfo* PointTag::GetInfo(TagInfo* info) {
  *info = TagInfo{1, 0, 0, 0};
  return info;
}

int32_t PointTag::GetType() {
  return TAG_POINT;
}

int32_t PointTag::GetElementSize() {
  return int32_t(sizeof(Vector));
}

int32_t PointTag::GetStoredElementBytes() const {
  return int32_t(sizeof(Vector));
}

}  // namespace vorlan
