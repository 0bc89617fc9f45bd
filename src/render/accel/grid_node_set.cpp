// The node set of the acceleration structure: boxes that are merged, dropped,
// linked to their smallest container and grown, and the grid resolution rule.
// Each sweep comes twice: comparing every pair, and through the search of
// nearby boxes. Both take the same pairs in the same order (a pair the search
// leaves out can neither overlap nor contain), so they end with the same set.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/math/box.h"
#include "render/accel/grid_node.h"
#include "render/accel/grid_node_search.h"

namespace vorlan {
namespace {

// A node's contents before the parents are linked.
void CopyBox(GridNode& to, const GridNode& from) {
  to.min = from.min;
  to.max = from.max;
  to.size = from.size;
  to.volume = from.volume;
}

bool BoxesOverlap(const GridNode& a, const GridNode& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

void SetSize(GridNode& node) {
  node.size = Vector(node.max.x - node.min.x, node.max.y - node.min.y, node.max.z - node.min.z);
  node.volume = BoxVolume(node.size);
}

// Merges i and j into i when the union stays compact and small: 1 when merged.
bool TryMerge(GridNode* nodes, int32_t i, int32_t j, float rootVolume) {
  GridNode& a = nodes[i];
  const GridNode& b = nodes[j];
  if (BoxContains(a, b) || BoxContains(b, a) || !BoxesOverlap(a, b)) return false;
  const Vector umin(std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z));
  const Vector umax(std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z));
  const float sum = a.volume + b.volume;
  const float v = BoxVolume(Vector(umax.x - umin.x, umax.y - umin.y, umax.z - umin.z));
  if (!(sum > 0.0f && v <= 2.0f * sum && v < 0.1f * rootVolume)) return false;
  a.min = umin;
  a.max = umax;
  SetSize(a);
  return true;
}

// Of i and j the one to drop (inside the other and not much smaller), or -1.
int32_t ContainedToDrop(const GridNode* nodes, int32_t i, int32_t j) {
  // The root is only ever the container.
  int32_t inner = -1, outer = -1;
  if (BoxContains(nodes[i], nodes[j])) {
    inner = j;
    outer = i;
  } else if (BoxContains(nodes[j], nodes[i])) {
    inner = i;
    outer = j;
  }
  // Small nodes inside bigger ones keep their own finer grids.
  if (inner < 0 || !(nodes[outer].volume == 0.0f || nodes[inner].volume > 0.1f * nodes[outer].volume)) return -1;
  return inner;
}

// The smallest of the candidates that contains node i (the first of equal
// volumes), else the root.
template <class Positions>
GridNode* SmallestContainer(GridNode* nodes, const GridNode& box, int32_t self, const Positions& candidates) {
  GridNode* parent = &nodes[0];
  float best = 9e18f;
  for (const int32_t j : candidates) {
    if (j == self || !(nodes[j].volume < best) || !BoxContains(nodes[j], box)) continue;
    best = nodes[j].volume;
    parent = &nodes[j];
  }
  return parent;
}

// 0, 1, .. count - 1, for the all-pairs sweeps.
struct AllPositions {
  int32_t count;
  struct Iterator {
    int32_t at;
    int32_t operator*() const { return at; }
    Iterator& operator++() {
      ++at;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at != other.at; }
  };
  Iterator begin() const { return {0}; }
  Iterator end() const { return {count}; }
};

}  // namespace

float BoxVolume(const Vector& size) { return size.x * size.y * size.z; }

bool BoxContains(const GridNode& a, const GridNode& b) {
  return a.min.x <= b.min.x && a.min.y <= b.min.y && a.min.z <= b.min.z && b.max.x <= a.max.x &&
         b.max.y <= a.max.y && b.max.z <= a.max.z;
}

void ChooseGridResolution(int32_t n, float sx, float sy, float sz, int32_t* nx, int32_t* ny, int32_t* nz) {
  const double x = sx == 0.0f ? 0.0001 : sx;
  const double y = sy == 0.0f ? 0.0001 : sy;
  const double z = sz == 0.0f ? 0.0001 : sz;
  // Per-axis shares whose product is 1; the exponent is a little below a third.
  auto resolution = [n](double h) {
    h = std::clamp(h, 0.001, 1000.0);
    const double r = std::ceil(std::pow(h * double(std::max(n, 0)), 0.3333));
    return r >= 1.0 ? int32_t(r) : 1;
  };
  *nx = resolution(x * x / (y * z));
  *ny = resolution(y * y / (x * z));
  *nz = resolution(z * z / (x * y));
}

int32_t MergeGridNodes(GridNode* nodes, int32_t count) {
  const float rootVolume = nodes[0].volume;
  for (bool merged = true; merged;) {
    merged = false;
    for (int32_t i = 1; i < count; ++i) {
      for (int32_t j = i + 1; j < count;) {
        if (!TryMerge(nodes, i, j, rootVolume)) {
          ++j;
          continue;
        }
        // j takes the last node and is looked at again.
        CopyBox(nodes[j], nodes[count - 1]);
        --count;
        merged = true;
      }
    }
  }
  return count;
}

