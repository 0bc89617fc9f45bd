#pragma once
// A strictly ascending list of element indices: the elements to delete, or the
// new indices of the elements to insert. Grows in blocks of 1024 indices.
#include <cstdint>

namespace vorlan {

class IndexList {
 public:
  static constexpr int32_t kBlockIndices = 1024;

  IndexList() = default;
  ~IndexList() { Free(); }
  IndexList(const IndexList&) = delete;
  IndexList& operator=(const IndexList&) = delete;

  void Free();
  // Appends the index. An index not above the last one is refused with a
  // developer text; when the list cannot grow nothing is added.
  void Add(int32_t index);
  // The i-th index; -1 outside the list.
  int32_t Get(int32_t i) const;
  int32_t GetCount() const { return count_; }
  // True when the list is exactly count, count + 1, ...: an insertion at the
  // end of count elements, which leaves every element where it is.
  bool ExtendsAtEnd(int32_t count) const;
  int32_t GetBlocks() const { return blocks_; }

 private:
  int32_t count_ = 0;
  int32_t blocks_ = 0;
  int32_t* data_ = nullptr;
};

}  // namespace vorlan
