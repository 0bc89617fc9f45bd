#pragma once
// A uniform hash of boxes over a fixed region: each bucket lists the nodes whose
// boxes reach into it, so that the nodes near a box are found without looking
// at all of them. Boxes count by their sorted corners (a box whose min lies
// above its max on an axis spans the range between them), which every overlap
// or containment of two boxes keeps intersecting.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math/vector.h"

namespace vorlan {

class BoxBuckets {
 public:
  // Buckets over lo..hi for about count boxes.
  BoxBuckets(const Vector& lo, const Vector& hi, int32_t count);

  // A box over a large share of the buckets goes to one list that every
  // search reads, so that a few huge boxes do not fill every bucket. A box
  // that grew is inserted again.
  void Insert(int32_t id, const Vector& lo, const Vector& hi);
  // Every id inserted over a bucket that lo..hi reaches (and every large one),
  // as often as it was entered there: the caller stamps what it has seen.
  template <class Visit>
  void ForEachNear(const Vector& lo, const Vector& hi, const Visit& visit) const {
    for (const int32_t id : large_) visit(id);
    int32_t from[3], to[3];
    Range(lo, hi, from, to);
    for (int32_t x = from[0]; x <= to[0]; ++x) {
      for (int32_t y = from[1]; y <= to[1]; ++y) {
        for (int32_t z = from[2]; z <= to[2]; ++z) {
          for (const int32_t id : buckets_[size_t(z + n_[2] * (y + n_[1] * x))]) visit(id);
        }
      }
    }
  }

 private:
  void Range(const Vector& lo, const Vector& hi, int32_t* from, int32_t* to) const;

  double origin_[3];
  double perUnit_[3];
  int32_t n_[3];
  int64_t largeCells_;
  std::vector<std::vector<int32_t>> buckets_;
  std::vector<int32_t> large_;
};

}  // namespace vorlan
