// Writing a VRML 2 file of 10,000 box objects, half of them sharing one
// geometry (written once, then USE), and 1,000 position tracks sampled at 10
// keys per second over 4 seconds. Reports objects per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "animation/animation_types.h"
#include "filters/kit/material_routines.h"
#include "filters/scene_formats.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_meshes.h"
#include "platform/os/text.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/tags/document_tag_types.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/tracks/key.h"
#include "scene/settings/preferences_record.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/time.h"
#include "scene/tracks/track.h"
#include "vrml/vrml2/vrml2_writer.h"

namespace {

using namespace vorlan;

// Builds one scene before the timed loop, then saves it repeatedly to the same path, so that the
// loop measures SaveVrml2 alone. The file context points at the document and the settings, which
// are locals of the benchmark and must outlive each save. The first boxes also get a track from
// AddPositionTrack, attached after the box is in the document.
constexpr int32_t kObjects = 10000;
constexpr int32_t kTracks = 1000;

// Puts keys at 0, 2 and 4 seconds, the last on the end of the sequence, with x growing by
// distance: 3 gives 0, 3 and 6. The object gets the track once its sequence and keys are in place.
void AddPositionTrack(SceneObject* object, float distance) {
  Track* track = AllocTrack(TRACK_POSITION);
  Sequence* sequence = AllocSequence(track);
  Time start, end;
  sequence->SetStart(start.SetSeconds(0));
  sequence->SetEnd(end.SetSeconds(4));
  track->InsertSequence(sequence);
  for (int32_t i = 0; i < 3; ++i) {
    Key* key = AllocKey(track);
    Time t;
    key->SetTime(t.SetSeconds(2.0 * i));
    // The cast is unchecked and relies on AllocKey returning a PSRKey for a position track.
    static_cast<PSRKey*>(key)->data.value = Vector(distance * float(i), 0, 0);
    sequence->InsertKey(key);
  }
  AddImportedTrack(object, track);
}

void BM_Vrml2WriteTenThousandObjects(benchmark::State& state) {
  if (!RegisterDataTagTypes() || !RegisterDocumentTagTypes() || !RegisterPolygonTypes() ||
      !RegisterAnimationTypes() || !RegisterFilterFileTypes() || !RegisterSceneFormats()) {
    state.SkipWithError("types not registered");
    return;
  }
  Document document;
  SceneObject* last = nullptr;
  for (int32_t i = 0; i < kObjects; ++i) {
    // Even objects share one size; odd ones each have their own.
    const float size = i % 2 == 0 ? 10.0f : 10.0f + float(i);
    SceneObject* box = MakeBoxMesh("Box", size, size, size);
    box->SetPosition(float(i), 0, 0);
    document.InsertObject(box, nullptr, last, 0);
    last = box;
    // Sizes alternate, so 500 of the animated boxes share the common size and 500 have their own.
    if (i < kTracks) AddPositionTrack(box, float(i));
  }
  FilterSettings settings;
  settings.vrml2.keysPerSecond = 10;
  const std::string path = "/tmp/vorlan-bench-" + std::to_string(getpid()) + ".wrl";
  FileContext context;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  context.document = &document;
  context.settings = &settings;
  for (auto _ : state) {
    if (SaveVrml2(&context) != 0) state.SkipWithError("save failed");
  }
  // kObjects counts one save; the flag scales it by the iterations, so three saves count as 30,000
  // objects over the whole time.
  state.counters["objects/s"] = benchmark::Counter(double(kObjects), benchmark::Counter::kIsIterationInvariantRate);
  std::remove(path.c_str());
}
BENCHMARK(BM_Vrml2WriteTenThousandObjects)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
