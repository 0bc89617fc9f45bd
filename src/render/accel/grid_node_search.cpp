#include "render/accel/grid_node_search.h"

#include <algorithm>

#include "render/accel/grid_node.h"

namespace vorlan {

GridNodeSearch::GridNodeSearch(const GridNode* nodes, int32_t count)
    : buckets_(nodes[0].min, nodes[0].max, count),
      placeOf_(size_t(count)),
      idAt_(size_t(count)),
      seen_(size_t(count), 0) {
  for (int32_t i = 0; i < count; ++i) {
    placeOf_[size_t(i)] = idAt_[size_t(i)] = i;
    buckets_.Insert(i, nodes[i].min, nodes[i].max);
  }
}

void GridNodeSearch::Near(const Vector& lo, const Vector& hi, int32_t first, std::vector<int32_t>* positions) {
  positions->clear();
  ++round_;
  buckets_.ForEachNear(lo, hi, [&](int32_t id) {
    const int32_t at = placeOf_[size_t(id)];
    if (at < first || seen_[size_t(id)] == round_) return;
    seen_[size_t(id)] = round_;
    positions->push_back(at);
  });
  std::sort(positions->begin(), positions->end());
}

void GridNodeSearch::Containers(const Vector& lo, const Vector& hi, std::vector<int32_t>* positions) {
  const bool ordered = lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z;
  Near(lo, ordered ? lo : hi, 0, positions);
}

void GridNodeSearch::Grew(int32_t position, const GridNode& node) {
  buckets_.Insert(idAt_[size_t(position)], node.min, node.max);
}

void GridNodeSearch::Moved(int32_t position, int32_t last) {
  placeOf_[size_t(idAt_[size_t(position)])] = -1;
  if (position == last) return;
  idAt_[size_t(position)] = idAt_[size_t(last)];
  placeOf_[size_t(idAt_[size_t(position)])] = position;
}

}  // namespace vorlan
