/*
 * Turns a built-in shader id into a call of that module's registration function, which fills the
 * caller's callback table. Two lists of id and function pairs are spread at compile time into
 * arrays indexed by id minus a base. Factories and setters both find their slot through SlotOf;
 * the former call what it holds, the latter swap it. The arrays are mutable globals without a
 * lock, so a module should be replaced only while no other thread is using the factories.
 */
#include "materials/shaders/shader_factory.h"

#include <array>
#include <iterator>

#include "materials/shaders/channel_shader_modules.h"
#include "materials/shaders/colour_shader.h"
#include "materials/shaders/earth_shader.h"
#include "materials/shaders/fog_shader.h"
#include "materials/shaders/marble_shader.h"
#include "materials/shaders/metal_shader.h"
#include "materials/shaders/shader_interface.h"
#include "materials/shaders/terrain_shader.h"
#include "materials/shaders/venus_shader.h"
#include "materials/shaders/wood_shader.h"
#include "platform/os/type_registry.h"

namespace vorlan {
namespace {

constexpr int32_t kChannelBase = 5800;
constexpr int32_t kVolumeBase = 8800;
// Covers the whole id range with its gaps: 5821 - 5800 + 1. An entry with a higher id needs a
// larger count; until then its index lies outside the array and the constant initialisation does
// not compile.
constexpr int32_t kChannelSlots = 22;  // 5800..5821
constexpr int32_t kVolumeSlots = 11;   // 8800..8810

// A template because the two kinds register through functions with different table types.
template <typename Registration>
struct ModuleEntry {
  int32_t id;
  Registration registration;
};

// The written modules, one line each.
constexpr ModuleEntry<ChannelShaderRegistration> kChannelModuleList[] = {
    {5801, RegisterMarble2DShader},
    {5802, RegisterCloudShader},
    {5803, RegisterFireShader},
    {5804, RegisterBrickShader},
    {5817, RegisterFlameShader},
    {5820, RegisterSunburstShader},
    {5821, RegisterCycloneShader},
    {5813, RegisterGalaxyShader},
    {5816, RegisterStarShader},
    {5818, RegisterWaterShader},
    {5800, RegisterCheckerboardShader},
    {5814, RegisterGradientShader},
    {5807, RegisterNoiseShader},
    {5806, RegisterTurbulenceShader},
    {5808, RegisterSparkleShader},
    {5810, RegisterRingsShader},
    {5811, RegisterGrainShader},
    {5812, RegisterBlueBandsShader},
    {5819, RegisterTealBandsShader},
};

// The order of entries is free, since the slot comes from the id. If an id were listed twice, the
// later entry would win.
constexpr ModuleEntry<VolumeShaderRegistration> kVolumeModuleList[] = {
    {kColourShaderId, RegisterColourShader},
    {kFogShaderId, RegisterFogShader},
    {kEarthShaderId, RegisterEarthShader},
    {kTerrainShaderId, RegisterTerrainShader},
    {kWoodShaderId, RegisterWoodShader},
    {kMarble3DShaderId, RegisterMarble3DShader},
    {kVenusShaderId, RegisterVenusShader},
    {kMetalShaderId, RegisterMetalShader},
    {kRustShaderId, RegisterRustShader},
};

// The slot array of a module list.
template <int32_t Slots, typename Registration, size_t Count>
constexpr std::array<Registration, Slots> ModuleSlots(const ModuleEntry<Registration> (&list)[Count],
                                                      int32_t base) {
  // Starts with all slots null, so ids missing from the list need no entry of their own.
  std::array<Registration, Slots> slots = {};
  // Id 5804 with base 5800 lands in slot 4.
  for (const auto& entry : list) slots[size_t(entry.id - base)] = entry.registration;
  return slots;
}

// Ids without a written module stay null and answer -102.
constinit std::array<ChannelShaderRegistration, kChannelSlots> g_channelModules =
    ModuleSlots<kChannelSlots>(kChannelModuleList, kChannelBase);
// Being constant-initialised, both arrays are filled before any dynamic initialiser runs, so even
// a lookup made during program start finds its module.
constinit std::array<VolumeShaderRegistration, kVolumeSlots> g_volumeModules =
    ModuleSlots<kVolumeSlots>(kVolumeModuleList, kVolumeBase);

// The slot of a built-in id in a module table, or null.
template <typename Modules>
auto SlotOf(Modules& modules, int32_t base, int32_t id, int32_t kind) -> decltype(&modules[0]) {
  const int32_t slot = id - base;
  // The range test guards the index; the lookup then refuses gaps inside the range. 5805 would be
  // slot 5 but is no built-in id, so it gets null.
  if (slot < 0 || slot >= int32_t(std::size(modules)) || !FindBuiltinShader(id, kind)) return nullptr;
  return &modules[slot];
}

template <typename Modules, typename Table>
int32_t RunFactory(Modules& modules, int32_t base, int32_t id, int32_t kind, Table* table) {
  auto* slot = SlotOf(modules, base, id, kind);
  // An id that is not built in and a built-in id with an empty slot give the same answer, and
  // neither touches the table.
  if (!slot || !*slot) return -102;
  // The registration has run by now, so after -100, unlike after -102, the table may have been
  // written.
  return (*slot)(table) ? 0 : -100;
}

template <typename Modules, typename Registration>
Registration SetModule(Modules& modules, int32_t base, int32_t id, int32_t kind,
                       Registration module) {
  // A null module is accepted and empties the slot; the factory then answers -102 for that id.
  Registration* slot = SlotOf(modules, base, id, kind);
  // Null also comes back when the slot was empty before, so the result alone does not tell whether
  // the id was taken.
  if (!slot) return nullptr;
  Registration old = *slot;
  *slot = module;
  return old;
}

}  // namespace

// Array, base and kind belong together: the kind selects the id table that SlotOf checks against,
// so a mismatched one would refuse valid ids.
int32_t BuiltinChannelShaderFactory(int32_t id, ChannelShaderTable* table) {
  return RunFactory(g_channelModules, kChannelBase, id, TYPE_CHANNELSHADER, table);
}

int32_t BuiltinVolumeShaderFactory(int32_t id, VolumeShaderTable* table) {
  return RunFactory(g_volumeModules, kVolumeBase, id, TYPE_VOLUMESHADER, table);
}

// Passing the returned registration back in restores the earlier module.
ChannelShaderRegistration SetChannelShaderModule(int32_t id, ChannelShaderRegistration module) {
  return SetModule(g_channelModules, kChannelBase, id, TYPE_CHANNELSHADER, module);
}

VolumeShaderRegistration SetVolumeShaderModule(int32_t id, VolumeShaderRegistration module) {
  return SetModule(g_volumeModules, kVolumeBase, id, TYPE_VOLUMESHADER, module);
}

}  // namespace vorlan
