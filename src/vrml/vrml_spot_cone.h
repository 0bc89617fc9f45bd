#pragma once
// A spot light's cone in VRML terms: both VRML 1 and VRML 97 give cutOffAngle
// as the angle between the light's direction and the cone's edge (at most a
// quarter turn); a light's own angle is the whole cone.
#include <algorithm>

namespace vorlan {

inline constexpr float kVrmlQuarterTurn = 1.5707963f;

// The cutOffAngle of a light whose whole cone is the angle.
inline float VrmlCutOffAngle(float cone) { return std::clamp(cone * 0.5f, 0.0f, kVrmlQuarterTurn); }

// The whole cone of a file's cutOffAngle (values outside 0 .. a quarter turn
// limited to it).
inline float VrmlConeAngle(float cutOffAngle) { return 2.0f * std::clamp(cutOffAngle, 0.0f, kVrmlQuarterTurn); }

}  // namespace vorlan