int32_t DropContainedGridNodes(GridNode* nodes, int32_t count) {
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (int32_t i = 0; i < count; ++i) {
      for (int32_t j = i + 1; j < count;) {
        const int32_t inner = ContainedToDrop(nodes, i, j);
        if (inner < 0) {
          ++j;
          continue;
        }
        CopyBox(nodes[inner], nodes[count - 1]);
        --count;
        dropped = true;
        if (inner == i) j = i + 1;
      }
    }
  }
  return count;
}

void LinkGridParents(GridNode* nodes, int32_t count) {
  for (int32_t i = 1; i < count; ++i) nodes[i].parent = SmallestContainer(nodes, nodes[i], i, AllPositions{count});
}

int32_t MergeGridNodesNearby(GridNode* nodes, int32_t count, GridNodeSearch& search, bool* apart) {
  const float rootVolume = nodes[0].volume;
  std::vector<int32_t> near;
  for (bool merged = true; merged;) {
    merged = false;
    // The last pass merges nothing and so sees every pair of the final boxes.
    bool meet = false;
    for (int32_t i = 1; i < count; ++i) {
      search.Near(nodes[i].min, nodes[i].max, i + 1, &near);
      for (size_t c = 0; c < near.size();) {
        const int32_t j = near[c];
        if (!TryMerge(nodes, i, j, rootVolume)) {
          meet = meet || BoxesOverlap(nodes[i], nodes[j]) || BoxContains(nodes[i], nodes[j]) ||
                 BoxContains(nodes[j], nodes[i]);
          ++c;
          continue;
        }
        // j takes the last node; i grew, so its neighbours from j on are new.
        CopyBox(nodes[j], nodes[count - 1]);
        search.Moved(j, count - 1);
        --count;
        merged = true;
        search.Grew(i, nodes[i]);
        search.Near(nodes[i].min, nodes[i].max, j, &near);
        c = 0;
      }
    }
    if (apart) *apart = !meet;
  }
  return count;
}

int32_t DropContainedGridNodesNearby(GridNode* nodes, int32_t count, GridNodeSearch& search, bool apart) {
  std::vector<int32_t> near;
  for (bool dropped = true; dropped;) {
    dropped = false;
    // Nodes apart from one another leave only the root's pairs, and dropping
    // brings none together.
    for (int32_t i = 0; i < (apart ? std::min(count, 1) : count); ++i) {
      search.Near(nodes[i].min, nodes[i].max, i + 1, &near);
      for (size_t c = 0; c < near.size();) {
        const int32_t j = near[c];
        const int32_t inner = ContainedToDrop(nodes, i, j);
        if (inner < 0) {
          ++c;
          continue;
        }
        const int32_t last = count - 1;
        CopyBox(nodes[inner], nodes[last]);
        search.Moved(inner, last);
        --count;
        dropped = true;
        if (inner == i) {
          search.Near(nodes[i].min, nodes[i].max, i + 1, &near);
          c = 0;
        } else if (last != j && near.back() == last) {
          // The last node, near i too, now sits at j and is looked at next.
          near.pop_back();
        } else {
          ++c;
        }
      }
    }
  }
  return count;
}

void LinkGridParentsNearby(GridNode* nodes, int32_t count, GridNodeSearch& search, bool apart) {
  std::vector<int32_t> near;
  for (int32_t i = 1; i < count; ++i) {
    if (apart) {
      nodes[i].parent = &nodes[0];
      continue;
    }
    search.Containers(nodes[i].min, nodes[i].max, &near);
    nodes[i].parent = SmallestContainer(nodes, nodes[i], i, near);
  }
}

void GrowGridNodes(GridNode* nodes, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    GridNode& node = nodes[i];
    const float gx = GridGrowthMargin(node.size.x), gy = GridGrowthMargin(node.size.y), gz = GridGrowthMargin(node.size.z);
    node.min = Vector(node.min.x - gx, node.min.y - gy, node.min.z - gz);
    node.max = Vector(node.max.x + gx, node.max.y + gy, node.max.z + gz);
    node.size = Vector(node.max.x - node.min.x, node.max.y - node.min.y, node.max.z - node.min.z);
  }
}

int32_t GridNode::ClipSegment(Vector* p1, Vector* p2) const { return ClipSegmentToBox(min, max, p1, p2); }

void GridNode::CellRange(const Vector& point, int32_t* x, int32_t* y, int32_t* z) const {
  // Clamped below as well, so that a point that is not a number stays in the grid.
  auto cell = [](float p, float lo, float extent, int32_t n) {
    const float c = (p - lo) / extent * float(n);
    if (!(c >= 1.0f)) return 0;
    return c >= float(n - 1) ? n - 1 : int32_t(c);
  };
  *x = cell(point.x, min.x, size.x, nx);
  *y = cell(point.y, min.y, size.y, ny);
  *z = cell(point.z, min.z, size.z, nz);
}

}  // namespace vorlan
