// The standard material's Shade per hit, for a material with Color, Highlight and
// Transparency whose colour comes from a MIP-filtered picture or from a channel
// shader, lit by a fixed light.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "materials/bitmap_resource.h"
#include "materials/shader_resource.h"
#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "materials/standard_material.h"

namespace {

using namespace vorlan;

// Each benchmark builds one texture, lends it to ShadeHits for the timed loop and deletes it
// afterwards. ShadeHits installs this light in the render services, shades one reused record with
// a slowly turning ray, then resets the services. The light does the same work at every call, so
// the two runs differ only in where the colour comes from.
void FixedLight(ShadingRecord*, Vector* diffuse, Vector* specular, float) {
  *diffuse = Vector(0.8f, 0.8f, 0.8f);
  *specular = Vector(0.3f, 0.3f, 0.3f);
}

void Stripes(ShaderData*, ChannelSample* s, ShaderCallRecord*) {
  // The sine is scaled into 0 to 1, which keeps the colour in range: at u = v = 0, k is 0.5 and
  // the colour is (0.5, 0.25, 0.5).
  const float k = 0.5f + 0.5f * std::sin(20.0f * s->u + 10.0f * s->v);
  s->color = Vector(k, k * 0.5f, 1.0f - k);
}

BitmapResource* MakePicture() {
  auto* picture = new (kTagCachedResource) BitmapResource();
  picture->bitmap.Init(256, 256, 24);
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 256; ++x) picture->bitmap.SetPixel(x, y, x, y, (x ^ y) & 255);
  }
  picture->TakePicture();
  picture->PrepareFilter(TEXTURE_MIP);
  return picture;
}

void ShadeHits(benchmark::State& state, CachedResource* texture) {
  GetRenderServices().ComputeIllumination.Set(&FixedLight);
  StandardMaterial material;
  material.used[CHANNEL_HIGHLIGHT] = 1;
  material.used[CHANNEL_TRANSPARENCY] = 1;
  material.transparency.col = Vector(0.4f, 0.4f, 0.4f);
  material.transparency.n = 1.5f;
  material.transparency.fresnel = 1;
  material.color.resource = texture;
  Ray in, reflected, transmitted;
  ShadingRecord r;
  r.ray = &in;
  r.reflectedRay = &reflected;
  r.transmittedRay = &transmitted;
  r.lighting = 1;
  r.reflectionMode = 1;
  r.transparencyMode = 2;
  int32_t i = 0;
  for (auto _ : state) {
    // The angle repeats every 1024 hits and runs from 0 to 1.023, so v = 1 - a dips to -0.023 at
    // the end of a cycle.
    const float a = 0.001f * float(i & 1023);
    in.direction.Set(std::sin(a), 0.0, std::cos(a));
    transmitted = in;
    r.bump_n = Vector(0.0f, 0.0f, -1.0f);
    r.uvw = Vector(a, 1.0f - a, 0.0f);
    r.footprint = Vector(0.002f, 0.002f, 0.0f);
    material.Shade(&r);
    benchmark::DoNotOptimize(r.color);
    ++i;
  }
  // The texture belongs to the caller, which deletes it after this returns, so the material lets
  // go of it before its own destructor runs.
  material.color.resource = nullptr;
  ResetRenderServices();
}

void BM_ShadeMipPicture(benchmark::State& state) {
  BitmapResource* picture = MakePicture();
  ShadeHits(state, picture);
  picture->Delete(1);
}
BENCHMARK(BM_ShadeMipPicture);

void BM_ShadeChannelShader(benchmark::State& state) {
  auto* shader = new (kTagCachedResource) ChannelShaderResource();
  shader->table.Sample = &Stripes;
  ShadeHits(state, shader);
  shader->Delete(1);
}
BENCHMARK(BM_ShadeChannelShader);

}  // namespace
