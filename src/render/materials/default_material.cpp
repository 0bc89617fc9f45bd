/*
 * Shading hands the record's colour to the illumination service and then adds the record's ambient
 * light; the specular part lands in a local and is dropped.
 */
#include "render/materials/default_material.h"

#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "platform/math/vector.h"

namespace vorlan {

int32_t DefaultMaterial::GetType() {
  return MATERIAL_DEFAULT;
}

int32_t DefaultMaterial::GetRenderFlags() {
  return kDefaultMaterialFlags;
}

void DefaultMaterial::Shade(ShadingRecord* record) {
  Vector specular;
  GetRenderServices().ComputeIllumination.Call(record, &record->color, &specular, 0.0f);
  record->color.Add(record->ambient);
}

}  // namespace vorlan
