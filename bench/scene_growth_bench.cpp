// Scene-wide commands on N, 2N, 4N and 8N objects, so that the growth per
// doubling shows: grouping every object (Select All, Group Objects) with the
// undo and redo of that one step, deleting the group of N, copying the group
// and pasting it into the same document and into an empty one, closing the
// document, and an object of N tags saved and read back. Each scene is N boxes
// with a material of its own. Animation: a movie of N frames of one object
// whose position track has a key on every frame, and frames of N animated
// objects; a movie file of N frames. An object of N tracks and a track of N
// sequences, made, saved and read back; N keys made last first and moved to
// the ends. The Material Manager's list commands on
// the N materials, and one material applied to each of the N boxes. The times are CPU seconds of each part
// ("*_s" counters).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "animation/animation_types.h"
#include "editor/window/editor_commands.h"
#include "platform/bitmaps/avi_writer.h"
#include "platform/os/memory.h"
#include "platform/pictures/dib_utilities.h"
#include "geometry/primitives/primitive_meshes.h"
#include "managers/material_assignment.h"
#include "managers/materials/material_grid.h"
#include "managers/materials/material_list_edits.h"
#include "materials/standard_material.h"
#include "scene/documents/application.h"
#include "scene/documents/clipboard.h"
#include "scene/documents/document_file.h"
#include "scene/element_factories.h"
#include "scene/material.h"
#include "scene/tags/tag.h"
#include "scene/tags/tag_type_ids.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"
#include "scene_load_support.h"
#include "timed_parts.h"

