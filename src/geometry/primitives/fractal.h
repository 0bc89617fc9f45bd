#pragma once
// A fractal landscape: a square grid whose heights come from midpoint
// displacement driven by a deterministic chaotic sequence, so the same starting
// value always gives the same landscape.
#include <cstdint>

namespace vorlan {

class PolygonObject;

// A grid of 2^s x 2^s squares (s 1..10), length L on each side, heights scaled
// into -H/2..H/2, not inserted anywhere; null when memory runs out.
PolygonObject* MakeFractalMesh(const char* name, int32_t s, float L, float H, float startValue);

}  // namespace vorlan
