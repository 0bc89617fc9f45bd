/*
 * Lights a pattern diffusely: the sampler checks the block's length, evaluates the pattern at the
 * hit's texture point and passes it on to be multiplied by the light.
 */
#include "materials/shaders/pattern_module.h"

#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"

namespace vorlan {

void LightPatternDiffusely(ShadingRecord* record, const Vector& pattern) {
  Vector diffuse, specular, light;
  // The specular result is dropped, so no highlight reaches the colour.
  GetRenderServices().ComputeIllumination.Call(record, &diffuse, &specular, 0.0f);
  VectorAdd(light, record->ambient, diffuse);
  VectorMulComponents(record->color, pattern, light);
}

void SamplePatternDiffusely(const ShaderData* data, int32_t count, ShadingRecord* record, PatternFunction pattern) {
  if (!BlockOf(data, count)) return;
  LightPatternDiffusely(record, pattern(data, record->texturePoint, record->footprint));
}

}  // namespace vorlan
