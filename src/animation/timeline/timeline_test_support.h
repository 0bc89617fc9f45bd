#pragma once
// Shared by the Time Line's tests: a fixture with an active document at 30 fps
// whose objects undo can copy, elements added at whole frames, and the frames
// of keys and sequences read back with the order a document must keep.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "animation/time_document_test_support.h"
#include "platform/os/type_registry.h"
#include "scene/object_type_ids.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan::testing {

using FrameSpan = std::pair<int32_t, int32_t>;

// Undo steps of objects copy them through their type's allocator.
inline SceneObject* AllocTimeTestObject() {
  return new (4713) TimeTestObject();
}

inline void RegisterTimeTestObjectType() {
  TypeEntry* entry = nullptr;
  if (!TypeRegistry::Find(OBJECT_POLYGON, &entry, TYPE_OBJECT)) {
    TypeRegistry::Register(OBJECT_POLYGON, TYPE_OBJECT, 0, reinterpret_cast<void*>(&AllocTimeTestObject));
  }
}

inline std::vector<Track*> TracksOf(SceneObject* object) {
  std::vector<Track*> tracks;
  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext())
    tracks.push_back(track);
  return tracks;
}

// Sequences in start order without overlaps, keys in strict time order.
inline void ExpectConsistent(SceneObject* first) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
      Sequence* previous = nullptr;
      for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
        EXPECT_TRUE(Time::LessEqual(s->GetStart(), s->GetEnd()));
        Time end;
        if (previous) {
          EXPECT_TRUE(Time::Greater(s->GetStart(), previous->GetTotalEnd(end)));
        }
        for (Key* key = s->GetFirstKey(); key && key->GetNext(); key = key->GetNext()) {
          ASSERT_TRUE(Time::Less(key->GetTime(), key->GetNext()->GetTime()));
        }
        previous = s;
      }
    }
    ExpectConsistent(object->GetDown());
  }
}

class TimeLineDocumentTest : public ::testing::Test {
 protected:
  static constexpr int32_t kFps = 30;

  void SetUp() override {
    RegisterTimeTestObjectType();
    document = OpenTimeTestDocument(kFps);
    ASSERT_NE(document, nullptr);
  }
  void TearDown() override { FreeApplication(); }

  SceneObject* Add(SceneObject* parent = nullptr) {
    return AppendObject(document, AllocObject(OBJECT_POLYGON), parent);
  }
  Track* AddTrack(SceneObject* object, int32_t type = TRACK_POSITION) {
    return AppendTrack(object, type);
  }
  Sequence* AddSequence(Track* track, int32_t from, int32_t to, int32_t loops = 0) {
    return AppendSequence(track, from, to, kFps, loops);
  }
  Key* AddKey(Sequence* sequence, int32_t frame) { return AppendKey(sequence, frame, kFps); }

  UndoBuffer* Undo() { return document->GetUndoBuffer(); }
  int32_t LastUndoKind() {
    UndoEntry* entry = Undo()->GetLastEntry();
    return entry ? entry->kind : 0;
  }

  static Time F(int32_t frame) {
    Time t;
    return t.Set(frame, kFps);
  }
  static int32_t FrameOf(const Time& t) { return t.GetFrame(kFps); }
  static std::vector<int32_t> KeyFrames(Sequence* sequence) {
    std::vector<int32_t> frames;
    for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
      frames.push_back(FrameOf(key->GetTime()));
    }
    return frames;
  }
  // Start and end frames of every sequence of the track.
  static std::vector<FrameSpan> Spans(Track* track) {
    std::vector<FrameSpan> spans;
    for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
      spans.push_back({FrameOf(s->GetStart()), FrameOf(s->GetEnd())});
    }
    return spans;
  }

  Document* document = nullptr;
};

}  // namespace vorlan::testing
