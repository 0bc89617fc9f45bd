#pragma once
// Lathe Object: each spline tree of the active object turned about the spline's
// own y axis, optionally moved along it and scaled on the way, the turned copies
// joined into a surface of revolution with optional caps and roundings.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;

// 1 when an object was inserted; 0 (document unchanged) when cancelled, when
// there is no spline with points, or on any failure.
int32_t CmdLatheObject(Document* document, DialogWindow* parent);

}  // namespace vorlan
