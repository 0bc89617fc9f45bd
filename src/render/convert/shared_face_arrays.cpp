#include "render/convert/shared_face_arrays.h"

#include <cstring>

namespace vorlan {

namespace {

constexpr int64_t kLeastSharedBytes = 512;

uint64_t HashBytes(const void* data, int64_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t hash = 0x9e3779b97f4a7c15ull ^ uint64_t(bytes);
  int64_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    hash = (hash ^ word) * 0xff51afd7ed558ccdull;
    hash ^= hash >> 29;
  }
  for (; i < bytes; ++i) hash = (hash ^ p[i]) * 0x100000001b3ull;
  return hash;
}

}  // namespace

const void* SharedFaceArrays::Share(const void* faces, int64_t bytes) {
  if (!faces || bytes < kLeastSharedBytes) return faces;
  const uint64_t hash = HashBytes(faces, bytes);
  const auto [first, last] = seen_.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    const Seen& seen = it->second;
    if (seen.faces == faces) return faces;
    if (seen.bytes == bytes && std::memcmp(seen.faces, faces, size_t(bytes)) == 0) return seen.faces;
  }
  seen_.emplace(hash, Seen{faces, bytes});
  return faces;
}

}  // namespace vorlan
