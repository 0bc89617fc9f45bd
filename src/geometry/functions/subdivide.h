#pragma once
// Linear subdivision of polygon objects: every edge gets its midpoint, every
// quadrangle its centre, every triangle and quadrangle becomes four of its kind.
// No point moves, so the shape stays as it is.
#include <cstdint>

namespace vorlan {

class SceneObject;

struct ElementCounts {
  int64_t points = 0;
  int64_t edges = 0;
  int64_t triangles = 0;
  int64_t quadrangles = 0;
};

// What one subdivision makes of these counts.
ElementCounts SubdividedCounts(const ElementCounts& counts);
// Every count within the bound of elements per tag.
bool CountsWithinBound(const ElementCounts& counts);
// Steps subdivisions keep every count within the bound. Counted in 64 bits and
// stopped at the first count past it, so nothing can wrap.
bool SubdivisionsFit(ElementCounts counts, int32_t steps);
// SubdivisionsFit for every polygon object of the tree under root (root included).
bool TreeSubdivisionsFit(SceneObject* root, int32_t steps);

// One subdivision of one object. 1 unchanged when it has no points or no
// polygons; 0 with the object unchanged when a polygon side is missing from the
// edges (so also without any edge), a new count would pass the bound or memory
// runs out. The first UV and UVW tags are interpolated when they hold one
// element per point and are dropped otherwise.
int32_t SubdivideOnce(SceneObject* object);

}  // namespace vorlan
