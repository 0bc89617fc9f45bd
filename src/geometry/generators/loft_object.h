#pragma once
// Loft Object: the spline trees below the active object are layers, in tree
// order; corresponding points of all layers are joined by an interpolating
// curve, which is sampled into the rings of one surface.
#include <cstdint>

#include "geometry/contour_set.h"
#include "platform/math/matrix.h"

namespace vorlan {

class DialogWindow;
class Document;

// 1 when every group holds as many contours as the first; else the message
// "All layers must have the same number of hole polygons" and 0.
int32_t CheckLayerHoles(DialogWindow* window, const ContourGroup* layers);
// The outline normal of e's points, turned towards the box centre of f's
// spline; the matrix is the global matrix of e's spline (ownMatrix) or f's.
void ComputeLayerFrame(const ContourEntry& e, const ContourEntry& f, Vector* direction, Matrix* m,
                       int32_t ownMatrix);
// 1 when an object was inserted; 0 (document unchanged) when cancelled, on a
// refused layer set or on any failure.
int32_t CmdLoftObject(Document* document, DialogWindow* parent);

}  // namespace vorlan
