// Bone deformation of a large point set through a chain of twenty bones, with
// and without the limited radius (which adds the gate's exponential per bone).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "objects/bones/bone_deform.h"
#include "objects/bones/bone_object.h"
#include "objects/bones/fix_bones.h"
#include "objects/object_types.h"
#include "scene/tags/data_tag_types.h"
#include "scene/deformer_list.h"
#include "scene/tags/document_tag_types.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"

namespace {

using namespace vorlan;

// Everything but the measured call is set up before the timed loop: type registration, an owner in
// a local Document, the bone chain under it, then UpdateDocumentBones and CollectBones, which
// gather the chain into a DeformerList. The loop only restores the rest points and has
// DeformPointsByBones move them in place. The argument, 0 or 1, goes into limit_range of each
// bone. A list without exactly 20 bones ends the run with an error instead of a timing.
void BM_DeformPointsByBones(benchmark::State& state) {
  static const bool registered = [] {
    RegisterDataTagTypes();
    RegisterDocumentTagTypes();
    return RegisterObjectTypes() == 1;
  }();
  if (!registered) {
    state.SkipWithError("types not registered");
    return;
  }
  const int32_t limit = int32_t(state.range(0));
  Document document;
  SceneObject* owner = AllocObject(OBJECT_FLOOR);
  document.InsertObject(owner, nullptr, nullptr, 0);
  // A chain of twenty bones, each bent a little against its parent and fixed.
  SceneObject* parent = owner;
  for (int32_t i = 0; i < 20; ++i) {
    auto* bone = static_cast<BoneObject*>(AllocObject(OBJECT_BONE));
    bone->info.bonelen = 50.0f;
    bone->info.limit_range = limit;
    bone->info.max = 80.0f;
    bone->InsertUnder(parent);
    if (parent != owner) bone->SetPosition(0.0f, 0.0f, 50.0f);
    // FixBone sees the bone unrotated; the rotation set afterwards is then a change against the
    // fixed pose.
    FixBone(bone);
    bone->SetRotation(0.05f, 0.02f, 0.0f);
    parent = bone;
  }
  UpdateDocumentBones(&document);
  DeformerList list;
  list.Init(nullptr);
  list.CollectBones(owner);
  if (list.GetBoneCount() != 20) {
    state.SkipWithError("the bones were not fixed");
    return;
  }
  std::vector<Vector> rest(100000);
  for (size_t i = 0; i < rest.size(); ++i) {
    // Point 12345 becomes (-5, -27, 100).
    rest[i] = Vector(float(i % 100) - 50.0f, float((i / 100) % 100) - 50.0f, float(i / 10000) * 100.0f);
  }
  std::vector<Vector> points;
  for (auto _ : state) {
    // The deformation works in place, so this copy is needed and counts in the time.
    points = rest;
    DeformPointsByBones(&list, points.data(), int32_t(points.size()), Matrix(), nullptr);
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(rest.size()));
}
BENCHMARK(BM_DeformPointsByBones)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
