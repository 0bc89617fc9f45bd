/*
 * Computes five looks that take no settings, each as a plain function from a channel sample to a
 * colour. RegisterFixed wraps such a function into a full shader table, so the looks share their
 * empty block handling and the final check of the colour. Rings averages a fixed density profile
 * exactly through its integral, and the three banded looks recolour one common noise value.
 */
#include "materials/shaders/fixed_shaders.h"

#include <algorithm>
#include <cmath>

#include "materials/noise/gradient_noise.h"
#include "materials/noise/lattice_noise.h"
#include "materials/shaders/channel_shader_kit.h"
#include "materials/shaders/channel_shader_modules.h"
#include "materials/shaders/shader_interface.h"
#include "platform/math/vector.h"

namespace vorlan {

// RingProfileIntegral stops at the first band starting beyond x, so a row out of order would be
// left out of the sum.
const RingBand kRingProfile[kRingBands] = {
    {0.186f, 0.021f, 0.10f}, {0.207f, 0.048f, 0.25f},  {0.255f, 0.071f, 0.65f},
    {0.339f, 0.040f, 0.60f}, {0.389f, 0.0014f, 0.15f}, {0.460f, 0.022f, 0.05f},
};

namespace {

using namespace channel_shader_kit;

const Vector kTan(0.73f, 0.598f, 0.266f);

Vector Scaled(const Vector& color, float k) {
  return Vector(color.x * k, color.y * k, color.z * k);
}

Vector Sparkle(const ChannelSample& s) {
  const float x = 1000.0f * s.u, y = 1000.0f * s.v;
  // The test amounts to noise above 0.2. Reusing that same noise as brightness would leave no lit
  // point darker than 0.6.
  if (!((GradientNoise(x, y, 0.0f) + 1.0f) / 2.0f > 0.6f)) return Vector();
  // The brightness comes from the noise with the coordinates swapped.
  const float g = (GradientNoise(y, x, 0.0f) + 1.0f) / 2.0f;
  return Vector(g, g, g);
}

// The mean ring density over the footprint about the sample's radius.
Vector Rings(const ChannelSample& s) {
  float f = std::max(s.du, s.dv);
  // Keeps hi above lo, so the division below has a width even for a zero footprint; NaN ends up
  // here too.
  if (!(f >= 0.0001f)) f = 0.0001f;
  const float x = s.u - 0.5f, y = s.v - 0.5f;
  const float r = std::sqrt(x * x + y * y);
  if (!(r - f <= 0.5f)) return Vector();
  const float lo = std::max(r - f, 0.0f), hi = r + f;
  // At r = 0.255 with f = 0.01 the range 0.245 to 0.265 covers two bands equally: 0.009 / 0.02 =
  // 0.45, the mean of 0.25 and 0.65.
  return Scaled(kTan, (RingProfileIntegral(hi) - RingProfileIntegral(lo)) / (hi - lo));
}

// Turbulence across v whose lines are displaced by at most 0.003 in v.
float Band(const ChannelSample& s) {
  const float octaves = FootprintOctaves(0.015f, s.du + s.dv, 6.0f);
  // q varies in all three coordinates but enters the second noise just as a small shift of v, so
  // the bands run along u and waver slightly.
  const float q = FractalLatticeNoise(20.0f * s.u, 20.0f * s.v, 20.0f * s.w, octaves, 0);
  return FractalLatticeNoise(20.0f * (s.v + 0.003f * std::sin(q * 6.28318530718f)), 0.0f, 0.0f,
                             octaves, 1);
}

Vector Grain(const ChannelSample& s) {
  return Scaled(kTan, 0.6f + 0.4f * Band(s));
}

Vector BlueBands(const ChannelSample& s) {
  // Band values 0 and 1 give 0.7 and 1.0 of the full blue.
  const float l = 0.7f + 0.3f * Band(s);
  return Vector(0.0f, 0.2f * l, 0.4f * l);
}

Vector TealBands(const ChannelSample& s) {
  // The contrast is faint on purpose of the numbers: the component stays between 0.2375 and 0.25
  // for band values 0 to 1.
  const float m = 0.25f * (0.95f + 0.05f * Band(s));
  return Vector(0.0f, m, m);
}

// The six words of a shader without parameters: nothing to keep, edit or fill.
template <Vector (*Paint)(const ChannelSample&)>
int32_t RegisterFixed(ChannelShaderTable* table, int32_t id) {
  ChannelShaderTable words;
  words.Init = ReadyInit;
  words.Free = [](ShaderCallRecord*) {};
  words.Edit = [](ShaderData*, ShaderCallRecord*) { return int32_t(0); };
  words.Defaults = [](ShaderData*, ShaderCallRecord*) {};
  words.DataSize = [](ShaderData*, ShaderCallRecord*) { return int32_t(0); };
  // Paint is a template argument, so each look gets its own Sample function, which needs neither
  // the block nor the call record.
  words.Sample = [](ShaderData*, ChannelSample* s, ShaderCallRecord*) {
    s->color = Paint(*s);
    FiniteOrBlack(&s->color);
  };
  return RegisterChannelTable(table, id, words);
}

}  // namespace

float RingProfileIntegral(float x) {
  float sum = 0.0f;
  for (const RingBand& band : kRingProfile) {
    if (!(band.start <= x)) break;
    sum += band.density * (std::min(x, band.start + band.width) - band.start);
  }
  return sum;
}

int32_t RegisterSparkleShader(ChannelShaderTable* table) {
  return RegisterFixed<Sparkle>(table, kSparkleShaderId);
}

int32_t RegisterRingsShader(ChannelShaderTable* table) {
  return RegisterFixed<Rings>(table, kRingsShaderId);
}

int32_t RegisterGrainShader(ChannelShaderTable* table) {
  return RegisterFixed<Grain>(table, kGrainShaderId);
}

int32_t RegisterBlueBandsShader(ChannelShaderTable* table) {
  return RegisterFixed<BlueBands>(table, kBlueBandsShaderId);
}

int32_t RegisterTealBandsShader(ChannelShaderTable* table) {
  return RegisterFixed<TealBands>(table, kTealBandsShaderId);
}

}  // namespace vorlan
