#pragma once
// The material of every texture layer that has none: plain white, lit by the
// lights, with the scene's ambient light added; no reflection, transparency or
// texture. Each render context embeds one; it never hangs in a material list.
#include <cstdint>

#include "scene/material.h"

namespace vorlan {

inline constexpr int32_t MATERIAL_DEFAULT = 888;
inline constexpr int32_t kDefaultMaterialFlags = VOL_COLOR | VOL_SHADOW;

class DefaultMaterial : public RenderMaterial {
 public:
  DefaultMaterial() = default;

  int32_t GetType() override;
  int32_t GetRenderFlags() override;
  void Shade(ShadingRecord* record) override;
};

}  // namespace vorlan
