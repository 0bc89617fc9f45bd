#pragma once
// In-place heap sort and binary search of fixed-size elements through a comparison
// object. Compare is always called as Compare(key, element) by Find, so a key may be
// a different kind of record than the elements.
#include <cstdint>

namespace vorlan {

class Sorter {
 public:
  virtual ~Sorter() = default;
  // Negative when a sorts before b, 0 when equal, positive after.
  virtual int32_t Compare(const void* a, const void* b) = 0;

  // Ascending, not stable.
  void Sort(void* base, int32_t count, int32_t elementSize);
  // The first element comparing equal to the key, or null.
  void* Find(const void* key, void* base, int32_t count, int32_t elementSize);

 private:
  void HeapSortLongs(void* base, int32_t count, int32_t elementSize);
  void HeapSortWords(void* base, int32_t count, int32_t elementSize);
  void HeapSortBytes(void* base, int32_t count, int32_t elementSize);
};

}  // namespace vorlan
