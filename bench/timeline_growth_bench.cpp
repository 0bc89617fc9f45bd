// The Time Line at N, 2N, 4N and 8N: an object with N tracks, and one track
// of N keys, each unfolded in a real window on the offscreen platform. Per
// document: a layout and a redraw, selecting a key, moving it, deleting it
// and undoing that. Each part's CPU seconds go into a "*_s" counter.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "animation/animation_types.h"
#include "animation/timeline/quiet_timeline_host.h"
#include "animation/timeline/timeline_edits.h"
#include "animation/timeline/timeline_selection.h"
#include "animation/timeline/timeline_window.h"
#include "active_document.h"
#include "qt_application.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/settings/window_layouts.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"
#include "scene_load_support.h"
#include "timed_parts.h"

namespace {

using namespace vorlan;
using vorlan::bench::Timed;

constexpr int32_t kFps = 30;

Time Frame(int64_t f) {
  Time t;
  return t.Set(double(f), kFps);
}

// A position track on the object: one sequence over frames 0 .. keys, a key on
// each of the first keys frames.
Sequence* AddTrack(SceneObject* object, int64_t keys) {
  Track* track = AllocTrack(TRACK_POSITION);
  object->InsertTrack(track, 0);
  Sequence* sequence = AllocSequence(track);
  sequence->SetStart(Frame(0));
  sequence->SetEnd(Frame(keys));
  track->InsertSequence(sequence);
  for (int64_t k = 0; k < keys; ++k) {
    Key* key = AllocKey(track);
    key->SetTime(Frame(k));
    sequence->InsertKey(key);
  }
  return sequence;
}

// Runs the Time Line's parts on the active document, whose object carries the
// tracks; sequence holds the keys that are selected, moved and deleted.
void TimeLineParts(benchmark::State& state, Document* document, Sequence* sequence, const char* prefix) {
  QuietTimeLineHost host;
  TimeLineLayout layout;
  auto* window = new TimeLineWindow(&host, &layout);
  window->Open();
  window->Move(0, 0, 800, 600);
  auto counter = [&](const char* part) { return std::string(prefix) + part; };
  Timed(state, counter("layout_s").c_str(), [&] { window->UpdateLayout(); });
  Timed(state, counter("paint_s").c_str(), [&] { window->Paint(); });
  Key* middle = sequence->GetFirstKey();
  for (int32_t k = sequence->GetKeyCount() / 2; k > 0; --k) middle = middle->GetNext();
  Timed(state, counter("select_s").c_str(), [&] { SelectAnimKey(middle, 1); });
  Timed(state, counter("move_s").c_str(), [&] { MoveAnimKeyTo(document, middle, Frame(sequence->GetKeyCount() + 1), kFps); });
  Timed(state, counter("undo_move_s").c_str(), [&] { document->GetUndoBuffer()->Undo(); });
  SelectAnimKey(sequence->GetFirstKey(), 0);
  Timed(state, counter("delete_s").c_str(), [&] { DeleteAnimSelection(document, FindAnimSelection(document)); });
  Timed(state, counter("undo_delete_s").c_str(), [&] { document->GetUndoBuffer()->Undo(); });
  delete window;
}

void BM_TimeLine(benchmark::State& state) {
  bench::EnsureQtApplication();
  RegisterSceneLoading();
  RegisterAnimationTypes();
  for (auto _ : state) {
    Document* document = bench::OpenActiveDocument(kFps);
    SceneObject* tracks = AllocObject(OBJECT_POLYGON);
    document->InsertObject(tracks, nullptr, nullptr, 0);
    TimeLineWindow::SetObjectExpanded(tracks, 1);
    Sequence* first = nullptr;
    for (int64_t t = 0; t < state.range(0); ++t) first = AddTrack(tracks, 4);
    TimeLineParts(state, document, first, "tracks_");
    tracks->Delete(1);
    SceneObject* keys = AllocObject(OBJECT_POLYGON);
    document->InsertObject(keys, nullptr, nullptr, 0);
    TimeLineWindow::SetObjectExpanded(keys, 1);
    TimeLineParts(state, document, AddTrack(keys, state.range(0)), "keys_");
    FreeApplication();
  }
}
BENCHMARK(BM_TimeLine)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
