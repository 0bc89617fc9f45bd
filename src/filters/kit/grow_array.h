#pragma once
// The growable array in which the filters keep their vertex, face, index and
// material tables: fixed-size elements in one block of the block pool, copied
// as bytes and never constructed. The storage never shrinks.
#include <cstdint>

namespace vorlan {

class GrowArray {
 public:
  // Run on each element's address by Free and Clear.
  using Destructor = void (*)(void* element);
  // 0 when the element matches the key.
  using Compare = int32_t (*)(const void* element, const void* key);

  // At least 5 elements of storage. A failed allocation leaves the storage null,
  // so every later Append fails.
  void Init(int32_t elementSize, int32_t capacity, Destructor destructor);
  // Runs the destructor on the elements in use and releases the storage; Init
  // must run again before further use.
  void Free();
  // Runs the destructor on the elements in use; the storage stays.
  void Clear();
  // Copies the element in (a null element keeps the slot's bytes) behind the
  // last one, doubling the storage when full; the new element's address, or null
  // when the storage cannot grow (the array is then unchanged).
  void* Append(const void* element);
  // Grows the storage to index + 10 elements, or twice its capacity where that
  // is more and one block holds it, when the index lies beyond it, and copies
  // the element in; slots skipped keep their bytes. 1, or 0 for a negative
  // index or when the storage cannot grow (the array is then unchanged).
  int32_t SetAt(int32_t index, const void* element);

  int32_t GetCount() const { return count_; }
  int32_t GetCapacity() const { return capacity_; }
  int32_t GetElementSize() const { return elementSize_; }
  // The element's address, or null outside 0 .. count - 1.
  void* Get(int32_t index) const;
  // The index of the element at the address among those in use, or -1.
  int32_t IndexOf(const void* address) const;
  // The first element for which compare(element, key) gives 0; without a compare
  // function the element's text (within the element) equals the key's. Null when
  // none.
  void* Find(const void* key, Compare compare) const;

 private:
  // New storage of the given capacity holding the elements in use; false when
  // it cannot be had.
  bool Grow(int64_t capacity, int32_t tag);
  void DestroyElements();

  int32_t elementSize_ = 0;
  int32_t capacity_ = 0;
  int32_t count_ = 0;
  int32_t initialCapacity_ = 0;
  Destructor destructor_ = nullptr;
  uint8_t* data_ = nullptr;
};

}  // namespace vorlan
