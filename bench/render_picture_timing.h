#pragma once
// One whole picture of a built document through RenderPictureOn, as the picture
// job renders it, timed without the scene conversion, and the process's CPU
// time; shared by the renderer benchmarks.
#include <time.h>

#include <chrono>
#include <cstdint>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "render/convert/scene_preparation.h"
#include "render/render_frame.h"
#include "render/trace/render_picture.h"
#include "scene/documents/document.h"
#include "scene/settings/render_settings.h"

namespace vorlan::bench {

// The render job's thread as the workers see it: never asked to stop.
class Unstopped : public Thread {
 public:
  int32_t TestBreak() override { return 0; }
};

// CPU seconds of every thread of the process so far.
inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Seconds of one whole picture, scene conversion excluded; -1 when it fails.
// Like the render job it renders a private copy of the document, untimed: the
// conversion moves mesh points into world space in place, so a second picture
// of the same document would show another scene.
// cpu, when given, gets the CPU seconds of all threads over the timed part.
inline double RenderPictureOnce(Document* source, int32_t processors, Bitmap* picture, double* cpu = nullptr) {
  Document copy;
  if (!source->CopyTo(&copy)) return -1.0;
  Document* document = &copy;
  RenderFrame frame;
  frame.pool = CreateFramePool();
  frame.document = document;
  RenderSettings* settings = document->GetRenderSettings();
  FillRenderParams(&frame.params, *settings, 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
  double seconds = -1.0;
  if (PrepareSceneForFrame(document, document->GetFirstObject(), 1.0f) && frame.ConvertLights() &&
      frame.ConvertScene(settings, nullptr, 1)) {
    frame.firstMaterial = document->GetFirstMaterial();
    PictureWorkers workers;
    workers.processors = processors;
    Unstopped job;
    RenderParams params = frame.params;
    const double cpuStart = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (RenderPictureOn(workers, "", &params, nullptr, picture, nullptr, &frame, &job) == 0) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (cpu) *cpu = ProcessCpuSeconds() - cpuStart;
  }
  PoolDestroy(&frame.pool);
  return seconds;
}

}  // namespace vorlan::bench
