// The cube faces around a light and the lookups that find a point's face and
// ask its map. The table turns the maps' cameras; the lookups write its rows
// out, so that a face's camera and a point's face coordinates agree.
#include <cmath>

#include "render/shadow/shadow_map.h"

namespace vorlan {
namespace {

// A face's axis i is sign x light axis `axis` (0 first, 1 second, 2 third);
// the same entry gives the point's face coordinate i from its light-space one.
struct FaceAxis {
  int8_t axis;
  int8_t sign;
};

constexpr FaceAxis kCubeFaces[ShadowMap::kMapsPerLight][3] = {
    {{0, 1}, {1, 1}, {2, 1}},    // looking along the light's direction
    {{0, -1}, {1, 1}, {2, -1}},  // behind
    {{2, -1}, {1, 1}, {0, 1}},   // along the first axis
    {{2, 1}, {1, 1}, {0, -1}},   // against it
    {{0, 1}, {2, -1}, {1, 1}},   // along the second axis
    {{0, 1}, {2, 1}, {1, -1}},   // against it
};

Vector Axis(const Matrix& m, int32_t axis) { return axis == 0 ? m.v1 : axis == 1 ? m.v2 : m.v3; }

Vector Signed(const Vector& v, int32_t sign) { return sign < 0 ? Vector(-v.x, -v.y, -v.z) : v; }

// The map of the point's face and where the point lies on it. Null, with the
// factor in *answer, when the face has no map or the point is not in front of
// it (0), or when the map caught nothing (1): most faces of a point light,
// which need no projection then.
const ShadowMap* FaceMap(const Vector& p, int32_t spot, ShadowMap* const* slots, Vector* screen, float* answer) {
  Vector f;
  const ShadowMap* map = slots[CubeFaceOf(p, spot, &f)];
  *answer = 0.0f;
  if (!map || !(f.z > 0.0f)) return nullptr;
  *answer = 1.0f;
  if (!map->depthBuffer) return nullptr;
  map->camera.CameraToScreen(screen, f.x, f.y, f.z, 0);
  return map;
}

}  // namespace

Matrix CubeFaceMatrix(int32_t face, const Matrix& light) {
  const FaceAxis* axes = kCubeFaces[face >= 0 && face < ShadowMap::kMapsPerLight ? face : 0];
  return Matrix(light.offset, Signed(Axis(light, axes[0].axis), axes[0].sign),
                Signed(Axis(light, axes[1].axis), axes[1].sign), Signed(Axis(light, axes[2].axis), axes[2].sign));
}

int32_t CubeFaceOf(const Vector& p, int32_t spot, Vector* f) {
  if (spot) {
    *f = p;
    return 0;
  }
  // The table's rows written out: a lookup asks for every shaded point.
  const float ax = std::fabs(p.x), ay = std::fabs(p.y), az = std::fabs(p.z);
  if (ax < az && ay < az) {
    if (p.z > 0.0f) {
      *f = p;
      return 0;
    }
    *f = Vector(-p.x, p.y, -p.z);
    return 1;
  }
  if (ax > az && ax > ay) {
    if (p.x > 0.0f) {
      *f = Vector(-p.z, p.y, p.x);
      return 2;
    }
    *f = Vector(p.z, p.y, -p.x);
    return 3;
  }
  if (p.y > 0.0f) {
    *f = Vector(p.x, -p.z, p.y);
    return 4;
  }
  *f = Vector(p.x, p.z, -p.y);
  return 5;
}

float ShadowFactor(const Vector& point, const Matrix& inverseLightMatrix, int32_t spot, ShadowMap* const* slots) {
  const Vector p = MatrixPointOf(inverseLightMatrix, point);
  Vector s;
  float answer = 0.0f;
  const ShadowMap* map = FaceMap(p, spot, slots, &s, &answer);
  if (!map) return answer;
  if (map->bias > 0.0f) s.z *= 1.0f - map->bias;
  return map->Lookup(s.x, s.y, ShadowMap::StoredDepth(s.z));
}

float VisibleLightShadow(const Vector& lightPoint, int32_t spot, ShadowMap* const* slots) {
  Vector s;
  float answer = 0.0f;
  const ShadowMap* map = FaceMap(lightPoint, spot, slots, &s, &answer);
  if (!map) return answer;
  return map->LookupCoarse(s.x, s.y, ShadowMap::StoredDepth(s.z));
}

}  // namespace vorlan
