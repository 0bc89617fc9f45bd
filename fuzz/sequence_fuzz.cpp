// Arbitrary bytes as a sequence's stored form inside an own-format file; the
// sequence read then goes into a track and is evaluated, its time curve mapped.
#include <cstdint>
#include <cstring>
#include <string>

#include "animation/animation_types.h"
#include "fuzz_file_support.h"
#include "platform/math/vector.h"
#include "platform/os/file_table.h"
#include "platform/os/type_registry.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/files/file_header.h"
#include "scene/files/file_reader.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace {

using namespace vorlan;

// The least object that can carry a track: it adds nothing but a type number.
class PlainObject : public SceneObject {
 public:
  int32_t GetType() override { return 5100; }
};

// Takes over the sequence: the track holds it after a successful insert, otherwise it is deleted
// here, so the caller must not use it afterwards.
void Exercise(Sequence* sequence, Track* track, float where) {
  for (float f : {0.0f, 0.25f, where, 1.0f}) {
    sequence->MapTimeCurve(f);
    sequence->GetTimeCurveSlope(f);
  }
  if (!track->InsertSequence(sequence)) {
    sequence->Delete(1);
    return;
  }
  for (int i = 0; i < 2; ++i) {
    Key* key = AllocKey(track);
    if (!key) break;
    PSRKeyData::Of(key)->value = Vector(float(i), where, 1.0f);
    // The first key sits at the sequence's start and the second at its end, with x going from 0 to
    // 1.
    Time t = sequence->GetStart();
    if (i) t = sequence->GetEnd();
    key->SetTime(t);
    if (!sequence->InsertKey(key)) key->Delete(1);
  }
  Time t;
  t.SetSeconds(where);
  Vector out;
  track->Evaluate(t, &out.x);
  // The second evaluation lies where seconds past the sequence's end.
  Time::Add(t, t, sequence->GetEnd());
  track->Evaluate(t, &out.x);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static initialiser registers the types once per process, however many inputs follow.
  static const int registered = (RegisterAnimationTypes(), 1);
  (void)registered;
  if (size < 1) return 0;
  const int32_t level = int32_t(data[0] % 3) - 1;
  const std::string& path = FuzzInputPath("input.vlx");
  if (!WriteOwnFileInput(path, "DOK5", data + 1, size - 1)) return 0;

  Document document;
  document.SetFps(int32_t(data[0]));
  SceneObject* object = new (4714) PlainObject();
  document.GetObjectList()->InsertFirst(object);
  Track* track = AllocTrack(TRACK_POSITION);
  if (!track) return 0;
  object->InsertTrack(track, 0);
  Sequence* sequence = AllocSequence(track);
  if (!sequence) return 0;

  FileReader stream;
  FileHandle file = 0;
  // If the file does not open, the sequence is exercised as allocated.
  if (OpenChunkFileForReading(path.c_str(), kFormDocument, &stream, &file) == 0) {
    sequence->ReadData(&stream, level);
    FileClose(file);
  }
  float where = 0.5f;
  // These four bytes are also the tail of the file written above; the size check keeps them clear
  // of the first byte.
  if (size >= 5) std::memcpy(&where, data + size - 4, 4);
  // Written as a negated range so that NaN, which fails both comparisons, falls back to 0.5 too.
  if (!(where > -1e6f && where < 1e6f)) where = 0.5f;
  Exercise(sequence, track, where);
  return 0;
}
