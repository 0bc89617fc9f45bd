#include "render/accel/box_buckets.h"

#include <algorithm>
#include <cmath>

#include "platform/os/memory.h"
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
  // are asked for until at most about two per box remain (four cost a flat
  // grid of 10,000 spheres 15% more instructions in the searches).
  const int64_t most = 2 * int64_t(std::max(count, 1)) + 64;
  for (int32_t asked = std::max(count, 1);; asked = std::max(asked / 2, 1)) {
    ChooseGridResolution(asked, float(extent[0]), float(extent[1]), float(extent[2]), &n_[0], &n_[1], &n_[2]);
    if (int64_t(n_[0]) * n_[1] * n_[2] <= most || asked == 1) break;
  }
  for (int32_t k = 0; k < 3; ++k) perUnit_[k] = extent[k] > 0.0 ? double(n_[k]) / extent[k] : 0.0;
  cells_ = int64_t(n_[0]) * n_[1] * n_[2];
  largeCells_ = std::max(kLargeFloor, cells_ / kLargeShare);
}

BoxBuckets::~BoxBuckets() { Release(); }

int32_t* BoxBuckets::Take(int64_t words, MemoryPool* pool, std::vector<int32_t>* heap) {
  if (!pool) {
    heap->resize(size_t(words));
    return heap->data();
  }
  if (words * int64_t(sizeof(int32_t)) >= kMaxBlockSize) return nullptr;
  pool_ = pool;
  return static_cast<int32_t*>(PoolAlloc(pool, int32_t(words * int64_t(sizeof(int32_t))), false));
}

void BoxBuckets::Release() {
  if (pool_) {
    if (ids_) PoolFree(pool_, &ids_, int32_t(std::max<int64_t>(start_[cells_], 1) * int64_t(sizeof(int32_t))));
    if (start_) PoolFree(pool_, &start_, int32_t((cells_ + 1) * int64_t(sizeof(int32_t))));
  }
  start_ = ids_ = nullptr;
  pool_ = nullptr;
  heapStart_.clear();
  heapIds_.clear();
  added_.clear();
  addedLinks_.clear();
  large_.clear();
}

void BoxBuckets::Range(const Vector& lo, const Vector& hi, int32_t* from, int32_t* to) const {
  const double a[3] = {lo.x, lo.y, lo.z}, b[3] = {hi.x, hi.y, hi.z};
  // Monotonic in the coordinate, so that boxes that meet share a bucket. From
  // 0 on the conversion rounds down, and the bounds are whole numbers.
  auto cell = [this](double p, int32_t k) {
    const double c = (p - origin_[k]) * perUnit_[k];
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
  if (CellsOf(from, to) > largeCells_) {
    large_.push_back(id);
    return;
  }
  if (added_.empty()) added_.assign(size_t(cells_), -1);
  for (int32_t x = from[0]; x <= to[0]; ++x) {
    for (int32_t y = from[1]; y <= to[1]; ++y) {
      for (int32_t z = from[2]; z <= to[2]; ++z) {
        int32_t& head = added_[size_t(Bucket(x, y, z))];
        addedLinks_.push_back({id, head});
        head = int32_t(addedLinks_.size()) - 1;
      }
    }
  }
}

}  // namespace vorlan
