/*
 * Answers a cleared TagInfo for both tags; one has elements of four bytes, the other exposes its
 * own member as its data.
 */
#include "scene/tags/internal_tags.h"

namespace vorlan {

TagInfo* SurfaceIndexTag::GetInfo(TagInfo* info) {
  *info = TagInfo{};
  return info;
}

int32_t SurfaceIndexTag::GetType() {
  return TAG_SURFACE_INDEX;
}

int32_t SurfaceIndexTag::GetElementSize() {
  return int32_t(sizeof(int32_t));
}

TagInfo* Tag5640::GetInfo(TagInfo* info) {
  *info = TagInfo{};
  return info;
}

int32_t Tag5640::GetType() {
  return TAG_5640;
}

void* Tag5640::GetData() {
  return &value;
}

}  // namespace vorlan
