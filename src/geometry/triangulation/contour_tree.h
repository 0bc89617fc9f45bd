#pragma once
// Which closed planar contour lies inside which: a tree whose root contains
// everything, whose children are the outer contours, their children the holes,
// the holes' children islands, and so on. Children are kept newest first.
#include <cstdint>

#include "platform/math/matrix.h"
#include "scene/tree_node.h"

namespace vorlan {

class SceneObject;
struct ContourSet;

class ContourNode : public TreeNode {
 public:
  ContourNode() = default;
  // Frees the points when the node owns them (sampled from a curve).
  ~ContourNode() override;

  ContourNode* Next() const { return static_cast<ContourNode*>(GetNext()); }
  ContourNode* Down() const { return static_cast<ContourNode*>(GetDown()); }

  Vector boxMin;  // of the points in the plane frame; only x and y are compared
  Vector boxMax;
  Vector* points = nullptr;
  SceneObject* spline = nullptr;
  int32_t pointCount = 0;
  int32_t index = -1;  // position in the input, -1 for the root
  int32_t ownsPoints = 0;
};

// The tree of count contours: spline objects (curves sampled at ten points per
// control point, linear ones by their control points), or else the first block
// of the set. The plane frame comes from the first contour. Null when memory runs
// out (nothing stays allocated); deleting the root frees the whole tree.
ContourNode* BuildContourTree(SceneObject** splines, ContourSet* set, int32_t count);
// 1 when A lies inside B: B is the root, or A's box lies within B's and A's first
// point lies in B.
int32_t ContourInside(const ContourNode* a, const ContourNode* b, const Matrix& plane);
// 1 when the point lies inside the closed contour or on its border, judged in x
// and y after the matrix.
int32_t PointInContour(const Vector* points, int32_t count, const Vector& point, const Matrix& plane);
// Containment tests and grid entries looked at by this thread's nesting so far,
// for tests of how the work grows.
int64_t GetContourNestingWork();
// Moves every island (even depth above 0) with its subtree to the root's first
// children, so that the root holds outer contours and they their holes.
void FlattenContourTree(ContourNode* root, ContourNode* first, int32_t depth);

}  // namespace vorlan
