#pragma once
// Axis-aligned bounding boxes as a pair of min and max vectors.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

// An empty box: min +9e18 and max -9e18, so that the first point sets both.
// Inline: the grid builds run these once a face.
inline void BoxInit(Vector& min, Vector& max) {
  min.Fill(9e18f);
  max.Fill(-9e18f);
}
inline void BoxExtend(Vector& min, Vector& max, float x, float y, float z) {
  if (x < min.x) min.x = x;
  if (y < min.y) min.y = y;
  if (z < min.z) min.z = z;
  if (x > max.x) max.x = x;
  if (y > max.y) max.y = y;
  if (z > max.z) max.z = z;
}
// halfSize = (max - min) / 2, centre = min + halfSize.
void BoxToCenterSize(const Vector& min, const Vector& max, Vector& centre, Vector& halfSize);
void BoxFromCenterSize(const Vector& centre, const Vector& halfSize, Vector& min, Vector& max);

// Clips the segment p1..p2 to the box in place, face by face (z, x, y; min before
// max): an end strictly beyond a face moves onto it when the segment crosses the
// face within its bounds. 1 when both ends then lie in the box (bounds
// inclusive), 0 when the segment misses it (the ends may have moved partly).
int32_t ClipSegmentToBox(const Vector& min, const Vector& max, Vector* p1, Vector* p2);

}  // namespace vorlan
