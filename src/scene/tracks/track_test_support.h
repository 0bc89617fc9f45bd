#pragma once
// Stand-ins for the concrete track, sequence and key types of the animation, for
// the tests of the animation core: a vector track under the position ids (time
// curves are made of position keys) and a one-real track under the visibility
// ids, registered once per test program; and a fixture that places a track on an
// object of a 25 fps document.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/math/vector.h"
#include "platform/os/debug_trace.h"
#include "platform/os/file_table.h"
#include "platform/os/type_registry.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/files/file_format_test_support.h"
#include "scene/files/file_header.h"
#include "scene/files/file_reader.h"
#include "scene/object_type_ids.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan::testing {

inline constexpr int32_t kStandInMemoryTag = 4712;

template <int32_t Type>
class StandInTrack : public Track {
 public:
  int32_t GetType() override { return Type; }
  int32_t GetBaseType() override { return Type; }
  int32_t GetSequenceType() override { return Type + 100; }
  int32_t GetKeyType() override { return Type + 200; }
  int32_t HasPSRKeys() override { return Type == TRACK_POSITION; }
};

template <int32_t TrackType>
class StandInSequence : public Sequence {
 public:
  int32_t GetTrackType() override { return TrackType; }
  int32_t GetType() override { return TrackType + 100; }
};

class StandInVectorKey : public PSRKey {
 public:
  int32_t GetTrackType() override { return TRACK_POSITION; }
  int32_t GetType() override { return TRACK_POSITION + 200; }
};

class StandInRealKey : public Key {
 public:
  float value = 0.0f;
  int32_t GetTrackType() override { return TRACK_VISIBILITY; }
  int32_t GetType() override { return TRACK_VISIBILITY + 200; }
  void CopyData(Key* destination, RemapTable*) override {
    static_cast<StandInRealKey*>(destination)->value = value;
  }
  int32_t GetDataLevel() override { return 0; }
  int32_t GetValueCount() override { return 1; }
  int32_t GetValue(float* out, const Time&, Key*, float) override {
    out[0] = value;
    return 1;
  }
};

template <class Element, class Made>
Element* MakeStandIn() {
  return new (kStandInMemoryTag) Made();
}

// Registers the stand-ins unless the ids are taken already.
inline void RegisterStandInTypes() {
  TypeEntry* entry = nullptr;
  if (TypeRegistry::Find(TRACK_POSITION, &entry, TYPE_TRACK)) return;
  auto reg = [](int32_t id, int32_t kind, void* allocator) { TypeRegistry::Register(id, kind, 0, allocator); };
  reg(TRACK_POSITION, TYPE_TRACK, reinterpret_cast<void*>(&MakeStandIn<Track, StandInTrack<TRACK_POSITION>>));
  reg(TRACK_POSITION + 100, TYPE_SEQUENCE,
      reinterpret_cast<void*>(&MakeStandIn<Sequence, StandInSequence<TRACK_POSITION>>));
  reg(TRACK_POSITION + 200, TYPE_KEY, reinterpret_cast<void*>(&MakeStandIn<Key, StandInVectorKey>));
  reg(TRACK_VISIBILITY, TYPE_TRACK, reinterpret_cast<void*>(&MakeStandIn<Track, StandInTrack<TRACK_VISIBILITY>>));
  reg(TRACK_VISIBILITY + 100, TYPE_SEQUENCE,
      reinterpret_cast<void*>(&MakeStandIn<Sequence, StandInSequence<TRACK_VISIBILITY>>));
  reg(TRACK_VISIBILITY + 200, TYPE_KEY, reinterpret_cast<void*>(&MakeStandIn<Key, StandInRealKey>));
}

inline Time Frames(double frames, int32_t fps = 25) {
  Time t;
  t.Set(frames, fps);
  return t;
}

inline Time Seconds(double seconds) {
  Time t;
  t.SetSeconds(seconds);
  return t;
}

// Collects the developer texts while it lives.
class TraceCapture {
 public:
  TraceCapture() {
    SetDebugTraceSink([](const char* text, void* user) { static_cast<TraceCapture*>(user)->texts.push_back(text); },
                      this);
  }
  ~TraceCapture() { SetDebugTraceSink(nullptr, nullptr); }
  std::vector<std::string> texts;
};

