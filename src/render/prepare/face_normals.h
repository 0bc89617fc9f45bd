#pragma once
// Face normals and plane records of render meshes, and the packed form of unit
// normals. Plane records are reals: a triangle's normal (3), its plane
// distance d = normal . P0 and its doubled area; a quadrangle's normal, d and
// the doubled areas of (0, 1, 2) and (0, 3, 2). Compact records are the bare
// normal. The doubled areas use the face's dominant normal axis with the signs
// the ray-face tests rely on.
#include <cmath>
#include <cstdint>

#include "platform/math/vector.h"
#include "scene/polygon_elements.h"

namespace vorlan {

inline constexpr int32_t kTrianglePlaneReals = 5;
inline constexpr int32_t kQuadranglePlaneReals = 6;
inline constexpr int32_t kCompactRecordReals = 3;

// A unit normal as three int16 components, each times 32000 truncated toward
// zero; a normal with a component that is not finite packs as (0, 0, 0).
// Inline, as NormalizeOrZero: the smooth normals pack one per point or corner.
inline void PackNormal(const Vector& normal, int16_t* packed) {
  if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z)) {
    packed[0] = packed[1] = packed[2] = 0;
    return;
  }
  packed[0] = static_cast<int16_t>(static_cast<int32_t>(normal.x * 32000.0f));
  packed[1] = static_cast<int16_t>(static_cast<int32_t>(normal.y * 32000.0f));
  packed[2] = static_cast<int16_t>(static_cast<int32_t>(normal.z * 32000.0f));
}

// Divides by the length, or makes the vector (0, 0, 0) for a length of 0.
inline void NormalizeOrZero(Vector* v, float length) {
  if (length == 0.0f) {
    v->Fill(0.0f);
    return;
  }
  v->x /= length;
  v->y /= length;
  v->z /= length;
}

// One unit Vector per point: the normalised sum of the unit normals of its
// faces (zero for a point without a usable face). A block-pool block the
// caller frees with MemFreeBlock; null without memory.
Vector* AveragePointNormals(const Vector* points, int32_t pointCount, const Triangle* triangles,
                            int32_t triangleCount, const Quadrangle* quadrangles, int32_t quadrangleCount);

// Writes each face's unit normal at the start of its record; zero for a
// degenerate face. compact: records are bare Vectors.
void ComputeFaceNormals(const Vector* points, const Triangle* triangles, int32_t triangleCount,
                        const Quadrangle* quadrangles, int32_t quadrangleCount, float* triangleRecords,
                        float* quadrangleRecords, int32_t compact);

// The dominant axis of n as the doubled areas take it: z where |z| is larger
// than both others, else x where |x| is at least |z| and larger than |y|,
// else y (also for a normal that is not a number).
enum class AreaAxis : int32_t { kX = 0, kY = 1, kZ = 2 };
inline AreaAxis DominantAxis(const Vector& n) {
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  if (az > ax && az > ay) return AreaAxis::kZ;
  return ax >= az && ax > ay ? AreaAxis::kX : AreaAxis::kY;
}

// The doubled signed area of (U, V) projected along the axis. All three are
// formed and one is picked, so that the axis, which changes from face to face
// around a mesh, costs no mispredicted branch.
inline float DoubledAreaAlong(AreaAxis axis, const Vector& u, const Vector& v) {
  const float areas[3] = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.y * v.x - u.x * v.y};
  return areas[int32_t(axis)];
}

// The doubled signed area of (U, V) projected along the dominant axis of n.
inline float DoubledArea(const Vector& n, const Vector& u, const Vector& v) {
  return DoubledAreaAlong(DominantAxis(n), u, v);
}

// d and the doubled area(s), from the normal already in the record.
void CompleteTrianglePlane(const Vector& p0, const Vector& p1, const Vector& p2, float* record);
void CompleteQuadranglePlane(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3,
                             float* record);

// Whole plane records in one pass over the faces: what ComputeFaceNormals
// (not compact) and then CompleteTrianglePlane / CompleteQuadranglePlane give,
// bit for bit, with each face's edges formed once.
void ComputePlaneRecords(const Vector* points, const Triangle* triangles, int32_t triangleCount,
                         const Quadrangle* quadrangles, int32_t quadrangleCount, float* triangleRecords,
                         float* quadrangleRecords);

// The normal at the start of a plane or compact record.
inline Vector RecordNormal(const float* record) { return Vector(record[0], record[1], record[2]); }

}  // namespace vorlan
