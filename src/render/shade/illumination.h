#pragma once
// How much light arrives at a surface point: one light's contribution, and the
// sums over the illuminating lights that the materials and shaders ask for
// through the render service table.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

struct RenderContext;
struct RenderLight;
struct ShadingRecord;

// The light of one light at the point: 1 with colour set, 0 when it gives none.
// direction is the unit direction from the point towards the light. The cosine
// (L . normal) is computed and the side test made only when both cosine and
// cosIncidence are given.
int32_t LightContribution(Vector* colour, float* cosine, Vector* direction, const Vector* point,
                          const Vector* normal, const RenderLight* light, const float* cosIncidence,
                          int32_t shadows, int32_t originElement, RenderContext* context);

// What the light's texture layers let through at the point: (1, 1, 1)
// without layers. Overwrites the context's light object record.
Vector LightTextureFilter(RenderContext* context, const RenderLight* light, const Vector& point);

// Diffuse and specular light at the record's point for its bump_n.
void ComputeIllumination(ShadingRecord* record, Vector* diffuse, Vector* specular, float exponent);
// The same for the caller's point and normals; the record supplies the context only.
void ComputeIlluminationAt(ShadingRecord* record, Vector* diffuse, Vector* specular, float exponent,
                           const Vector* point, const Vector* geometricNormal, const Vector* shadingNormal,
                           const Vector* rayDirection, int32_t shadows);
// The sum of the illuminating lights' colours at the point, whatever the orientation.
void ComputeLightAt(ShadingRecord* record, Vector* colour, const Vector* point, int32_t shadows);

// Puts the three illumination entries into the materials' render service table.
void InstallIlluminationServices();

}  // namespace vorlan
