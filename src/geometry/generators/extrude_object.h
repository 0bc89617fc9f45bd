#pragma once
// Extrude Object: each spline tree of the active object moved along a vector,
// the start and moved contours joined by a wall, with optional caps and roundings.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;

// 1 when an object was inserted; 0 (document unchanged) when cancelled, when
// there is no spline with points, or on any failure.
int32_t CmdExtrudeObject(Document* document, DialogWindow* parent);

}  // namespace vorlan
