/*
 * Holds the fixed lists of built-in channel and volume shaders and finds an entry by id and kind.
 * Other code relies on the lookup to tell real ids from the gaps in the numbering.
 */
#include "materials/shaders/shader_interface.h"
#include "platform/os/type_registry.h"

namespace vorlan {

// Ids 5805, 5809, 5815, 8802 and 8807 were never assigned.
const BuiltinShaderInfo kChannelShaders[kChannelShaderCount] = {
    {5800, "Checkerboard 2D-Shader", 433}, {5801, "Marble 2D-Shader", 438},
    {5802, "Cloud 2D-Shader", 436},        {5803, "Fire 2D-Shader", 440},
    {5804, "Brick 2D-Shader", 442},        {5806, "Turbulence 2D-Shader", 434},
    {5807, "Noise 2D-Shader", 435},        {5808, "", 0},
    {5810, "", 0},                         {5811, "", 0},
    {5812, "", 0},                         {5813, "Galaxy 2D-Shader", 444},
    {5814, "Gradient 2D-Shader", 437},     {5816, "Star 2D-Shader", 445},
    {5817, "Flame 2D-Shader", 441},        {5818, "Water 2D-Shader", 439},
    {5819, "", 0},                         {5820, "Sunburst 2D-Shader", 443},
    {5821, "Cyclone 2D-Shader", 446},
};

// The array size comes from the header, so a new entry needs a higher count there. A count that is
// too high would leave a zeroed entry with id 0 and a null name.
const BuiltinShaderInfo kVolumeShaders[kVolumeShaderCount] = {
    {8800, "Colour 3D-Shader", 428}, {8801, "Wood 3D-Shader", 432},
    {8803, "Fog 3D-Shader", 429},    {8804, "Marble 3D-Shader", 430},
    {8805, "Earth 3D-Shader", 427},  {8806, "Venus 3D-Shader", 431},
    {8808, "Terrain 3D-Shader", 447}, {8809, "Metal", 450},
    {8810, "Rust", 451},
};

const BuiltinShaderInfo* FindBuiltinShader(int32_t id, int32_t kind) {
  // Any kind other than TYPE_CHANNELSHADER searches the volume list.
  const BuiltinShaderInfo* table = kind == TYPE_CHANNELSHADER ? kChannelShaders : kVolumeShaders;
  const int32_t count = kind == TYPE_CHANNELSHADER ? kChannelShaderCount : kVolumeShaderCount;
  // Searched one by one because the gaps keep an id from serving as an index.
  for (int32_t i = 0; i < count; ++i) {
    if (table[i].id == id) return &table[i];
  }
  return nullptr;
}

}  // namespace vorlan
