#include "materials/shaders/shader_factory.h"

#include "materials/shaders/marble_shader.h"
#include "materials/shaders/metal_shader.h"
#include "materials/shaders/shader_interface.h"
#include "materials/shaders/venus_shader.h"
#include "materials/shaders/wood_shader.h"
#include "platform/os/type_registry.h"

namespace vorlan {
namespace {

constexpr int32_t kChannelBase = 5800;
constexpr int32_t kVolumeBase = 8800;
constexpr int32_t kChannelSlots = 22;  // 5800..5821
constexpr int32_t kVolumeSlots = 11;   // 8800..8810

// Ids without a written module stay null and answer -102.
ChannelShaderRegistration g_channelModules[kChannelSlots] = {nullptr, RegisterMarble2DShader};
VolumeShaderRegistration g_volumeModules[kVolumeSlots] = {
    nullptr, RegisterWoodShader, nullptr, nullptr, RegisterMarble3DShader, nullptr,
    RegisterVenusShader, nullptr, nullptr, RegisterMetalShader, RegisterRustShader,
};

// The slot of a built-in id in a module table, or null.
template <typename Registration, int32_t Slots>
Registration* SlotOf(Registration (&modules)[Slots], int32_t base, int32_t id, int32_t kind) {
  const int32_t slot = id - base;
  if (slot < 0 || slot >= Slots || !FindBuiltinShader(id, kind)) return nullptr;
  return &modules[slot];
}

template <typename Registration, typename Table, int32_t Slots>
int32_t RunFactory(Registration (&modules)[Slots], int32_t base, int32_t id, int32_t kind,
                   Table* table) {
  Registration* slot = SlotOf(modules, base, id, kind);
  if (!slot || !*slot) return -102;
  return (*slot)(table) ? 0 : -100;
}

template <typename Registration, int32_t Slots>
Registration SetModule(Registration (&modules)[Slots], int32_t base, int32_t id, int32_t kind,
                       Registration module) {
  Registration* slot = SlotOf(modules, base, id, kind);
  if (!slot) return nullptr;
  Registration old = *slot;
  *slot = module;
  return old;
}

}  // namespace

int32_t BuiltinChannelShaderFactory(int32_t id, ChannelShaderTable* table) {
  return RunFactory(g_channelModules, kChannelBase, id, TYPE_CHANNELSHADER, table);
}

int32_t BuiltinVolumeShaderFactory(int32_t id, VolumeShaderTable* table) {
  return RunFactory(g_volumeModules, kVolumeBase, id, TYPE_VOLUMESHADER, table);
}

ChannelShaderRegistration SetChannelShaderModule(int32_t id, ChannelShaderRegistration module) {
  return SetModule(g_channelModules, kChannelBase, id, TYPE_CHANNELSHADER, module);
}

VolumeShaderRegistration SetVolumeShaderModule(int32_t id, VolumeShaderRegistration module) {
  return SetModule(g_volumeModules, kVolumeBase, id, TYPE_VOLUMESHADER, module);
}

}  // namespace vorlan
