#pragma once
// The nodes near a box, found through a hash of their boxes: the search the
// node set's sweeps use instead of looking at every pair. Positions are the
// nodes' current places in the array, which change as the sweeps move the
// last node into a removed one's place.
#include <cstdint>
#include <vector>

#include "render/accel/box_buckets.h"

namespace vorlan {

struct GridNode;
class MemoryPool;

class GridNodeSearch {
 public:
  // Over nodes[0 .. count - 1]; the first is the root, which holds them all.
  // Each box is entered with the margin GrowGridNodes adds, so that one search
  // serves every sweep and then the objects' containers among the grown nodes.
  // The buckets come from pool when one is given; ok() is false when they
  // could not be had.
  GridNodeSearch(const GridNode* nodes, int32_t count, MemoryPool* pool = nullptr);
  bool ok() const { return ok_; }

  // The positions from `first` on of the nodes that may overlap, contain or
  // lie in lo..hi, ascending; every node that does is among them.
  void Near(const Vector& lo, const Vector& hi, int32_t first, std::vector<int32_t>* positions);
  // The candidates to contain the box: for a box with min <= max one bucket
  // is enough, since every container holds its min corner.
  void Containers(const Vector& lo, const Vector& hi, std::vector<int32_t>* positions);
  // The node at position grew to its current box.
  void Grew(int32_t position, const GridNode& node);
  // The node at position went and the one at last took its place.
  void Moved(int32_t position, int32_t last);

 private:
  BoxBuckets buckets_;
  std::vector<int32_t> placeOf_;  // by id: the position, -1 once removed
  std::vector<int32_t> idAt_;     // by position
  std::vector<uint32_t> seen_;    // by id: the round that listed it
  uint32_t round_ = 0;
  bool ok_ = false;
};

}  // namespace vorlan