namespace {

using namespace vorlan;
using vorlan::bench::Timed;

void Register() {
  static const bool done = [] {
    RegisterSceneLoading();
    RegisterDocumentFileType();
    RegisterAnimationTypes();
    return true;
  }();
  (void)done;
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

// Saves the document to path and reads it into read; both results.
std::pair<FileResult, FileResult> SaveAndLoad(benchmark::State& state, Document* document, Document* read,
                                             const std::string& path, const char* prefix) {
  FileContext context;
  context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
  context.document = document;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  FileResult saved = FILE_RESULT_OK, loaded = FILE_RESULT_OK;
  Timed(state, (std::string(prefix) + "save_s").c_str(), [&] { saved = DocumentWriter(&context); });
  context.document = read;
  context.mode = 0;
  Timed(state, (std::string(prefix) + "load_s").c_str(), [&] { loaded = DocumentReader(&context); });
  return {saved, loaded};
}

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
    Document read;
    auto [saved, loaded] = SaveAndLoad(state, &document, &read, path, "");
    int64_t tags = 0;
    for (Tag* t = read.GetFirstObject() ? read.GetFirstObject()->GetFirstTag() : nullptr; t; t = t->GetNext()) ++tags;
    if (saved != FILE_RESULT_OK || loaded != FILE_RESULT_OK || tags < state.range(0))
      state.SkipWithError(("saved " + std::to_string(saved) + ", loaded " + std::to_string(loaded) + ", tags " +
                           std::to_string(tags)).c_str());
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_ManyTags)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A position track on the object with one sequence over frames 0 .. keys - 1
// and a key on each of them.
Sequence* AddPositionKeys(Document* document, SceneObject* object, int64_t keys) {
  Track* track = AllocTrack(TRACK_POSITION);
  object->InsertTrack(track, 0);
  Sequence* sequence = AllocSequence(track);
  Time t;
  sequence->SetStart(t.Set(0, document->GetFps()));
  sequence->SetEnd(t.Set(double(keys - 1), document->GetFps()));
  track->InsertSequence(sequence);
  for (int64_t k = 0; k < keys; ++k) {
    Key* key = AllocKey(track);
    PSRKeyData::Of(key)->value = Vector(float(k), float(k % 7), 0.0f);
    key->SetTime(t.Set(double(k), document->GetFps()));
    sequence->InsertKey(key);
  }
  return sequence;
}

// A time curve that starts slowly and ends fast, so the path length re-timing
// runs on every frame.
void AddTimeCurve(Sequence* sequence) {
  Track* track = sequence->GetTrack();
  for (const Vector& point : {Vector(0.0f, 0.0f, 0.0f), Vector(0.5f, 0.2f, 0.0f), Vector(1.0f, 1.0f, 0.0f)}) {
    Key* key = AllocKey(track);
    PSRKeyData::Of(key)->value = point;
    sequence->InsertTimeKey(key);
  }
  sequence->UpdateTimeKeyTangents();
}

int64_t TrackCount(SceneObject* object) {
  int64_t count = 0;
  for (Track* t = object->GetFirstTrack(); t; t = t->GetNext()) ++count;
  return count;
}

// One object with N position tracks of a sequence and two keys each: made one
// after the other, saved, read back and cloned. One track of N sequences in
// start order, a key each: made, saved and read back.
void BM_ManyTracks(benchmark::State& state) {
  Register();
  const std::string path = "/tmp/vorlan-scene-growth-" + std::to_string(getpid()) + "-tracks.vlx";
  const int64_t n = state.range(0);
  for (auto _ : state) {
    Document document;
    SceneObject* box = MakeBoxMesh("Tracks", 1, 1, 1);
    document.InsertObject(box, nullptr, nullptr, 0);
    Timed(state, "tracks_add_s", [&] {
      for (int64_t i = 0; i < n; ++i) AddPositionKeys(&document, box, 2);
    });
    Document read;
    auto [saved, loaded] = SaveAndLoad(state, &document, &read, path, "tracks_");
    SceneObject* copy = nullptr;
    Timed(state, "tracks_clone_s", [&] { copy = box->Clone(0, nullptr, 0); });
    const int64_t tracks = read.GetFirstObject() ? TrackCount(read.GetFirstObject()) : 0;
    if (saved != FILE_RESULT_OK || loaded != FILE_RESULT_OK || tracks != n || !copy || TrackCount(copy) != n)
      state.SkipWithError(("tracks: saved " + std::to_string(saved) + ", loaded " + std::to_string(loaded) +
                           ", tracks " + std::to_string(tracks)).c_str());
    if (copy) copy->Delete(1);

    Document spans;
    SceneObject* moving = MakeBoxMesh("Sequences", 1, 1, 1);
    spans.InsertObject(moving, nullptr, nullptr, 0);
    Track* track = AllocTrack(TRACK_POSITION);
    moving->InsertTrack(track, 0);
    Timed(state, "sequences_add_s", [&] {
      for (int64_t i = 0; i < n; ++i) {
        Sequence* sequence = AllocSequence(track);
        Time t;
        sequence->SetStart(t.Set(double(2 * i), spans.GetFps()));
        sequence->SetEnd(t.Set(double(2 * i + 1), spans.GetFps()));
        Key* key = AllocKey(track);
        key->SetTime(sequence->GetStart());
        sequence->InsertKey(key);
        if (!track->InsertSequence(sequence)) sequence->Delete(1);
      }
    });
    Document readSpans;
    auto [spansSaved, spansLoaded] = SaveAndLoad(state, &spans, &readSpans, path, "sequences_");
    SceneObject* readMoving = readSpans.GetFirstObject();
    const int64_t sequences =
        readMoving && readMoving->GetFirstTrack() ? readMoving->GetFirstTrack()->GetSequenceCount() : 0;
    if (spansSaved != FILE_RESULT_OK || spansLoaded != FILE_RESULT_OK || sequences != n)
      state.SkipWithError(("sequences: " + std::to_string(sequences)).c_str());
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_ManyTracks)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

// N keys made on one sequence last first, then each key, from the first on,
// moved behind the last and, from the last on, back in front of the first.
void BM_KeysOutOfOrder(benchmark::State& state) {
  Register();
  const int64_t n = state.range(0);
  for (auto _ : state) {
    Document document;
    SceneObject* box = MakeBoxMesh("Keys", 1, 1, 1);
    document.InsertObject(box, nullptr, nullptr, 0);
    Track* track = AllocTrack(TRACK_POSITION);
    box->InsertTrack(track, 0);
    Sequence* sequence = AllocSequence(track);
    Time t;
    sequence->SetEnd(t.Set(double(4 * n), document.GetFps()));
    track->InsertSequence(sequence);
    Timed(state, "reverse_add_s", [&] {
      for (int64_t k = n - 1; k >= 0; --k) {
        Key* key = AllocKey(track);
        key->SetTime(t.Set(double(k), document.GetFps()));
        sequence->InsertKey(key);
      }
    });
    Timed(state, "to_end_s", [&] {
      for (int64_t k = 0; k < n; ++k) sequence->MoveKey(sequence->GetFirstKey(), t.Set(double(n + k), document.GetFps()));
    });
    Timed(state, "to_front_s", [&] {
      for (int64_t k = 0; k < n; ++k) sequence->MoveKey(sequence->GetLastKey(), t.Set(double(n - 1 - k), document.GetFps()));
    });
    if (sequence->GetKeyCount() != n || !Time::Equal(sequence->GetFirstKey()->GetTime(), t.Set(0, document.GetFps())))
      state.SkipWithError("keys out of place");
  }
}
BENCHMARK(BM_KeysOutOfOrder)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every frame of 0 .. frames - 1 in turn, as a movie renders them.
void PlayFrames(Document* document, int64_t frames) {
  for (int64_t f = 0; f < frames; ++f) {
    Time t;
    document->SetTime(t.Set(double(f), document->GetFps()), 1, 1, 0, 0);
  }
}

void BM_Animation(benchmark::State& state) {
  Register();
  for (auto _ : state) {
    Document one;
    SceneObject* box = MakeBoxMesh("Moving", 1, 1, 1);
    one.InsertObject(box, nullptr, nullptr, 0);
    AddPositionKeys(&one, box, state.range(0));
    Timed(state, "keys_movie_s", [&] { PlayFrames(&one, state.range(0)); });

    Document curved;
    SceneObject* ball = MakeBoxMesh("Timed", 1, 1, 1);
    curved.InsertObject(ball, nullptr, nullptr, 0);
    AddTimeCurve(AddPositionKeys(&curved, ball, state.range(0)));
    Timed(state, "keys_time_curve_movie_s", [&] { PlayFrames(&curved, state.range(0)); });

    Document many;
    Boxes(&many, state.range(0));
    for (SceneObject* o = many.GetFirstObject(); o; o = o->GetNext()) AddPositionKeys(&many, o, 2);
    Timed(state, "objects_25_frames_s", [&] { PlayFrames(&many, 25); });
  }
}
BENCHMARK(BM_Animation)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A Motion-JPEG movie of N small frames.
void BM_MovieFrames(benchmark::State& state) {
  const std::string path = "/tmp/vorlan-scene-growth-" + std::to_string(getpid()) + ".avi";
  uint8_t* dib = DibCreate(32, 24, 24, 0);
  for (auto _ : state) {
    AviWriter writer;
    if (writer.Open(path.c_str(), dib, 25, 0, nullptr) != 1) {
      state.SkipWithError("no movie");
      break;
    }
    Timed(state, "frames_s", [&] {
      for (int64_t f = 0; f < state.range(0); ++f) writer.WriteFrame(dib);
    });
    Timed(state, "close_s", [&] { writer.Close(); });
  }
  MemFree(dib);
  std::remove(path.c_str());
}
BENCHMARK(BM_MovieFrames)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MaterialList(benchmark::State& state) {
  Register();
  for (auto _ : state) {
    auto* document = new (kBenchDocumentTag) Document();
    Boxes(document, state.range(0));
    Timed(state, "sort_s", [&] { SortMaterials(document); });
    Timed(state, "remove_duplicates_s", [&] { RemoveDuplicateMaterials(document); });
    Timed(state, "remove_unused_s", [&] { RemoveUnusedMaterials(document); });
    Material* last = document->GetFirstMaterial();
    while (last->GetNext()) last = last->GetNext();
    ActivateMaterial(document, last);
    Timed(state, "delete_s", [&] { DeleteActiveMaterial(document, 0); });
    Timed(state, "undo_delete_s", [&] { document->GetUndoBuffer()->Undo(); });
    Material* applied = document->GetFirstMaterial();
    Timed(state, "apply_each_s", [&] {
      for (SceneObject* o = document->GetFirstObject(); o; o = o->GetNext()) {
        AssignMaterial(document, nullptr, o, applied, 1);
      }
    });
    Timed(state, "close_s", [&] { document->Delete(1); });

    // Each material followed by a twin: Remove Duplicates takes out N.
    auto* twins = new (kBenchDocumentTag) Document();
    Boxes(twins, state.range(0));
    for (Material* m = twins->GetFirstMaterial(); m; m = m->GetNext()->GetNext()) {
      twins->InsertMaterial(m->Clone(0, 0), m, 0);
    }
    Timed(state, "remove_twins_s", [&] { RemoveDuplicateMaterials(twins); });
    twins->Delete(1);
  }
}
BENCHMARK(BM_MaterialList)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
