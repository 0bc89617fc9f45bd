#pragma once
// The built-in object types' ids, named once for every library: the scene
// registers and tests them, the object libraries build them, the filters and
// the script interface name them.
#include <cstdint>

namespace vorlan {

inline constexpr int32_t OBJECT_POLYGON = 5100;
inline constexpr int32_t OBJECT_SPLINE = 5101;
inline constexpr int32_t OBJECT_LIGHT = 5102;
inline constexpr int32_t OBJECT_CAMERA = 5103;
inline constexpr int32_t OBJECT_FLOOR = 5104;
inline constexpr int32_t OBJECT_SKY = 5105;
inline constexpr int32_t OBJECT_SPHERE = 5106;
inline constexpr int32_t OBJECT_ENVIROMENT = 5107;
inline constexpr int32_t OBJECT_LOFT_NURBS = 5108;
inline constexpr int32_t OBJECT_FFD = 5109;
inline constexpr int32_t OBJECT_EMITTER = 5110;
inline constexpr int32_t OBJECT_DEFLECTOR = 5111;
inline constexpr int32_t OBJECT_GRAVITY = 5112;
inline constexpr int32_t OBJECT_ROTATION = 5113;
inline constexpr int32_t OBJECT_WIND = 5114;
inline constexpr int32_t OBJECT_FRICTION = 5115;
inline constexpr int32_t OBJECT_TURBULENCE = 5116;
inline constexpr int32_t OBJECT_EXTRUDE_NURBS = 5117;
inline constexpr int32_t OBJECT_LATHE_NURBS = 5118;
inline constexpr int32_t OBJECT_SWEEP_NURBS = 5119;
inline constexpr int32_t OBJECT_ATTRACTOR = 5121;
inline constexpr int32_t OBJECT_BEZIER_NURBS = 5122;
inline constexpr int32_t OBJECT_FOREGROUND = 5123;
inline constexpr int32_t OBJECT_BACKGROUND = 5124;
inline constexpr int32_t OBJECT_BONE = 5125;
inline constexpr int32_t OBJECT_DESTRUCTOR = 5126;
inline constexpr int32_t OBJECT_SECOND_FFD = 5127;

}  // namespace vorlan
