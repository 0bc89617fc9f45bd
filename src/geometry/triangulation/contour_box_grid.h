#pragma once
// The boxes of one tree level's contours in a uniform grid over their extent, so
// that nesting a contour among thousands of siblings looks only at those near it.
// The grid answers candidates: a contour that has moved to another level keeps
// its entries, and the caller checks every contour it is given.
#include <cstdint>
#include <vector>

#include "platform/math/vector.h"

namespace vorlan {

class ContourNode;

class ContourBoxGrid {
 public:
  // Registers the parent's children (count of them) over the bounds, which should
  // hold their boxes; bounds that cannot be placed give way to the children's
  // extent. Throws std::bad_alloc.
  void Build(const ContourNode* parent, int32_t count, const Vector& boundsMin, const Vector& boundsMax);
  // Throws std::bad_alloc.
  void Add(ContourNode* child);
  void NoteRemoved() { ++removed_; }
  // True once so many contours were added, added beyond the extent, or left,
  // that a new build serves better.
  bool Stale() const;

  // Contours whose box may hold the box of node: those registered in the cell of
  // its lower corner, and the loose ones.
  void Holders(const ContourNode* node, std::vector<ContourNode*>& out, int64_t& work) const;
  // Contours whose box may lie within the box of node: those whose lower corner's
  // cell lies under the box, and the loose ones.
  void Within(const ContourNode* node, std::vector<ContourNode*>& out, int64_t& work) const;

  // Boxes that a grid can place: finite, with min <= max in x and y.
  static bool Placeable(const Vector& min, const Vector& max);
  static bool Placeable(const ContourNode* node);

 private:
  int32_t Column(double x) const;
  int32_t Row(double y) const;
  void Register(ContourNode* child);

  double left_ = 0, bottom_ = 0, right_ = 0, top_ = 0;
  double cellWidth_ = 1, cellHeight_ = 1;
  int32_t columns_ = 1, rows_ = 1;
  std::vector<std::vector<ContourNode*>> cells_;
  // Boxes that cannot be placed or that would fill too many cells.
  std::vector<ContourNode*> loose_;
  int32_t built_ = 0, added_ = 0, addedOutside_ = 0, removed_ = 0;
};

}  // namespace vorlan
