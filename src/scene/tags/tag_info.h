#pragma once
// How a tag type is treated; Tag::GetInfo fills it.
#include <cstdint>

namespace vorlan {

struct TagInfo {
  int32_t isUserTag = 0;        // a tag class users work with (0: internal)
  int32_t shownInManagers = 0;  // has an icon and a name; copies restricted to shown tags keep it
  int32_t multipleAllowed = 0;  // several tags of the type may sit on one object
  int32_t value = 0;            // the record level, written as the level of the tag's chunk
};

}  // namespace vorlan
