#pragma once
// The star channel shader (5816): stars of one colour on a background colour,
// one star at most per cell of a grid of stars x stars per texture unit, placed
// and switched on by lattice noise, edges smoothed over the footprint.
// Record: colour 1 (background), colour 2 (stars), points, inner radius, outer
// radius, stars, spike cosine (11 reals; the last is derived from the others).
#include <cstdint>

namespace vorlan {

struct ShaderData;
struct Vector;

inline constexpr int32_t kStarShaderId = 5816;
inline constexpr int32_t kStarValues = 11;

// The cosine of the angle between a star's edge and the axis through its spike.
float StarSpikeCosine(float points, float inner, float outer);
// Writes the spike cosine of the block's points and radii into it.
void DeriveStarSpikeCosine(ShaderData* data);

Vector* StarColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                  float time);

}  // namespace vorlan
