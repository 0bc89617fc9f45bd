#pragma once
// A worker's state while it asks the scene for a ray's nearest hit or for a
// shadow ray's transmittance.
#include <cstdint>

namespace vorlan {

struct RenderObject;

struct RayQuery {
  // Distances are kept in double precision, as the ray arithmetic is.
  double maxDistance = 0.0;      // hits at or beyond it are ignored
  double nearestDistance = 0.0;  // of the best hit so far
  // 1: every hit before the maximum filters the ray's colour weights; 0: only
  // a nearer hit counts.
  int32_t shadowMode = 0;
  int32_t foundBeyond = 0;  // a hit outside the cell being visited
  int32_t skipSeeThrough = 0;
  RenderObject* originObject = nullptr;  // the object the ray starts on
  // One byte per render object and per grid node (the context owns them). A
  // byte equal to the stamp marks what this query has tested; each query takes
  // the next stamp, so the bytes are cleared only when the stamp wraps.
  uint8_t* mailbox = nullptr;
  uint8_t stamp = 0;
};

}  // namespace vorlan
