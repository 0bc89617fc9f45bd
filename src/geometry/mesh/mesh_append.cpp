/*
 * Stores one element at the caller's cursor and steps it forward; the caller must have sized the
 * array, as no end is checked.
 */
#include "geometry/mesh/mesh_append.h"

#include <algorithm>

namespace vorlan {

void AppendEdge(Edge*& cursor, int32_t a, int32_t b) {
  cursor->a = std::min(a, b);
  cursor->b = std::max(a, b);
  ++cursor;
}

void AppendTriangle(Triangle*& cursor, int32_t a, int32_t b, int32_t c) {
  *cursor = Triangle{a, b, c};
  ++cursor;
}

void AppendQuadrangle(Quadrangle*& cursor, int32_t a, int32_t b, int32_t c, int32_t d) {
  *cursor = Quadrangle{a, b, c, d};
  ++cursor;
}

}  // namespace vorlan