// The bytes a writer puts into a file stream (behind the file header).
template <class WriteFn>
Bytes WrittenBytes(WriteFn write) {
  TempFolder folder;
  const std::string path = folder.Path("w.vlx");
  {
    FileReader stream;
    FileHandle file = 0;
    EXPECT_EQ(OpenChunkFileForWriting(path.c_str(), kFormDocument, &stream, &file), 0);
    write(&stream);
    EXPECT_EQ(stream.FinishSave(1), 0);
  }
  Bytes all = ReadFileBytes(path);
  return all.size() >= 16 ? Bytes(all.begin() + 16, all.end()) : Bytes();
}

// Runs a reader over the bytes as a file stream's content; the stream's error.
template <class ReadFn>
FileResult ReadFromBytes(const Bytes& body, ReadFn read) {
  TempFolder folder;
  const std::string path = folder.Path("r.vlx");
  WriteFileBytes(path, FileWithBody("DOK5", body));
  FileReader stream;
  FileHandle file = 0;
  EXPECT_EQ(OpenChunkFileForReading(path.c_str(), kFormDocument, &stream, &file), 0);
  read(&stream);
  FileClose(file);
  return stream.GetError();
}

// An object in a 25 fps document with a position track and a visibility track.
class TrackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandInTypes();
    document.SetFps(25);
    object = MakeObject();
    object->SetTypeEntry(&objectEntry);
    document.GetObjectList()->InsertFirst(object);
    position = AllocTrack(TRACK_POSITION);
    visibility = AllocTrack(TRACK_VISIBILITY);
    object->InsertTrack(position, 0);
    object->InsertTrack(visibility, 0);
  }

  class SceneObjectStandIn : public SceneObject {
   public:
    int32_t GetType() override { return OBJECT_POLYGON; }
  };
  static SceneObject* MakeObject() { return new (kStandInMemoryTag) SceneObjectStandIn(); }
  TypeEntry objectEntry{OBJECT_POLYGON, TYPE_OBJECT, 0, reinterpret_cast<void*>(&MakeObject)};

  // A sequence of the track from..to (in frames) holding the keys given.
  Sequence* AddSequence(Track* track, double fromFrame, double toFrame, int32_t loops = 0, int32_t soft = 0) {
    Sequence* sequence = AllocSequence(track);
    sequence->SetStart(Frames(fromFrame));
    sequence->SetEnd(Frames(toFrame));
    sequence->SetLoops(loops);
    sequence->SetSoft(soft);
    EXPECT_EQ(track->InsertSequence(sequence), 1);
    return sequence;
  }

  Key* AddVectorKey(Sequence* sequence, const Time& time, const Vector& value, const Vector& left = Vector(),
                    const Vector& right = Vector()) {
    Key* key = AllocKey(position);
    PSRKeyData* data = PSRKeyData::Of(key);
    data->value = value;
    data->left = left;
    data->right = right;
    key->SetTime(time);
    EXPECT_EQ(sequence->InsertKey(key), 1);
    return key;
  }

  Key* AddRealKey(Sequence* sequence, const Time& time, float value) {
    Key* key = AllocKey(visibility);
    static_cast<StandInRealKey*>(key)->value = value;
    key->SetTime(time);
    EXPECT_EQ(sequence->InsertKey(key), 1);
    return key;
  }

  Key* AddTimeKey(Sequence* sequence, float x, float y) {
    Key* key = AllocKey(position);
    PSRKeyData::Of(key)->value = Vector(x, y, 0.0f);
    if (!sequence->InsertTimeKey(key)) {
      key->Delete(1);
      return nullptr;
    }
    return key;
  }

  Vector PositionAt(const Time& t) {
    Vector out;
    position->Evaluate(t, &out.x);
    return out;
  }

  Document document;
  SceneObject* object = nullptr;
  Track* position = nullptr;
  Track* visibility = nullptr;
};

}  // namespace vorlan::testing
