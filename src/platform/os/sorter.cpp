/*
 * Sorts fixed-size records in place with a heap and searches sorted ones by halving, both through
 * the virtual Compare. Sort picks the widest unit of 4, 2 or 1 bytes that divides the element
 * size; the unit affects only how records are swapped, not their order. Find relies on the
 * elements already being ascending under the same comparison.
 */
#include "platform/os/sorter.h"

#include <cstring>

namespace vorlan {
namespace {
// Exchanges two elements in units of T (the element size is a multiple of it).
template <typename T>
void SwapUnits(uint8_t* a, uint8_t* b, int32_t elementSize) {
  // Copying through memcpy lets the records lie at any address, even one not aligned for T.
  for (int32_t i = 0; i < elementSize; i += static_cast<int32_t>(sizeof(T))) {
    T x, y;
    std::memcpy(&x, a + i, sizeof(T));
    std::memcpy(&y, b + i, sizeof(T));
    std::memcpy(a + i, &y, sizeof(T));
    std::memcpy(b + i, &x, sizeof(T));
  }
}

template <typename T>
void HeapSort(Sorter& sorter, void* base, int32_t count, int32_t size) {
  if (count < 2) return;
  auto* bytes = static_cast<uint8_t*>(base);
  auto at = [&](int32_t i) { return bytes + static_cast<size_t>(i) * size; };
  auto siftDown = [&](int32_t parent, int32_t end) {
    for (;;) {
      int32_t child = 2 * parent + 1;
      if (child >= end) return;
      // Picks the larger child, so that after the swap the parent is not below either of them.
      if (child + 1 < end && sorter.Compare(at(child), at(child + 1)) < 0) ++child;
      if (sorter.Compare(at(parent), at(child)) >= 0) return;
      SwapUnits<T>(at(parent), at(child), size);
      parent = child;
    }
  };
  // Starts at the last element that has a child: with 5 elements that is index 1, whose children
  // are 3 and 4.
  for (int32_t i = count / 2 - 1; i >= 0; --i) siftDown(i, count);
  // The largest remaining element moves to the end and the heap shrinks by one, so the tail is
  // always in its final order.
  for (int32_t end = count - 1; end > 0; --end) {
    SwapUnits<T>(at(0), at(end), size);
    siftDown(0, end);
  }
}
}  // namespace

void Sorter::Sort(void* base, int32_t count, int32_t elementSize) {
  if (!base || elementSize <= 0) return;
  if (elementSize % 4 == 0)
    HeapSortLongs(base, count, elementSize);
  else if (elementSize % 2 == 0)
    HeapSortWords(base, count, elementSize);
  else
    HeapSortBytes(base, count, elementSize);
}

void Sorter::HeapSortLongs(void* base, int32_t count, int32_t elementSize) {
  HeapSort<uint32_t>(*this, base, count, elementSize);
}
void Sorter::HeapSortWords(void* base, int32_t count, int32_t elementSize) {
  HeapSort<uint16_t>(*this, base, count, elementSize);
}
void Sorter::HeapSortBytes(void* base, int32_t count, int32_t elementSize) {
  HeapSort<uint8_t>(*this, base, count, elementSize);
}

void* Sorter::Find(const void* key, void* base, int32_t count, int32_t elementSize) {
  if (!key || !base || count <= 0 || elementSize <= 0) return nullptr;
  auto* bytes = static_cast<uint8_t*>(base);
  auto at = [&](int32_t i) { return bytes + static_cast<size_t>(i) * elementSize; };
  // Element 0 is settled first: a key below it cannot occur, and the search can start at 1.
  int32_t first = Compare(key, at(0));
  if (first == 0) return at(0);
  if (first < 0) return nullptr;
  int32_t low = 1;
  int32_t high = count - 1;
  while (low <= high) {
    // With {1, 2, 2, 2, 3} and key 2, low 1 and high 4 give mid 2; the walk back then stops at
    // index 1. That walk is linear in the length of the equal run.
    int32_t mid = low + (high - low) / 2;
    int32_t c = Compare(key, at(mid));
    if (c < 0) {
      high = mid - 1;
    } else if (c > 0) {
      low = mid + 1;
    } else {
      while (mid > 0 && Compare(key, at(mid - 1)) == 0) --mid;
      return at(mid);
    }
  }
  return nullptr;
}

}  // namespace vorlan
