/*
 * Copies the filled words into the caller's table, then registers that table's address under the
 * id.
 */
#include "materials/shaders/volume_module.h"

#include "platform/os/type_registry.h"

namespace vorlan {

int32_t RegisterVolumeModule(VolumeShaderTable* table, const VolumeShaderTable& words, int32_t id) {
  *table = words;
  return TypeRegistry::Register(id, TYPE_VOLUMESHADER, 0, table);
}

}  // namespace vorlan
