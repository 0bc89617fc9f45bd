/*
 * Answers material queries from public fields, so a test sets the fields, runs the code that uses
 * the material and checks what came of them. Displace and EvaluateChannels add to what the caller
 * passes in, while the other answers overwrite it.
 */
#pragma once
// A material whose every answer is set by the test, counting its shading calls.
#include <atomic>
#include <cstdint>

#include "materials/glow_params.h"
#include "materials/shading/shading_record.h"
#include "scene/material.h"

namespace vorlan::testing {

inline constexpr int32_t kScriptedMaterialTag = 9062;

class ScriptedMaterial : public Material {
 public:
  // The flag word, answered and taken as cached.
  explicit ScriptedMaterial(int32_t flagWord = 0) { SetFlagWord(flagWord); }
  // Sets both copies: GetRenderFlags answers from flags, while code such as MixedMaterial::WhoHas
  // reads renderFlags directly. Writing flags alone would leave the two apart.
  void SetFlagWord(int32_t word) {
    flags = word;
    renderFlags = word;
  }

  int32_t GetType() override { return MATERIAL_STANDARD; }
  int32_t GetRenderFlags() override { return flags; }
  void Shade(ShadingRecord* r) override {
    ++shadeCalls;
    r->color = color;
    r->transparency = transparency;
    r->reflection = reflection;
    // A direction changes only if the caller supplied the ray and the test switched the change on;
    // otherwise it keeps its incoming value.
    if (r->reflectedRay && setsReflected) r->reflectedRay->direction = reflected;
    if (r->transmittedRay && setsTransmitted) r->transmittedRay->direction = transmitted;
  }
  void Displace(ShadingRecord* r) override { r->point.Add(displacement); }
  void Bump(ShadingRecord* r) override { r->bump_n = bumpNormal; }
  void GetTransparency(ShadingRecord* r) override { r->transparency = transparency; }
  void GetGenlock(ShadingRecord* r) override {
    r->gen_col = genColor;
    r->gen_range = genRange;
  }
  void GetGlow(GlowParams* out) override { *out = glow; }
  // One bit per channel: a value of 5 answers 1 for channels 0 and 2 and 0 for channel 1.
  int32_t HasChannel(int32_t index) override { return (channels >> index) & 1; }
  Vector* GetChannelColor(Vector* out, int32_t) override {
    *out = channelColor;
    return out;
  }
  void GetFog(Vector* c, float* d) override {
    *c = fogColor;
    *d = fogDistance;
  }
  void EvaluateChannels(Vector*, Vector*, Vector*, float, int32_t, int32_t, int32_t, Vector* c, Vector* l, Vector* t,
                        Vector* r) override {
    // The four pointers are used unchecked, so callers must pass them all.
    c->Add(sums[0]);
    l->Add(sums[1]);
    t->Add(sums[2]);
    r->Add(sums[3]);
  }

  int32_t flags = 0;
  // Workers shade side by side.
  std::atomic<int32_t> shadeCalls{0};
  Vector color, transparency, reflection;
  bool setsReflected = false, setsTransmitted = false;
  DVector reflected, transmitted;
  Vector displacement, bumpNormal;
  Vector genColor, genRange;
  GlowParams glow;
  int32_t channels = 0;
  Vector channelColor;
  Vector fogColor;
  float fogDistance = 0.0f;
  Vector sums[4];
};

}  // namespace vorlan::testing
