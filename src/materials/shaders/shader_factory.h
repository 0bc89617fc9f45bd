#pragma once
// Fill a callback table for a built-in shader id. Each module has one
// registration operation that writes all of its words (empty ones as null) and
// registers the table under its id (kind 9 or 10): 1 registered, 0 refused.
#include <cstdint>

namespace vorlan {

struct ChannelShaderTable;
struct VolumeShaderTable;

using ChannelShaderRegistration = int32_t (*)(ChannelShaderTable* table);
using VolumeShaderRegistration = int32_t (*)(VolumeShaderTable* table);

// 0 filled and registered; -102 when the id has no module (the table is left as
// it was); -100 when the registration was refused (the id is live elsewhere).
int32_t BuiltinChannelShaderFactory(int32_t id, ChannelShaderTable* table);
int32_t BuiltinVolumeShaderFactory(int32_t id, VolumeShaderTable* table);

// The module table: modules are put there as they are written. Setting answers
// the registration it replaced; ids that are not built-in ids are not taken
// (null back). Tests plug in small modules this way.
ChannelShaderRegistration SetChannelShaderModule(int32_t id, ChannelShaderRegistration module);
VolumeShaderRegistration SetVolumeShaderModule(int32_t id, VolumeShaderRegistration module);

}  // namespace vorlan
