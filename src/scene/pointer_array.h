#pragma once
// Growable array of pointers with which the scene passes collect elements. It grows
// by one block of kPointerArrayBlock entries at a time, never by doubling.
#include <cstdint>

namespace vorlan {

inline constexpr int32_t kPointerArrayBlock = 1024;

class PointerArray {
 public:
  PointerArray() = default;
  ~PointerArray();
  PointerArray(const PointerArray&) = delete;
  PointerArray& operator=(const PointerArray&) = delete;

  // Frees the data; count and blocks become 0.
  void Clear();
  // 1, or 0 when memory runs out (the array is then unchanged).
  int32_t Append(void* pointer);
  // Null (and a developer text) for an index outside 0 ... count - 1.
  void* Get(int32_t index) const;
  int32_t GetCount() const { return count_; }
  int32_t GetBlockCount() const { return blocks_; }
  // Every entry equal to oldPointer becomes newPointer.
  void Replace(void* oldPointer, void* newPointer);

 private:
  int32_t count_ = 0;
  int32_t blocks_ = 0;
  void** data_ = nullptr;
};

}  // namespace vorlan
