/*
 * Finds a built-in picture by binary search on the id's low sixteen bits; kBuiltinPictures must
 * stay sorted by id, or entries are missed.
 */
#include "platform/bitmaps/builtin_picture.h"

#include <algorithm>

namespace vorlan {

const BuiltinPicture* FindBuiltinPicture(int32_t id) {
  const int32_t key = id & 0xFFFF;
  const BuiltinPicture* end = kBuiltinPictures + kBuiltinPictureCount;
  const BuiltinPicture* found = std::lower_bound(
      kBuiltinPictures, end, key, [](const BuiltinPicture& p, int32_t k) { return p.id < k; });
  return found != end && found->id == key ? found : nullptr;
}

}  // namespace vorlan
