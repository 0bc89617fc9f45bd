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
int32_t RegisterGalaxyShader(ChannelShaderTable* table);
int32_t RegisterStarShader(ChannelShaderTable* table);
int32_t RegisterWaterShader(ChannelShaderTable* table);
int32_t RegisterCheckerboardShader(ChannelShaderTable* table);
int32_t RegisterGradientShader(ChannelShaderTable* table);
int32_t RegisterNoiseShader(ChannelShaderTable* table);
int32_t RegisterTurbulenceShader(ChannelShaderTable* table);
int32_t RegisterSparkleShader(ChannelShaderTable* table);
int32_t RegisterRingsShader(ChannelShaderTable* table);
int32_t RegisterGrainShader(ChannelShaderTable* table);
int32_t RegisterBlueBandsShader(ChannelShaderTable* table);
int32_t RegisterTealBandsShader(ChannelShaderTable* table);

}  // namespace vorlan
