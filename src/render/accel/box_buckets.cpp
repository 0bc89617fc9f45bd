#include "render/accel/box_buckets.h"

#include <algorithm>
#include <cmath>

#include "render/accel/grid_node.h"

namespace vorlan {
namespace {

// A box over more than this share of the buckets (and at least this many)
// goes to the shared list.
constexpr int64_t kLargeShare = 16;
constexpr int64_t kLargeFloor = 64;

}  // namespace

BoxBuckets::BoxBuckets(const Vector& lo, const Vector& hi, int32_t count) {
  const double a[3] = {lo.x, lo.y, lo.z}, b[3] = {hi.x, hi.y, hi.z};
  double extent[3];
  for (int32_t k = 0; k < 3; ++k) {
    origin_[k] = std::min(a[k], b[k]);
    extent[k] = std::fabs(b[k] - a[k]);
  }
  // The resolution rule gives up to ten cells per box for flat regions; fewer
  // are asked for until about four per box remain.
  const int64_t most = 4 * int64_t(std::max(count, 1)) + 64;
  for (int32_t asked = std::max(count, 1);; asked = std::max(asked / 2, 1)) {
    ChooseGridResolution(asked, float(extent[0]), float(extent[1]), float(extent[2]), &n_[0], &n_[1], &n_[2]);
    if (int64_t(n_[0]) * n_[1] * n_[2] <= most || asked == 1) break;
  }
  for (int32_t k = 0; k < 3; ++k) perUnit_[k] = extent[k] > 0.0 ? double(n_[k]) / extent[k] : 0.0;
  const int64_t cells = int64_t(n_[0]) * n_[1] * n_[2];
  largeCells_ = std::max(kLargeFloor, cells / kLargeShare);
  buckets_.resize(size_t(cells));
}

void BoxBuckets::Range(const Vector& lo, const Vector& hi, int32_t* from, int32_t* to) const {
  const double a[3] = {lo.x, lo.y, lo.z}, b[3] = {hi.x, hi.y, hi.z};
  // Monotonic in the coordinate, so that boxes that meet share a bucket.
  auto cell = [this](double p, int32_t k) {
    const double c = std::floor((p - origin_[k]) * perUnit_[k]);
    if (!(c >= 0.0)) return 0;
    return c >= double(n_[k] - 1) ? n_[k] - 1 : int32_t(c);
  };
  for (int32_t k = 0; k < 3; ++k) {
    from[k] = cell(std::min(a[k], b[k]), k);
    to[k] = cell(std::max(a[k], b[k]), k);
  }
}

void BoxBuckets::Insert(int32_t id, const Vector& lo, const Vector& hi) {
  int32_t from[3], to[3];
  Range(lo, hi, from, to);
  const int64_t cells = int64_t(to[0] - from[0] + 1) * (to[1] - from[1] + 1) * (to[2] - from[2] + 1);
  if (cells > largeCells_) {
    large_.push_back(id);
    return;
  }
  for (int32_t x = from[0]; x <= to[0]; ++x) {
    for (int32_t y = from[1]; y <= to[1]; ++y) {
      for (int32_t z = from[2]; z <= to[2]; ++z) buckets_[size_t(z + n_[2] * (y + n_[1] * x))].push_back(id);
    }
  }
}

}  // namespace vorlan
