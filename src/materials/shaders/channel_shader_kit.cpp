/*
 * Copies a module's words into the caller's table, then registers that same table under the id.
 */
#include "materials/shaders/channel_shader_kit.h"

#include "platform/os/type_registry.h"

namespace vorlan::channel_shader_kit {

int32_t RegisterChannelTable(ChannelShaderTable* table, int32_t id, const ChannelShaderTable& words) {
  *table = words;
  return TypeRegistry::Register(id, TYPE_CHANNELSHADER, 0, table);
}

}  // namespace vorlan::channel_shader_kit
