#pragma once
// The brick wall channel shader (5804): bricks one unit wide and half a unit
// high, every second row shifted by half a brick, joints of a second colour and
// a linear bevel, the joint profile box-filtered with the lookup's footprint.
// Record: brick colour, joint colour, bevel, joint (8 reals).
#include <cstdint>

namespace vorlan {

struct ShaderData;
struct Vector;

inline constexpr int32_t kBrickShaderId = 5804;
inline constexpr int32_t kBrickValues = 8;

// The mean over [x - w, x + w] (w = filter within 0.0001 .. 0.5) of the profile
// that is 0 inside the joint (|y| < c), rises linearly over the bevel d and is 1
// on the brick, mirrored about 0; integrated exactly.
float JointProfile(float x, float filter, float c, float d);

Vector* BrickColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                   float time);

}  // namespace vorlan
