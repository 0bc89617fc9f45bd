// Software drawing of the editor views: depth-tested Gouraud and textured
// triangles and filled rectangles through the pixel writers of each depth.
// Divisions happen per edge and span, so the cost per pixel should stay flat
// as triangles grow.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/pixel_span.h"

namespace {

using vorlan::Bitmap;
using vorlan::SpanColor;
using vorlan::SpanPoint;
using vorlan::SpanTexel;

void BM_GouraudTriangle(benchmark::State& state) {
  const int32_t depth = int32_t(state.range(0));
  const int32_t size = int32_t(state.range(1));
  Bitmap bitmap;
  bitmap.Init(size + 2, size + 2, depth);
  bitmap.AddZBuffer();
  const SpanPoint points[3] = {{1, 1, 100}, {size, 1, 200}, {1, size, 300}};
  const SpanColor colors[3] = {{255 << 8, 0, 0}, {0, 255 << 8, 0}, {0, 0, 255 << 8}};
  for (auto _ : state) {
    // Equal depths pass the Gouraud test again, so every run draws every pixel.
    bitmap.writer->GouraudTriangle(points, colors);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(size) * size / 2);
}
BENCHMARK(BM_GouraudTriangle)->ArgsProduct({{8, 16, 24}, {32, 256}});

void BM_TexturedTriangle(benchmark::State& state) {
  const int32_t size = int32_t(state.range(0));
  Bitmap bitmap, texture;
  bitmap.Init(size + 2, size + 2, 24);
  texture.Init(256, 256, 24);
  const SpanPoint points[3] = {{1 << 8, 1, 0}, {size << 8, 1, 0}, {1 << 8, size, 0}};
  const SpanColor colors[3] = {{65536, 65536, 65536}, {65536, 65536, 65536}, {65536, 65536, 65536}};
  const SpanTexel texels[3] = {{0, 0}, {255 << 8, 0}, {0, 255 << 8}};
  bitmap.writer->SetTexture(&texture);
  for (auto _ : state) {
    // The textured test is strict: a fresh buffer lets every pixel through.
    bitmap.AddZBuffer();
    bitmap.writer->TexturedTriangle(points, colors, texels);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(size) * size / 2);
}
BENCHMARK(BM_TexturedTriangle)->Arg(32)->Arg(256);

void BM_FillRect(benchmark::State& state) {
  const int32_t depth = int32_t(state.range(0));
  Bitmap bitmap;
  bitmap.Init(640, 480, depth);
  for (auto _ : state) {
    bitmap.writer->FillRect(0, 0, 639, 479, 192, 192, 192);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_FillRect)->Arg(8)->Arg(16)->Arg(24);

}  // namespace
