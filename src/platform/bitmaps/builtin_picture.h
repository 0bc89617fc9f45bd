#pragma once
// The built-in pictures: the bytes of BMP and JFIF JPEG files from
// resources/pictures/ and of the icon pictures drawn at build time from
// resources/icons/, compiled into the program and found by id.
#include <cstdint>

namespace vorlan {

struct BuiltinPicture {
  int32_t id;
  const uint8_t* data;
  int32_t size;
};
// Generated at build time; sorted by id, ids unique.
extern const BuiltinPicture kBuiltinPictures[];
extern const int32_t kBuiltinPictureCount;

// The picture with the low 16 bits of id, or null.
const BuiltinPicture* FindBuiltinPicture(int32_t id);

}  // namespace vorlan
