// Keys appended to one sequence in time order, as readers and recording add
// them: the time of each should not grow with the keys already there.
#include <benchmark/benchmark.h>

#include "animation/animation_types.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace {

using namespace vorlan;

void AppendKeys(benchmark::State& state) {
  RegisterAnimationTypes();
  const int32_t count = int32_t(state.range(0));
  for (auto _ : state) {
    Track* track = AllocTrack(TRACK_POSITION);
    Sequence* sequence = AllocSequence(track);
    track->InsertSequence(sequence);
    for (int32_t i = 0; i < count; ++i) {
      Key* key = AllocKey(track);
      Time time;
      time.Set(i, 25);
      key->SetTime(time);
      sequence->InsertKey(key);
    }
    benchmark::DoNotOptimize(sequence->GetLastKey());
    track->Delete(1);
  }
  state.SetComplexityN(count);
}
BENCHMARK(AppendKeys)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
