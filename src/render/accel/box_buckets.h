#pragma once
// A uniform hash of boxes over a fixed region: each bucket lists the nodes whose
// boxes reach into it, so that the nodes near a box are found without looking
// at all of them. Boxes count by their sorted corners (a box whose min lies
// above its max on an axis spans the range between them), which every overlap
// or containment of two boxes keeps intersecting.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math/vector.h"

namespace vorlan {

class MemoryPool;

class BoxBuckets {
 public:
  // Buckets over lo..hi for about count boxes.
  BoxBuckets(const Vector& lo, const Vector& hi, int32_t count);
  ~BoxBuckets();
  BoxBuckets(const BoxBuckets&) = delete;
  BoxBuckets& operator=(const BoxBuckets&) = delete;

  // Enters ids 0 .. count - 1 at once, boxOf(id, &lo, &hi) giving each box, in
  // two flat arrays (bucket starts, then ids), from pool when one is given:
  // a search of 10,000 boxes is two blocks instead of tens of thousands of
  // small heap vectors. 0 when the memory cannot be had.
  template <class BoxOf>
  int32_t Fill(int32_t count, const BoxOf& boxOf, MemoryPool* pool);
  // A box that grew is entered again on top of the filled ones. A box over a
  // large share of the buckets goes to one list that every search reads, so
  // that a few huge boxes do not fill every bucket.
  void Insert(int32_t id, const Vector& lo, const Vector& hi);
  // Every id entered over a bucket that lo..hi reaches (and every large one),
  // as often as it was entered there: the caller stamps what it has seen.
  template <class Visit>
  void ForEachNear(const Vector& lo, const Vector& hi, const Visit& visit) const {
    for (const int32_t id : large_) visit(id);
    int32_t from[3], to[3];
    Range(lo, hi, from, to);
    for (int32_t x = from[0]; x <= to[0]; ++x) {
      for (int32_t y = from[1]; y <= to[1]; ++y) {
        for (int32_t z = from[2]; z <= to[2]; ++z) {
          const int64_t b = Bucket(x, y, z);
          if (start_) {
            for (int32_t k = start_[b], end = start_[b + 1]; k < end; ++k) visit(ids_[k]);
          }
          if (!added_.empty()) {
            for (int32_t k = added_[size_t(b)]; k >= 0; k = addedLinks_[size_t(k)].next) visit(addedLinks_[size_t(k)].id);
          }
        }
      }
    }
  }

 private:
  struct Added {
    int32_t id, next;
  };

  void Range(const Vector& lo, const Vector& hi, int32_t* from, int32_t* to) const;
  int64_t Bucket(int32_t x, int32_t y, int32_t z) const { return z + int64_t(n_[2]) * (y + int64_t(n_[1]) * x); }
  // Cells of a range; above largeCells_ the box goes to large_.
  static int64_t CellsOf(const int32_t* from, const int32_t* to) {
    return int64_t(to[0] - from[0] + 1) * (to[1] - from[1] + 1) * (to[2] - from[2] + 1);
  }
  int32_t* Take(int64_t words, MemoryPool* pool, std::vector<int32_t>* heap);
  void Release();

  double origin_[3];
  double perUnit_[3];
  int32_t n_[3];
  int64_t cells_;
  int64_t largeCells_;
  // The filled boxes: bucket b's ids are ids_[start_[b] .. start_[b + 1]).
  int32_t* start_ = nullptr;
  int32_t* ids_ = nullptr;
  int64_t startWords_ = 0, idWords_ = 0;
  MemoryPool* pool_ = nullptr;
  std::vector<int32_t> heapStart_, heapIds_;  // when no pool is given
  // Boxes entered after the fill: per bucket a chain through addedLinks_.
  std::vector<int32_t> added_;
  std::vector<Added> addedLinks_;
  std::vector<int32_t> large_;
};

template <class BoxOf>
int32_t BoxBuckets::Fill(int32_t count, const BoxOf& boxOf, MemoryPool* pool) {
  Release();
  // Counted, then placed: ids ascend in every bucket.
  int64_t entries = 0;
  Vector lo, hi;
  int32_t from[3], to[3];
  start_ = Take(cells_ + 1, pool, &heapStart_);
  if (!start_) return 0;
  std::fill(start_, start_ + cells_ + 1, 0);
  for (int32_t id = 0; id < count; ++id) {
    boxOf(id, &lo, &hi);
    Range(lo, hi, from, to);
    if (CellsOf(from, to) > largeCells_) continue;
    for (int32_t x = from[0]; x <= to[0]; ++x) {
      for (int32_t y = from[1]; y <= to[1]; ++y) {
        for (int32_t z = from[2]; z <= to[2]; ++z) ++start_[Bucket(x, y, z) + 1];
      }
    }
  }
  for (int64_t b = 0; b < cells_; ++b) start_[b + 1] += start_[b];
  entries = start_[cells_];
  ids_ = Take(std::max<int64_t>(entries, 1), pool, &heapIds_);
  if (!ids_) return 0;
  for (int32_t id = 0; id < count; ++id) {
    boxOf(id, &lo, &hi);
    Range(lo, hi, from, to);
    if (CellsOf(from, to) > largeCells_) {
      large_.push_back(id);
      continue;
    }
    for (int32_t x = from[0]; x <= to[0]; ++x) {
      for (int32_t y = from[1]; y <= to[1]; ++y) {
        for (int32_t z = from[2]; z <= to[2]; ++z) ids_[start_[Bucket(x, y, z)]++] = id;
      }
    }
  }
  // The placing moved each start to the next bucket's.
  for (int64_t b = cells_; b > 0; --b) start_[b] = start_[b - 1];
  start_[0] = 0;
  return 1;
}

}  // namespace vorlan
