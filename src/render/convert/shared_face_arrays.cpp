#include "render/convert/shared_face_arrays.h"

#include <cstring>

namespace vorlan {

namespace {

constexpr int64_t kLeastSharedBytes = 512;
// Words read for the key, spread evenly: enough to tell most different arrays
// of one size apart, few enough that a scene of distinct meshes pays per mesh.
constexpr int64_t kKeyWords = 16;
// Arrays compared byte for byte under one key at most: arrays of equal size
// that agree on the key's words but differ elsewhere each cost a comparison,
// and only the first few are kept to be matched.
constexpr int32_t kComparedPerKey = 4;

uint64_t KeyOf(const void* data, int64_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t key = 0x9e3779b97f4a7c15ull ^ uint64_t(bytes);
  const int64_t words = bytes / 8;
  for (int64_t k = 0; k < kKeyWords; ++k) {
    uint64_t word;
    std::memcpy(&word, p + 8 * (k * (words - 1) / (kKeyWords - 1)), 8);
    key = (key ^ word) * 0xff51afd7ed558ccdull;
    key ^= key >> 29;
  }
  return key;
}

}  // namespace

const void* SharedFaceArrays::Share(const void* faces, int64_t bytes) {
  if (!faces || bytes < kLeastSharedBytes) return faces;
  const uint64_t key = KeyOf(faces, bytes);
  const auto [first, last] = seen_.equal_range(key);
  int32_t compared = 0;
  for (auto it = first; it != last; ++it, ++compared) {
    const Seen& seen = it->second;
    if (seen.faces == faces) return faces;
    if (seen.bytes == bytes && std::memcmp(seen.faces, faces, size_t(bytes)) == 0) return seen.faces;
  }
  if (compared < kComparedPerKey) seen_.emplace(key, Seen{faces, bytes});
  return faces;
}

}  // namespace vorlan
