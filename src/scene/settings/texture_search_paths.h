#pragma once
// The ten folders in which textures are looked for after the document's and the
// program's folders. The preferences load and store them; the texture cache copies
// them under the global lock before it searches the disk.
#include <cstdint>

namespace vorlan {

inline constexpr int32_t kTextureSearchPathCount = 10;
inline constexpr int32_t kTextureSearchPathBytes = 256;

// Path number index, at most size - 1 characters, always terminated. An index
// outside 0..9 gives "".
void GetTextureSearchPath(int32_t index, char* buffer, int32_t size);
// Stores at most 255 characters; an index outside 0..9 is ignored.
void SetTextureSearchPath(int32_t index, const char* path);

}  // namespace vorlan
