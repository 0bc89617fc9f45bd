#include "materials/shaders/pattern_module.h"

#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "platform/os/type_registry.h"

namespace vorlan {

void LightPatternDiffusely(ShadingRecord* record, const Vector& pattern) {
  Vector diffuse, specular, light;
  GetRenderServices().ComputeIllumination(record, &diffuse, &specular, 0.0f);
  VectorAdd(light, record->ambient, diffuse);
  VectorMulComponents(record->color, pattern, light);
}

int32_t RegisterPatternModule(VolumeShaderTable* table, const VolumeShaderTable& words,
                              int32_t id) {
  *table = words;
  return TypeRegistry::Register(id, TYPE_VOLUMESHADER, 0, table);
}

}  // namespace vorlan
