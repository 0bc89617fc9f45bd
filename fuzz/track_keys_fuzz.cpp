// Arbitrary bytes as the stored data of one built-in track type: the track's own
// data, then keys (time and record) until the data runs out or the stream fails.
// The keys read go into a sequence that is then evaluated, animated, copied and
// written again.
#include <cstdint>
#include <string>

#include "animation/animation_types.h"
#include "fuzz_file_support.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/os/file_table.h"
#include "scene/files/data_stream.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/files/file_header.h"
#include "scene/files/file_reader.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace {

using namespace vorlan;

class PlainObject : public SceneObject {
 public:
  int32_t GetType() override { return 5100; }
};

constexpr int32_t kTypes[] = {5201, 5202, 5203, 5204, 5205, 5206, 5207, 5208, 5209, 5210, 5211, 5212, 5213,
                              5214, 5215, 5216, 5217, 5218, 5219, 5220, 5221, 5222, 5223, 5224, 5225, 5227};
// Keys a run reads at most, so one input stays quick.
constexpr int32_t kMaxKeys = 64;

void ReadKeys(DataStream* stream, Track* track, Sequence* sequence, int32_t level) {
  for (int32_t i = 0; i < kMaxKeys && stream->GetBytesLeft() > 0 && !stream->GetError(); ++i) {
    Key* key = AllocKey(track);
    if (!key) return;
    Time time;
    stream->ReadTime(&time);
    key->SetTime(time);
    key->Read(stream, level, nullptr);
    if (stream->GetError() || !sequence->InsertKey(key)) key->Delete(1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = (RegisterAnimationTypes(), RegisterCameraLightTracks(), 1);
  (void)registered;
  if (size < 2) return 0;
  const int32_t type = kTypes[data[0] % std::size(kTypes)];
  const int32_t level = int32_t(int8_t(data[1]));
  const std::string& path = FuzzInputPath("track.vlx");
  if (!WriteOwnFileInput(path, "DOK5", data + 2, size - 2)) return 0;

  Document document;
  document.SetFps(25);
  SceneObject* object = new (4714) PlainObject();
  document.GetObjectList()->InsertFirst(object);
  Track* track = AllocTrack(type);
  if (!track) return 0;

  FileReader stream;
  FileHandle file = 0;
  if (OpenChunkFileForReading(path.c_str(), kFormDocument, &stream, &file) == 0) {
    track->ReadData(&stream, level);
    object->InsertTrack(track, 0);
    Sequence* sequence = AllocSequence(track);
    if (sequence) {
      ReadKeys(&stream, track, sequence, level);
      sequence->FitToKeys();
      if (!track->InsertSequence(sequence)) sequence->Delete(1);
    }
    FileClose(file);
  } else {
    object->InsertTrack(track, 0);
  }

  // Evaluate and copy what was read, and write it to a stream that keeps nothing.
  for (double seconds : {0.0, 0.5, 2.0, 30.0}) {
    Time t;
    t.SetSeconds(seconds);
    document.SetTime(t, 1, 1, 0, 0);
  }
  DataStream sink;
  char name[kTrackNameLength];
  track->GetName(name);
  track->WriteData(&sink);
  if (Track* copy = track->Clone(nullptr, 0)) {
    for (Sequence* s = copy->GetFirstSequence(); s; s = s->GetNext()) {
      for (Key* k = s->GetFirstKey(); k; k = k->GetNext()) k->Write(&sink, nullptr);
    }
    copy->Delete(1);
  }
  return 0;
}
