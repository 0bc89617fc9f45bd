#pragma once
// The galaxy channel shader (5813): a bright noisy disc about the square's centre
// whose brightness falls off outwards, broken into spiral arms that wind more
// towards the rim. Record: colour, twist angle (radians), arms (5 reals).
#include <cstdint>

namespace vorlan {

struct ShaderData;
struct Vector;

inline constexpr int32_t kGalaxyShaderId = 5813;

Vector* GalaxyColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                    float time);

}  // namespace vorlan
