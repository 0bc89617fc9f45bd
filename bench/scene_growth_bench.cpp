// Scene-wide commands on N, 2N, 4N and 8N objects, so that the growth per
// doubling shows: grouping every object (Select All, Group Objects) with the
// undo and redo of that one step, deleting the group of N, copying the group
// and pasting it into the same document and into an empty one, closing the
// document, and an object of N tags saved and read back. Each scene is N boxes
// with a material of its own. The times are CPU seconds of each part
// ("*_s" counters).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "editor/window/editor_commands.h"
#include "geometry/primitives/primitive_meshes.h"
#include "materials/standard_material.h"
#include "scene/documents/application.h"
#include "scene/documents/clipboard.h"
#include "scene/documents/document_file.h"
#include "scene/element_factories.h"
#include "scene/material.h"
#include "scene/tags/tag.h"
#include "scene/tags/tag_type_ids.h"
#include "scene/undo/undo_buffer.h"
#include "scene_load_support.h"

namespace {

using namespace vorlan;

void Register() {
  static const bool done = [] {
    RegisterSceneLoading();
    RegisterDocumentFileType();
    return true;
  }();
  (void)done;
}

double CpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// Runs the part and adds its CPU seconds to the counter.
template <class Part>
void Timed(benchmark::State& state, const char* counter, Part part) {
  const double start = CpuSeconds();
  part();
  state.counters[counter] = CpuSeconds() - start;
}

constexpr int32_t kBenchDocumentTag = 4713;

void BM_GroupUndoRedo(benchmark::State& state) {
  Register();
  for (auto _ : state) {
    auto* document = new (kBenchDocumentTag) Document();
    Boxes(document, state.range(0));
    UndoBuffer* undo = document->GetUndoBuffer();
    Timed(state, "group_s", [&] { GroupAllObjects(document); });
    Timed(state, "undo_s", [&] { undo->Undo(); });
    Timed(state, "redo_s", [&] { undo->Redo(); });
    document->SetActiveObject(document->GetFirstObject());
    Timed(state, "delete_s", [&] { DeleteSelection(document, 0); });
    Timed(state, "undo_delete_s", [&] { undo->Undo(); });
    Timed(state, "close_s", [&] { document->Delete(1); });
  }
}
BENCHMARK(BM_GroupUndoRedo)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CopyPaste(benchmark::State& state) {
  Register();
  for (auto _ : state) {
    Document document, empty;
    Boxes(&document, state.range(0));
    GroupAllObjects(&document);
    Clipboard clipboard;
    Timed(state, "copy_s", [&] { clipboard.CopyObject(document.GetFirstObject()); });
    Timed(state, "paste_same_s", [&] { clipboard.PasteObject(&document); });
    Timed(state, "paste_empty_s", [&] { clipboard.PasteObject(&empty); });
    clipboard.Free();
  }
}
BENCHMARK(BM_CopyPaste)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One object with N tags, saved as a document and read back.
void BM_ManyTags(benchmark::State& state) {
  Register();
  const std::string path = "/tmp/vorlan-scene-growth-" + std::to_string(getpid()) + ".vlx";
  for (auto _ : state) {
    Document document;
    SceneObject* box = MakeBoxMesh("Tagged", 1, 1, 1);
    document.InsertObject(box, nullptr, nullptr, 0);
    Tag* last = nullptr;
    Timed(state, "add_s", [&] {
      for (int64_t i = 0; i < state.range(0); ++i) last = box->MakeTag(TAG_TEXTURE, 0, last);
    });
    FileContext context;
    context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
    context.document = &document;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    FileResult saved = FILE_RESULT_OK, loaded = FILE_RESULT_OK;
    Timed(state, "save_s", [&] { saved = DocumentWriter(&context); });
    Document read;
    context.document = &read;
    context.mode = 0;
    Timed(state, "load_s", [&] { loaded = DocumentReader(&context); });
    int64_t tags = 0;
    for (Tag* t = read.GetFirstObject() ? read.GetFirstObject()->GetFirstTag() : nullptr; t; t = t->GetNext()) ++tags;
    if (saved != FILE_RESULT_OK || loaded != FILE_RESULT_OK || tags < state.range(0))
      state.SkipWithError(("saved " + std::to_string(saved) + ", loaded " + std::to_string(loaded) + ", tags " +
                           std::to_string(tags)).c_str());
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_ManyTags)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
