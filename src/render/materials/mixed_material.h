#pragma once
// The material of a texture layer whose tag is cross-fading between two
// materials: every operation answers from both components, weighted. It hangs in
// the document copy's material list right after its second component and dies
// with that list; it owns neither component.
#include <cstdint>

#include "scene/material.h"

namespace vorlan {

inline constexpr int32_t MATERIAL_MIXED = 777;
inline constexpr int32_t kMixedMaterialTag = 87776777;

class MixedMaterial : public Material {
 public:
  // v in 0..1 is the share of the second component.
  MixedMaterial(RenderMaterial* first, RenderMaterial* second, float v);

  int32_t GetType() override;
  // Both components' words, asked afresh.
  int32_t GetRenderFlags() override;
  void Displace(ShadingRecord* record) override;
  void Bump(ShadingRecord* record) override;
  void Shade(ShadingRecord* record) override;
  void GetTransparency(ShadingRecord* record) override;
  void GetGenlock(ShadingRecord* record) override;
  void GetGlow(GlowParams* out) override;
  int32_t HasChannel(int32_t index) override;
  Vector* GetChannelColor(Vector* out, int32_t index) override;
  void GetFog(Vector* color, float* distance) override;
  void EvaluateChannels(Vector* texturePoint, Vector* footprint, Vector* sampleVector, float time,
                        int32_t wrapFlags, int32_t wantTransparency, int32_t wantColors, Vector* color,
                        Vector* luminance, Vector* transparency, Vector* reflection) override;

  // The material preparation binds only marked materials; the components must be
  // bound whenever the mix is used. 1.
  int32_t MarkPartsUsed();

  RenderMaterial* first;
  RenderMaterial* second;
  float firstWeight;   // 1 - v
  float secondWeight;  // v

 private:
  enum class Side { kFirst, kSecond, kBoth };
  // Which component has the bit in its cached flag word; neither counts as both.
  Side WhoHas(int32_t bit) const;
  Vector Mix(const Vector& a, const Vector& b) const;
  float Mix(float a, float b) const { return firstWeight * a + secondWeight * b; }
  // Displace and Bump: the operation moves one vector of the record.
  void MixMovedVector(ShadingRecord* record, Vector* field, int32_t bit,
                      void (RenderMaterial::*operation)(ShadingRecord*));
};

}  // namespace vorlan
