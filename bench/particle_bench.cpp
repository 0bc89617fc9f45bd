// One simulation step of an emitter with 250,000 particles under all eight
// particle modifiers, each box large enough to hold every particle. Items are
// particles, so the report gives the time per step and per particle.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "geometry/polygon/polygon_object.h"
#include "objects/object_types.h"
#include "objects/particles/emitter_object.h"
#include "objects/particles/particle_modifiers.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/pointer_array.h"

namespace {

using namespace vorlan;

void BM_EmitterStepWithAllModifiers(benchmark::State& state) {
  static const bool registered = [] {
    RegisterDataTagTypes();
    RegisterPolygonTypes();
    return RegisterObjectTypes() == 1;
  }();
  if (!registered) {
    state.SkipWithError("types not registered");
    return;
  }
  Document document;
  auto* emitter = static_cast<EmitterObject*>(AllocObject(OBJECT_EMITTER));
  document.InsertObject(emitter, nullptr, nullptr, 0);
  // 12,500 births a second for 20 s fill 250,000 slots.
  emitter->info.editor_count = 12500;
  if (!emitter->ResetParticles()) {
    state.SkipWithError("no particle store");
    return;
  }
  PointerArray modifiers;
  for (int32_t type : {OBJECT_ATTRACTOR, OBJECT_GRAVITY, OBJECT_DEFLECTOR, OBJECT_FRICTION, OBJECT_ROTATION,
                       OBJECT_TURBULENCE, OBJECT_DESTRUCTOR, OBJECT_WIND}) {
    SceneObject* modifier = AllocObject(type);
    document.InsertObject(modifier, nullptr, nullptr, 0);
    if (type == OBJECT_DEFLECTOR) {
      static_cast<DeflectorObject*>(modifier)->info.size_x = 1e6f;
      static_cast<DeflectorObject*>(modifier)->info.size_y = 1e6f;
    } else {
      static_cast<BoxModifier*>(modifier)->SetSize(Vector(1e6f, 1e6f, 1e6f));
    }
    // Random 1.0 spares every particle, so the store stays full.
    if (type == OBJECT_DESTRUCTOR) static_cast<BoxModifier*>(modifier)->SetValue(1.0f);
    modifiers.Append(modifier);
  }
  const int32_t count = emitter->GetParticleTag()->GetCount();
  int32_t frame = 0;
  Time t;
  for (auto _ : state) {
    emitter->EmitParticles(t.Set(++frame, 30), &modifiers);
    benchmark::DoNotOptimize(emitter->GetParticleTag()->GetParticles());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(count));
  state.counters["particles"] = count;
}
BENCHMARK(BM_EmitterStepWithAllModifiers)->Unit(benchmark::kMillisecond);

}  // namespace
