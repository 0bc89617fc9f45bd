#pragma once
// The colour seen along one ray of a render context: the primary ray of a
// sample, which takes its hits from the visibility buffer, and recursively the
// reflected and transmitted rays, with the media they pass and the scene fog.
#include <cstdint>

#include "platform/math/dvector.h"
#include "platform/math/vector.h"

namespace vorlan {

struct RenderContext;
struct Ray;
struct ShadingRecord;

// The highest level a reflected ray reaches, whatever the ray depth.
inline constexpr int32_t kMaxReflectionLevel = 20;
// Distance at which the sky, background and foreground are shaded.
inline constexpr float kBackdropDistance = 10000000.0f;

// Level 1 is the primary ray of the current sample. originElement is the
// element the ray leaves; planesOnly limits the query to floors; sampleFlag
// lets the ray change the sample transparency. The slots point into the
// visibility buffer (its first layer for a primary ray), both null for rays
// that do not follow it. Every component of the answer lies in 0..1, except
// the fog colour of a hit beyond the fog distance.
Vector& TraceRay(RenderContext* context, Vector& out, Ray* ray, int32_t level, int32_t originElement,
                 int32_t planesOnly, int32_t sampleFlag, float* depthSlot, int32_t* elementSlot);
// Folds the media on the context's stack and the scene fog into the surface
// colour of the record, and dims the transparency and reflection colours.
Vector& ApplyMediaAndFog(RenderContext* context, Vector& out, ShadingRecord* record, Vector* transparency,
                         Vector* reflection);
// The background object's colour at the current sample.
Vector& ShadeBackgroundObject(RenderContext* context, Vector& out);
// v / divisor in double precision; (0, 0, 0) for divisor 0.
DVector& DVectorDivide(DVector& out, const DVector& v, double divisor);

}  // namespace vorlan
