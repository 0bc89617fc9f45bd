/*
 * Finds the contours near a given box without looking at every sibling. Build fixes the extent and
 * the cell size from the children of one parent and registers them; Add registers later ones in
 * the same cells. Holders and Within then collect candidates from the cells and the loose list.
 * Entries are plain pointers that stay until the next Build, so the contours must outlive them,
 * and Stale tells when rebuilding pays.
 */
#include "geometry/triangulation/contour_box_grid.h"

#include <algorithm>
#include <cmath>

#include "geometry/triangulation/contour_tree.h"

namespace vorlan {
namespace {

// A box over more cells than this goes to the loose list, so that a few large
// contours among many small ones cannot fill the grid.
constexpr int32_t kMaxCellsPerContour = 64;

// Cells along one side: about count cells in all, shaped like the extent.
int32_t Divisions(int32_t count, double side, double other) {
  // The negated comparison also catches NaN. A side without length gets one cell; if the other
  // side is the flat one, this side takes the whole count.
  if (!(side > 0)) return 1;
  if (!(other > 0)) return count;
  // For 100 boxes over 400 by 100 units this gives sqrt(400) = 20 columns, and Build then adds 5
  // rows.
  double n = std::sqrt(double(count) * side / other);
  if (!(n >= 1)) n = 1;
  if (n > count) n = count;
  return int32_t(n);
}

}  // namespace

// NaN, infinite and inverted boxes are refused, as they have no usable cell range. The z values
// play no part.
bool ContourBoxGrid::Placeable(const Vector& min, const Vector& max) {
  return std::isfinite(min.x) && std::isfinite(min.y) && std::isfinite(max.x) && std::isfinite(max.y) &&
         min.x <= max.x && min.y <= max.y;
}

bool ContourBoxGrid::Placeable(const ContourNode* node) {
  return Placeable(node->boxMin, node->boxMax);
}

// The count passed in serves as the reference for Stale; the number of cells follows from the
// placeable children counted here.
void ContourBoxGrid::Build(const ContourNode* parent, int32_t count, const Vector& boundsMin, const Vector& boundsMax) {
  cells_.clear();
  loose_.clear();
  built_ = count;
  added_ = addedOutside_ = removed_ = 0;
  int32_t placeable = 0;
  // Starts as an inverted extent, so the first placeable box sets all four sides.
  left_ = bottom_ = HUGE_VAL;
  right_ = top_ = -HUGE_VAL;
  for (const ContourNode* child = parent->Down(); child; child = child->Next()) {
    if (!Placeable(child)) continue;
    ++placeable;
    left_ = std::min(left_, double(child->boxMin.x));
    bottom_ = std::min(bottom_, double(child->boxMin.y));
    right_ = std::max(right_, double(child->boxMax.x));
    top_ = std::max(top_, double(child->boxMax.y));
  }
  if (placeable == 0) left_ = bottom_ = right_ = top_ = 0;
  if (Placeable(boundsMin, boundsMax)) {
    left_ = boundsMin.x, bottom_ = boundsMin.y, right_ = boundsMax.x, top_ = boundsMax.y;
  }
  const double width = right_ - left_, height = top_ - bottom_;
  const int32_t target = std::max(placeable, 1);
  columns_ = Divisions(target, width, height);
  // Rounded up, so that columns times rows is never below the target.
  rows_ = width > 0 && height > 0 ? (target + columns_ - 1) / columns_ : Divisions(target, height, width);
  // A flat extent gets a cell size of 1, which keeps the divisions in Column and Row away from
  // zero.
  cellWidth_ = width > 0 ? width / columns_ : 1;
  cellHeight_ = height > 0 ? height / rows_ : 1;
  cells_.resize(size_t(columns_) * size_t(rows_));
  for (ContourNode* child = parent->Down(); child; child = child->Next()) Register(child);
}

void ContourBoxGrid::Add(ContourNode* child) {
  Register(child);
  ++added_;
  // Boxes beyond the extent are clamped into the border cells and crowd them, so they are counted
  // separately.
  if (Placeable(child) &&
      (child->boxMin.x < left_ || child->boxMax.x > right_ || child->boxMin.y < bottom_ || child->boxMax.y > top_)) {
    ++addedOutside_;
  }
}

bool ContourBoxGrid::Stale() const {
  // With 100 contours built, the grid is stale from 101 added, 34 added outside (136 > 132) or 51
  // removed.
  return added_ > built_ || 4 * int64_t(addedOutside_) > int64_t(built_) + 32 || 2 * removed_ > built_;
}

// Positions left of the extent, and NaN, go to column 0, those beyond it to the last. A larger x
// never gives a smaller column, which Holders and Within rely on.
int32_t ContourBoxGrid::Column(double x) const {
  const double t = (x - left_) / cellWidth_;
  if (!(t > 0)) return 0;
  return t >= columns_ ? columns_ - 1 : int32_t(t);
}

int32_t ContourBoxGrid::Row(double y) const {
  const double t = (y - bottom_) / cellHeight_;
  if (!(t > 0)) return 0;
  return t >= rows_ ? rows_ - 1 : int32_t(t);
}

void ContourBoxGrid::Register(ContourNode* child) {
  if (!Placeable(child)) {
    loose_.push_back(child);
    return;
  }
  const int32_t c0 = Column(child->boxMin.x), c1 = Column(child->boxMax.x);
  const int32_t r0 = Row(child->boxMin.y), r1 = Row(child->boxMax.y);
  // A box over 8 by 8 cells is still registered; one cell more and it goes to the loose list.
  if (int64_t(c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCellsPerContour) {
    loose_.push_back(child);
    return;
  }
  for (int32_t r = r0; r <= r1; ++r) {
    for (int32_t c = c0; c <= c1; ++c) cells_[size_t(r) * size_t(columns_) + size_t(c)].push_back(child);
  }
}

void ContourBoxGrid::Holders(const ContourNode* node, std::vector<ContourNode*>& out, int64_t& work) const {
  // Monotone cell numbers: a box holding the node's box is registered in the cell
  // of the node's lower corner.
  const std::vector<ContourNode*>& cell =
      cells_[size_t(Row(node->boxMin.y)) * size_t(columns_) + size_t(Column(node->boxMin.x))];
  // Adds the number of entries handed out, plus one for the cell, so the caller can measure the
  // cost of its queries.
  work += 1 + int64_t(cell.size()) + int64_t(loose_.size());
  out.insert(out.end(), cell.begin(), cell.end());
  out.insert(out.end(), loose_.begin(), loose_.end());
}

void ContourBoxGrid::Within(const ContourNode* node, std::vector<ContourNode*>& out, int64_t& work) const {
  const int32_t c0 = Column(node->boxMin.x), c1 = Column(node->boxMax.x);
  const int32_t r0 = Row(node->boxMin.y), r1 = Row(node->boxMax.y);
  for (int32_t r = r0; r <= r1; ++r) {
    for (int32_t c = c0; c <= c1; ++c) {
      const std::vector<ContourNode*>& cell = cells_[size_t(r) * size_t(columns_) + size_t(c)];
      work += 1 + int64_t(cell.size());
      // A box within the node's has its lower corner under it; its first cell
      // names it once.
      for (ContourNode* child : cell) {
        // A box registered in columns 2 and 3 is reported from column 2 alone, so the cells yield
        // no duplicates.
        if (Column(child->boxMin.x) == c && Row(child->boxMin.y) == r) out.push_back(child);
      }
    }
  }
  work += int64_t(loose_.size());
  out.insert(out.end(), loose_.begin(), loose_.end());
}

}  // namespace vorlan
