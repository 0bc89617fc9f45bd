// Texture lookups per filter on a 512 x 512 picture, the building of the MIP
// pyramid and the summed-area table, and the summed-area check on a white
// 3000 x 3000 picture (about 150 MB, too large for the tests).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "materials/bitmap_resource.h"
#include "materials/texture_sampling.h"

namespace {

using namespace vorlan;

struct Texture {
  BitmapResource* resource = new (kTagCachedResource) BitmapResource();
  Texture(int32_t width, int32_t height, bool white) {
    resource->bitmap.Init(width, height, 24);
    if (white) {
      resource->bitmap.Clear(255, 255, 255);
    } else {
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x)
          resource->bitmap.SetPixel(x, y, x & 255, y & 255, (x ^ y) & 255);
      }
    }
    resource->TakePicture();
  }
  ~Texture() { resource->Delete(1); }
};

void BM_SampleFilter(benchmark::State& state) {
  const int32_t filter = int32_t(state.range(0));
  static Texture texture(512, 512, false);
  BuildMipPyramid(texture.resource);
  BuildSummedAreaTable(texture.resource);
  constexpr int32_t kSamples = 4096;
  for (auto _ : state) {
    float sum = 0;
    for (int32_t i = 0; i < kSamples; ++i) {
      // A spread of points and footprints from below one texel to a few dozen.
      const float u = float(i) * 0.61803f, v = float(i) * 0.41421f;
      const float footprint = float(i % 64) / 2048.0f;
      sum +=
          SampleTexture(*texture.resource, u, v, footprint, footprint, WRAP_TILE, filter, 0, 1).x;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_SampleFilter)->DenseRange(0, 7);

void BM_BuildStructures(benchmark::State& state) {
  const bool table = state.range(0) != 0;
  for (auto _ : state) {
    Texture texture(1024, 1024, false);
    benchmark::DoNotOptimize(table ? BuildSummedAreaTable(texture.resource)
                                   : BuildMipPyramid(texture.resource));
  }
  state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(BM_BuildStructures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole texture and a 3 x 3 texel rectangle at its bottom-right corner both
// average to white within 1e-6.
void BM_WhiteSummedAreaCheck(benchmark::State& state) {
  constexpr int32_t kSize = 3000;
  for (auto _ : state) {
    Texture texture(kSize, kSize, true);
    if (!BuildSummedAreaTable(texture.resource)) {
      state.SkipWithError("no memory for the table");
      return;
    }
    const Vector whole = SampleSummedArea(*texture.resource, 0, 0, 1, 1, 0);
    const double corner = 1.0 - 3.0 / kSize;
    const Vector part = SampleSummedArea(*texture.resource, corner, corner, 1, 1, 0);
    for (float value : {whole.x, whole.y, whole.z, part.x, part.y, part.z}) {
      if (std::fabs(value - 1.0f) > 1e-6f) {
        state.SkipWithError("summed-area colour of a white picture is not 1");
        return;
      }
    }
  }
}
BENCHMARK(BM_WhiteSummedAreaCheck)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
