#pragma once
// Dragging one tangent end of a spline point or a path key: the other tangent
// turns with it and grows or shrinks in the same proportion, unless the two are
// moved independently.
#include <cstdint>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace vorlan {

// The vectors are taken by value, so the outputs may be the inputs.
// which: 1 the left tangent is dragged, 2 the right one; other values change
// nothing. With independent the dragged tangent becomes m applied to its start
// value and the other stays; otherwise FollowTangent moves both.
void MoveSplineTangent(Vector left, Vector right, Vector* outLeft, Vector* outRight, const Matrix& m,
                       int32_t independent, int32_t which);

// outDragged := m applied to dragged (as a point). outOther keeps its angle to
// the dragged tangent and is scaled by the length ratio; parallel or zero
// directions only scale it (or mirror the new tangent when dragged was zero).
void FollowTangent(Vector dragged, Vector other, Vector* outDragged, Vector* outOther,
                   const Matrix& m);

}  // namespace vorlan
