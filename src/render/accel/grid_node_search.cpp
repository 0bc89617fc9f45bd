/*
 * Answers box queries over a node array that shrinks and reorders while it is swept. Boxes enter
 * the buckets under ids fixed at construction; placeOf_ and idAt_ translate between ids and
 * current positions. Callers must report each growth and move before the next query, or it may
 * miss nodes or give outdated positions.
 */
#include "render/accel/grid_node_search.h"

#include <algorithm>
#include <cmath>

#include "render/accel/grid_node.h"

namespace vorlan {
namespace {

// The box with twice the margin GrowGridNodes gives it, and a little for the
// rounding of the grown corners, around its sorted corners.
void PaddedBox(const GridNode& node, Vector* lo, Vector* hi) {
  auto pad = [](float a, float b, float* l, float* h) {
    // Corners can come inverted, as from a negative radius.
    const double lower = std::min(a, b), upper = std::max(a, b);
    const double grow = GridGrowthMargin(float(upper - lower));
    const double round = 1e-6 * std::max(std::fabs(lower), std::fabs(upper));
    *l = float(lower - 2.0 * grow - round);
    *h = float(upper + 2.0 * grow + round);
  };
  pad(node.min.x, node.max.x, &lo->x, &hi->x);
  pad(node.min.y, node.max.y, &lo->y, &hi->y);
  pad(node.min.z, node.max.z, &lo->z, &hi->z);
}

}  // namespace

GridNodeSearch::GridNodeSearch(const GridNode* nodes, int32_t count, MemoryPool* pool)
    : buckets_(nodes[0].min, nodes[0].max, count), placeOf_(size_t(count)), idAt_(size_t(count)), seen_(size_t(count), 0) {
  for (int32_t i = 0; i < count; ++i) placeOf_[size_t(i)] = idAt_[size_t(i)] = i;
  ok_ = buckets_.Fill(count, [nodes](int32_t i, Vector* lo, Vector* hi) { PaddedBox(nodes[i], lo, hi); }, pool) != 0;
}

void GridNodeSearch::Near(const Vector& lo, const Vector& hi, int32_t first, std::vector<int32_t>* positions) {
  positions->clear();
  ++round_;
  buckets_.ForEachNear(lo, hi, [&](int32_t id) {
    const int32_t at = placeOf_[size_t(id)];
    // Removed ids have place -1, below any first from 0 up; the round mark drops repeats.
    if (at < first || seen_[size_t(id)] == round_) return;
    seen_[size_t(id)] = round_;
    positions->push_back(at);
  });
  // Sweeps need the all-pairs order, and the drop sweep looks for the last position at the back.
  std::sort(positions->begin(), positions->end());
}

void GridNodeSearch::Containers(const Vector& lo, const Vector& hi, std::vector<int32_t>* positions) {
  const bool ordered = lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z;
  Near(lo, ordered ? lo : hi, 0, positions);
}

void GridNodeSearch::Grew(int32_t position, const GridNode& node) {
  Vector lo, hi;
  PaddedBox(node, &lo, &hi);
  buckets_.Insert(idAt_[size_t(position)], lo, hi);
}

void GridNodeSearch::Moved(int32_t position, int32_t last) {
  placeOf_[size_t(idAt_[size_t(position)])] = -1;
  // Going on would give the removed id its place back.
  if (position == last) return;
  // With five fresh nodes, Moved(2, 4) leaves id 2 at -1 and id 4 at position 2.
  idAt_[size_t(position)] = idAt_[size_t(last)];
  placeOf_[size_t(idAt_[size_t(position)])] = position;
}

}  // namespace vorlan
