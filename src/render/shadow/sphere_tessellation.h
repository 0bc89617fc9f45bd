#pragma once
// A sphere as a smooth polygon mesh: for the shadow maps, which draw only
// faces, and for the material preview's displaced ball.
#include <cstdint>

namespace vorlan {

struct RenderObject;

// The record becomes a smooth mesh of n segments around and n / 2 from pole to
// pole; its arrays come from the block pool and belong to the caller. 1, or 0
// when memory is short or n is below 4 (the record is then left unchanged).
int32_t TessellateSphere(RenderObject* object, float x, float y, float z, float radius, int32_t segments);

// The points of such a mesh, its faces being those of every sphere of as many
// segments: a mesh TessellateSphere made moved to another centre and radius.
void PlaceSpherePoints(RenderObject* mesh, float x, float y, float z, float radius, int32_t segments);

}  // namespace vorlan
