#pragma once
// Window deltas of a drag as world displacements in a pane, and scale steps as
// factors.
#include "platform/math/vector.h"

namespace vorlan {

class GridSettings;
class ViewProjection;

// Parallel panes: the world displacement of the window delta (z a depth in
// camera units). The central pane: at the reference depth, or along the view
// direction when z is set.
Vector& ScreenDeltaToWorld(Vector& out, const Vector& delta, const GridSettings* grid, const ViewProjection* pane);
// Half the displacement at the depth of the world origin, but at least five grid
// spacings away.
Vector& ScreenDeltaToWorldAtDepth(Vector& out, const Vector& delta, const GridSettings* grid,
                                  const ViewProjection* pane);
// Per component: growth by 1 / (1 - c) to the right, linear shrinking to the
// left, limited to 0.001 .. 200.
Vector& ScaleDeltaToFactors(Vector& out, const Vector& delta);

}  // namespace vorlan
