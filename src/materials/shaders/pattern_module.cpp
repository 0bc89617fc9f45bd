#include "materials/shaders/pattern_module.h"

#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "platform/os/type_registry.h"

namespace vorlan {

Vector BlendColor(const Vector& from, const Vector& to, float t) {
  return Vector(from.x + t * (to.x - from.x), from.y + t * (to.y - from.y), from.z + t * (to.z - from.z));
}

float OctaveBudget(float footprintSum, float scale, float cap) {
  const float n = footprintSum == 0.0f ? 100.0f : scale / footprintSum;
  return n > cap ? cap : n;
}

void LightPatternDiffusely(ShadingRecord* record, const Vector& pattern) {
  Vector diffuse, specular, light;
  GetRenderServices().ComputeIllumination(record, &diffuse, &specular, 0.0f);
  VectorAdd(light, record->ambient, diffuse);
  VectorMulComponents(record->color, pattern, light);
}

int32_t RegisterPatternModule(ChannelShaderTable* table, const ChannelShaderTable& words, int32_t id) {
  *table = words;
  return TypeRegistry::Register(id, TYPE_CHANNELSHADER, 0, table);
}

int32_t RegisterPatternModule(VolumeShaderTable* table, const VolumeShaderTable& words, int32_t id) {
  *table = words;
  return TypeRegistry::Register(id, TYPE_VOLUMESHADER, 0, table);
}

}  // namespace vorlan
