#pragma once
// Gathering the spline trees below an object into contour groups: sampled
// points in world coordinates, every contour of a group turned like its first.
#include <cstdint>

#include "geometry/contour_set.h"
#include "platform/math/vector.h"

namespace vorlan {

class SceneObject;

enum : int32_t {
  kGroupTag = 4500,
  kPointsTag = 4501,
  kValuesTag = 4502,
  kCopyTag = 4503,
  kRebuiltTag = 4504,
};

// One group per spline tree with points below (or at) the object, with
// parameters and arc fractions when asked; with equalize every group's contour
// i gets the same point count. Null when there is no spline with points or
// when anything fails (nothing stays allocated).
ContourGroup* BuildContourGroups(SceneObject* object, int32_t equalize, int32_t withParameters,
                                 int32_t withFractions);
// Appends a new group for every spline tree found below object (object
// included); 0 when a group cannot be made.
int32_t CollectContourGroups(SceneObject* object, ContourGroup** list);
// Appends every spline with points of the subtree list starting at first, depth
// first; entries beyond the group's room are dropped.
void AddSplineDescendants(ContourGroup* group, SceneObject* first);
// Reverses the entry's arrays when its outline normal opposes nref.
void OrientContour(ContourEntry* entry, const Vector& nref);
// A copy of the list, or only of its first group; null when memory runs out.
ContourGroup* CopyContourGroups(const ContourGroup* list, int32_t firstOnly);
// Drops points that repeat their predecessor and the closing repeat of point 0
// (within 0.0001 per axis); 0 when memory runs out.
int32_t RemoveDuplicatePoints(ContourGroup* group);

}  // namespace vorlan
