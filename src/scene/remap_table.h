#pragma once
// Pairs of pointers {old, new} through which links are re-pointed when elements are
// copied, replaced or read (material numbers of a file become materials the same
// way). A table with one pair needs no arrays: single-pair mode.
#include <cstdint>

namespace vorlan {

class RemapTable {
 public:
  RemapTable() = default;
  ~RemapTable();
  RemapTable(const RemapTable&) = delete;
  RemapTable& operator=(const RemapTable&) = delete;

  // 1, or 0 when the table cannot grow (it is then unchanged).
  int32_t Add(const void* oldPointer, void* newPointer);
  // Only while the table holds no arrays; 0 otherwise.
  int32_t SetSingle(const void* oldPointer, void* newPointer);
  // The new pointer paired with oldPointer (the first pair added wins), or
  // oldPointer itself when it has no pair.
  void* Lookup(const void* oldPointer);
  void Free();
  int32_t GetCount() const { return count_; }

 private:
  struct Pair {
    const void* oldPointer;
    void* newPointer;
    int32_t order;  // keeps the first of equal old pointers first after sorting
  };

  void Sort();

  Pair* pairs_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  bool sorted_ = true;
  bool single_ = false;
  const void* singleOld_ = nullptr;
  void* singleNew_ = nullptr;
};

}  // namespace vorlan
