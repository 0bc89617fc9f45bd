#pragma once
// Meshes of one picture whose face arrays hold the same bytes (copies of one
// mesh, placed apart) read one of the arrays: rays and scan lines that cross
// many copies then find those faces in the caches instead of fetching each
// copy's own. The renderer never writes a mesh's faces, so sharing equal bytes
// changes no picture.
#include <cstdint>
#include <unordered_map>

namespace vorlan {

class SharedFaceArrays {
 public:
  // faces itself, or an array met before with the same bytes; arrays smaller
  // than a few cache lines are not worth the lookup and are answered as given.
  // The key is a few words spread over the array, so a mesh costs a lookup,
  // not a pass over its faces; equal keys are confirmed byte for byte.
  const void* Share(const void* faces, int64_t bytes);
  void Clear() { seen_.clear(); }

 private:
  struct Seen {
    const void* faces;
    int64_t bytes;
  };
  std::unordered_multimap<uint64_t, Seen> seen_;
};

}  // namespace vorlan
