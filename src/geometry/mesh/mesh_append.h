#pragma once
// Writing a new mesh's elements one after another into the arrays of its tags.
#include <cstdint>

#include "scene/polygon_elements.h"

namespace vorlan {

// Writes (smaller, larger) of a and b and advances the cursor.
void AppendEdge(Edge*& cursor, int32_t a, int32_t b);
// Write the indices in the given order (it fixes the normal) and advance the cursor.
void AppendTriangle(Triangle*& cursor, int32_t a, int32_t b, int32_t c);
void AppendQuadrangle(Quadrangle*& cursor, int32_t a, int32_t b, int32_t c, int32_t d);

}  // namespace vorlan
