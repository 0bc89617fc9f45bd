#pragma once
// The checkerboard channel shader (5800): two colours in squares, two squares
// per period in u and in v. With a footprint the board is integrated exactly
// over a box about the sample; an untiled texture keeps the box from reaching
// across its border. Record: colour 1, colour 2, U- and V-Frequency (8 reals).
#include <cstdint>

namespace vorlan {

struct ShaderData;
struct Vector;

inline constexpr int32_t kCheckerboardShaderId = 5800;

Vector* CheckerboardColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                          bool tiled);

}  // namespace vorlan
