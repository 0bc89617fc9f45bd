#pragma once
// Three single-precision floats: positions, directions, scales, colours (0 to 1
// per component) and heading-pitch-bank triples (radians). The coordinate system
// is left-handed with y up.
#include <cmath>
#include <cstdint>

namespace vorlan {

struct Matrix;

struct Vector {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  Vector() = default;
  Vector(float x, float y, float z) : x(x), y(y), z(z) {}

  // x = y = z = v.
  void Fill(float v) { x = y = z = v; }
  void Scale(float s) {
    x *= s;
    y *= s;
    z *= s;
  }
  void Add(const Vector& v) {
    x += v.x;
    y += v.y;
    z += v.z;
  }
  // Transforms this vector in place as a point.
  void MulMatrix(const Matrix& m);
  // Turns this vector in place by the matrix's axes, its offset ignored; the sums
  // are formed in double, so scripts get the same rounding as the matrix products.
  Vector& RotateByMatrix(const Matrix& m);

  static float Length(const Vector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
  // 1 when any component differs from the value.
  static int32_t AnyDiffers(const Vector& v, const float& value);
  // The unit vector; (0, 0, 0) for a zero (or not finite) length.
  static Vector& Normalized(Vector& out, const Vector& v);
  static Vector& Negated(Vector& out, const Vector& v) {
    out = Vector(-v.x, -v.y, -v.z);
    return out;
  }
  // v / s; (0, 0, 0) when s is 0.
  static Vector& Divided(Vector& out, const Vector& v, float s);
  // m applied to v as a point (with the offset).
  static Vector& MulMatrixTo(Vector& out, const Vector& v, const Matrix& m);
  // m applied to v as a direction (without the offset).
  static Vector& MulMatrixDirection(Vector& out, const Vector& v, const Matrix& m);
};

static_assert(sizeof(Vector) == 12, "Vector is three packed floats");

// The small operations are inline: the mesh preparation calls them per face
// corner. Plain float arithmetic either way (no contraction without FMA).
inline Vector& VectorAdd(Vector& out, const Vector& a, const Vector& b) {
  out = Vector(a.x + b.x, a.y + b.y, a.z + b.z);
  return out;
}
inline Vector& VectorSub(Vector& out, const Vector& a, const Vector& b) {
  out = Vector(a.x - b.x, a.y - b.y, a.z - b.z);
  return out;
}
inline Vector& VectorMulReal(Vector& out, const Vector& v, float s) {
  out = Vector(v.x * s, v.y * s, v.z * s);
  return out;
}
inline Vector& RealMulVector(Vector& out, float s, const Vector& v) { return VectorMulReal(out, v, s); }
inline float VectorDot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Component by component: a colour times a colour.
inline Vector& VectorMulComponents(Vector& out, const Vector& a, const Vector& b) {
  out = Vector(a.x * b.x, a.y * b.y, a.z * b.z);
  return out;
}
// 1 when x, y or z differ (exact comparison).
inline int32_t VectorNotEqual(const Vector* a, const Vector* b) {
  return a->x != b->x || a->y != b->y || a->z != b->z ? 1 : 0;
}
inline Vector& VectorCross(Vector& out, const Vector& a, const Vector& b) {
  // Through a temporary: out may be a or b.
  const Vector c(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  out = c;
  return out;
}

// The vector from the nearest point of the line (point + t * direction) to p.
Vector& LinePointOffset(Vector& out, const Vector& linePoint, const Vector& lineDirection,
                        const Vector& p);

// Two axes perpendicular to the direction (x, y, z); a degenerate direction gives
// zero vectors.
void MakePerpendicularAxes(float x, float y, float z, Vector& a, Vector& b);

// Limits each component to -1e7 ... 1e7 in place.
void ClampVector(Vector& v);

// v = v - 2 (v . n) n in place; n is expected to be a unit vector.
void ReflectVector(Vector& v, float nx, float ny, float nz);

}  // namespace vorlan
