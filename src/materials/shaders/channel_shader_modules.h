#pragma once
// Registration operations of the built-in channel shader modules, for the
// factory's module table: each writes all six words and registers the table
// under its id (1 registered, 0 refused).
#include <cstdint>

namespace vorlan {

struct ChannelShaderTable;

int32_t RegisterBrickShader(ChannelShaderTable* table);
int32_t RegisterSunburstShader(ChannelShaderTable* table);
int32_t RegisterCloudShader(ChannelShaderTable* table);
int32_t RegisterCycloneShader(ChannelShaderTable* table);
int32_t RegisterFireShader(ChannelShaderTable* table);
int32_t RegisterFlameShader(ChannelShaderTable* table);

}  // namespace vorlan
