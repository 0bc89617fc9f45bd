#pragma once
// The five regular solids as fixed point, polygon and edge lists in units of
// the edge length. Every polygon runs so that (b - a) x (c - a) of its first
// three corners points away from the centre.
#include <cstdint>

namespace vorlan {

enum SolidKind : int32_t {
  SOLID_TETRAHEDRON,
  SOLID_HEXAHEDRON,
  SOLID_OCTAHEDRON,
  SOLID_DODECAHEDRON,
  SOLID_ICOSAHEDRON,
  SOLID_KIND_COUNT,
};

struct SolidShape {
  int32_t commandId;
  int32_t dialogTemplate;
  int32_t nameString;
  float defaultEdge;
  // Inner and outer radius per unit of edge length.
  double innerRatio;
  double outerRatio;
  int32_t pointCount;
  const double (*points)[3];
  int32_t triangleCount;
  const int32_t (*triangles)[3];
  int32_t quadrangleCount;
  const int32_t (*quadrangles)[4];
  int32_t edgeCount;
  const int32_t (*edges)[2];
  // The corners are built off centre and moved so that their mean is the origin.
  bool centreOnMean;
};

const SolidShape& GetSolidShape(SolidKind kind);

}  // namespace vorlan
