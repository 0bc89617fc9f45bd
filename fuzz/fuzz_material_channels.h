/*
 * Makes a new channel, owned by the caller, from a number, so that the same input byte gives the
 * same class each time.
 */
#pragma once
// The twelve channel classes of a standard material, by index modulo 12.
#include <cstdint>
#include <memory>

#include "materials/material_channel.h"

namespace vorlan {

inline std::unique_ptr<MaterialChannel> MakeFuzzChannel(int32_t index) {
  switch (index % 12) {
    case 0: return std::make_unique<ColorChannel>();
    case 1: return std::make_unique<LuminanceChannel>();
    case 2: return std::make_unique<TransparencyChannel>();
    case 3: return std::make_unique<ReflectionChannel>();
    case 4: return std::make_unique<EnvironmentChannel>();
    case 5: return std::make_unique<FogChannel>();
    case 6: return std::make_unique<BumpChannel>();
    case 7: return std::make_unique<GenlockChannel>();
    case 8: return std::make_unique<HighlightChannel>();
    case 9: return std::make_unique<HighlightColorChannel>();
    case 10: return std::make_unique<GlowChannel>();
    // Takes remainder 11 and the negative ones too: -1 % 12 is -1 and lands here, while -12 gives
    // 0, a ColorChannel.
    default: return std::make_unique<DisplacementChannel>();
  }
}

}  // namespace vorlan
