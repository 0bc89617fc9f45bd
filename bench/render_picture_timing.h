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

// A 32-bit FNV-1a hash of the picture's pixel rows: changes to the renderer
// that must not change a picture are checked against it between builds.
inline uint32_t PictureHash(const Bitmap& picture) {
  uint32_t hash = 2166136261u;
  const int32_t bytes = picture.width * ((picture.depth + 7) / 8);
  for (int32_t y = 0; picture.pixels && y < picture.height; ++y) {
    const uint8_t* row = picture.pixels + int64_t(y) * picture.rowBytes;
    for (int32_t x = 0; x < bytes; ++x) hash = (hash ^ row[x]) * 16777619u;
  }
  return hash;
}

// CPU seconds of every thread of the process so far.
inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// What the render job spends around the picture, in seconds: its private copy
// of the document, the scene conversion and the copy's freeing.
struct JobPhases {
  double copy = 0.0;
  double convert = 0.0;
  double free = 0.0;
  // The picture's own phases: the first context's build, the calling
  // thread's grids ahead (0 with one worker) and the rest (bands, post effects, release).
  double build = 0.0;
  double ahead = 0.0;
  double bands = 0.0;
};

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds of one whole picture, scene conversion excluded; -1 when it fails.
// Like the render job it renders a private copy of the document: the
// conversion moves mesh points into world space in place, so a second picture
// of the same document would show another scene.
// cpu, when given, gets the CPU seconds of all threads over the timed part;
// phases, when given, the times of the copy, the conversion and the freeing.
// park, when given, runs the workers on its threads, as a render job does on
// its own; without it they run on the threads kept for pictures without a
// park (SharedPictureThreads), which the process's first picture makes.
inline double RenderPictureOnce(Document* source, int32_t processors, Bitmap* picture, double* cpu = nullptr,
                                JobPhases* phases = nullptr, ThreadPark* park = nullptr) {
  JobPhases times;
  auto mark = std::chrono::steady_clock::now();
  Document copy;
  if (!source->CopyTo(&copy)) return -1.0;
  times.copy = SecondsSince(mark);
  Document* document = &copy;
  RenderFrame frame;
  frame.pool = CreateFramePool();
  frame.document = document;
  RenderSettings* settings = document->GetRenderSettings();
  FillRenderParams(&frame.params, *settings, 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
  double seconds = -1.0;
  mark = std::chrono::steady_clock::now();
  const bool converted = PrepareSceneForFrame(document, document->GetFirstObject(), 1.0f) && frame.ConvertLights() &&
                         frame.ConvertScene(settings, nullptr, 1);
  times.convert = SecondsSince(mark);
  if (converted) {
    frame.firstMaterial = document->GetFirstMaterial();
    PictureWorkers workers;
    workers.processors = processors;
    workers.park = park;
    PicturePhaseMarks marks;
    workers.marks = &marks;
    Unstopped job;
    RenderParams params = frame.params;
    const double cpuStart = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (RenderPictureOn(workers, "", &params, nullptr, picture, nullptr, &frame, &job) == 0) {
      const auto end = std::chrono::steady_clock::now();
      seconds = std::chrono::duration<double>(end - start).count();
      auto at = [](int64_t nanos) { return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanos)); };
      times.build = std::chrono::duration<double>(at(marks.built) - start).count();
      const auto ahead = marks.ahead ? at(marks.ahead) : at(marks.built);
      times.ahead = std::chrono::duration<double>(ahead - at(marks.built)).count();
      times.bands = std::chrono::duration<double>(end - ahead).count();
    }
    if (cpu) *cpu = ProcessCpuSeconds() - cpuStart;
  }
  PoolDestroy(&frame.pool);
  mark = std::chrono::steady_clock::now();
  copy.FreeContents();
  times.free = SecondsSince(mark);
  if (phases) *phases = times;
  return seconds;
}

}  // namespace vorlan::bench
