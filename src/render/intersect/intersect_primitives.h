#pragma once
// The primitive tests of the ray queries, on the query state of the calling
// worker's context. Each answers 1 when it accepted a hit: the hit record is
// filled and, outside shadow mode, the nearest distance becomes the hit's; in
// shadow mode the ray's colour weights are filtered by the blocker.
#include <cstdint>

namespace vorlan {

struct HitRecord;
struct Ray;
struct RenderContext;
struct RenderObject;

// Hits count only beyond this distance, so a ray never meets the surface it
// leaves through rounding.
inline constexpr double kMinHitDistance = 0.0001;

int32_t IntersectPlane(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object);
int32_t IntersectSphere(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object);
// Over the prepared plane records (normal, d, doubled areas).
int32_t IntersectTriangle(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object, int32_t face);
int32_t IntersectQuadrangle(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object, int32_t face);
// True when the query skips all of the object's faces (see-through objects it
// skips, objects without shadows in a shadow query).
bool QueryExcludes(const RenderContext* context, const RenderObject* object);
// The two above without that check, for a caller that made it once per object.
int32_t IntersectTriangleOf(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object, int32_t face);
int32_t IntersectQuadrangleOf(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object,
                              int32_t face);
// The plane from the points; for the queries that go without preparation.
int32_t IntersectTriangleDirect(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object,
                                int32_t face);
int32_t IntersectQuadrangleDirect(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object,
                                  int32_t face);

}  // namespace vorlan
