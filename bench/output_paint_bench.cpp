// The Output window painting a whole 2000 x 2000 picture at 100 %: with every
// colour channel shown the picture is blitted as it is; greyscale filters each
// pixel into a temporary picture first. The window is a real one on the
// offscreen platform; the client shows part of it, the filter runs over all.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdint>
#include <cstdlib>

#include "editor/window/output_window.h"
#include "platform/bitmaps/draw_dib.h"
#include "platform/os/thread.h"
#include "scene/documents/application.h"

namespace {

using namespace vorlan;

constexpr int32_t kSide = 2000;
constexpr int32_t kZoom100 = 40589;
constexpr int32_t kGreyscale = 40597;

struct PaintedOutput {
  OutputWindow* window = nullptr;

  PaintedOutput() {
    static int argc = 1;
    static char name[] = "output_paint_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_QPA_OFFSCREEN_NO_GLX", "1", 0);
    new QApplication(argc, argv);
    InitThreads();
    OpenDrawDib();
    CreateApplication();
    window = new OutputWindow(0, nullptr);
    window->NewPicture(kSide, kSide);
    window->Move(0, 0, 800, 600);
    window->Command(kZoom100);
    // A gradient, so that no blit can take a shortcut over one colour.
    Bitmap* picture = window->GetPicture();
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) picture->SetPixel(x, y, uint8_t(x), uint8_t(y), uint8_t(x + y));
    }
  }
};

PaintedOutput& Output() {
  static PaintedOutput* output = new PaintedOutput();
  return *output;
}

// Argument 0: every channel shown; 1: greyscale.
void BM_OutputPaint(benchmark::State& state) {
  OutputWindow* window = Output().window;
  const bool grey = state.range(0) != 0;
  if (window->GetLayout().channels[4] != int32_t(grey)) window->Command(kGreyscale);
  for (auto _ : state) window->Redraw();
  state.SetLabel(grey ? "greyscale" : "all channels");
  state.counters["pixels"] = benchmark::Counter(double(kSide) * kSide, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OutputPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
