#pragma once
// Points from a text file: a first line with the count, then one line of world
// coordinates "x y z" per point, appended to the active object's points.
#include <cstdint>

namespace vorlan {

class Document;

// 1 when points were added. The count is bounded by what the file can hold, and
// the object keeps only the points actually read: 0 and the object unchanged
// when there is no active object with points, no file or no point line.
int32_t ImportAsciiPoints(Document* document, const char* path);

}  // namespace vorlan
