// One paint of the Space Control over a position sequence of 15,000 frames at
// 25 fps with a key every 100 frames, in a 400 x 200 window, at horizontal
// scale 10,000 (a pass 600 million pixels wide) and at scale 1 for comparison.
// The window is a real one on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "editor/program_types.h"
#include "animation/timeline/timeline_selection.h"
#include "managers/space_control/space_control.h"
#include "platform/os/event_list.h"
#include "platform/os/type_registry.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/scene_object.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "active_document.h"
#include "qt_application.h"

namespace {

using namespace vorlan;

class NullHost : public CurveViewHost {
 public:
  void StopDrawing() override {}
  void SetDocumentTime(const Time&, int32_t) override {}
  void RedrawViews(int32_t, int32_t, int32_t) override {}
  int32_t ForwardCommand(int32_t) override { return 1; }
  int32_t MapKey(int32_t, int32_t, int32_t, int32_t* command) override {
    *command = 0;
    return 0;
  }
};

constexpr int32_t kFps = 25;
constexpr int32_t kFrames = 15000;

struct LongSequence {
  NullHost host;
  SpaceControlLayout layout;
  SpaceControl* window = nullptr;

  LongSequence() {
    bench::EnsureQtApplication();
    RegisterProgramTypes();
    Document* document = bench::OpenActiveDocument(kFps);
    SceneObject* object = AllocObject(5100);
    document->InsertObject(object, nullptr, nullptr, 0);
    Track* track = AllocTrack(TRACK_POSITION);
    object->InsertTrack(track, 0);
    Sequence* sequence = AllocSequence(track);
    Time t;
    sequence->SetEnd(t.Set(kFrames, kFps));
    track->InsertSequence(sequence);
    for (int32_t frame = 0; frame <= kFrames; frame += 100) {
      Key* key = AllocKey(track);
      key->SetTime(t.Set(frame, kFps));
      PSRKeyData* data = PSRKeyData::Of(key);
      data->value = Vector(100.0f * std::sin(frame * 0.01f), 50.0f * std::cos(frame * 0.013f), frame * 0.01f);
      sequence->InsertKey(key);
    }
    sequence->SetTangents();
    SelectAnimSequence(sequence);
    layout.placement.valid = 1;
    layout.placement.width = 400;
    layout.placement.height = 200;
    window = new SpaceControl(&host, &layout);
    window->Open();
    window->Move(0, 0, 400, 200);
  }
};

LongSequence& Scene() {
  static LongSequence* scene = new LongSequence();
  return *scene;
}

void PaintAt(benchmark::State& state, float scale) {
  LongSequence& scene = Scene();
  scene.layout.scales[0] = scale;
  // The middle of the pass at the left edge of the plot.
  scene.layout.offsets[0].x = -100.0f * (kFrames / 2.0f) / kFps;
  for (auto _ : state) scene.window->Redraw();
  state.counters["scale"] = scale;
}

void BM_SpaceControlPaintScale10000(benchmark::State& state) { PaintAt(state, 10000.0f); }
BENCHMARK(BM_SpaceControlPaintScale10000)->Unit(benchmark::kMillisecond);

void BM_SpaceControlPaintScale1(benchmark::State& state) { PaintAt(state, 1.0f); }
BENCHMARK(BM_SpaceControlPaintScale1)->Unit(benchmark::kMillisecond);

}  // namespace
