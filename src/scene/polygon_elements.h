#pragma once
// The elements of a polygon object's edge, triangle and quadrangle tags: point
// indices as longs. Their order fixes a face's normal.
#include <cstdint>

namespace vorlan {

struct Edge {
  int32_t a = 0;
  int32_t b = 0;
};

struct Triangle {
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
};

struct Quadrangle {
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
  int32_t d = 0;
};

static_assert(sizeof(Edge) == 8 && sizeof(Triangle) == 12 && sizeof(Quadrangle) == 16,
              "polygon elements are packed longs");

}  // namespace vorlan
