// A document holding a track of every built-in type through the document file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "animation/animation_types.h"
#include "animation/key_records_test_support.h"
#include "objects/camera_object.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/os/text.h"
#include "platform/os/type_registry.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/tags/document_tag_types.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {
namespace {
namespace track_document_file_test {

using testing::Bytes;

class TrackDocumentFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registration runs once per program, in the first test that gets here, and its result is
    // kept for later ones. Types that another suite may have registered are looked up before they
    // are added.
    static const bool registered = [] {
      TypeEntry* entry = nullptr;
      if (!TypeRegistry::Find(TAG_POINT, &entry, TYPE_TAG)) RegisterDataTagTypes();
      if (!TypeRegistry::Find(TRACK_POSITION, &entry, TYPE_TRACK)) RegisterAnimationTypes();
      if (!TypeRegistry::Find(TRACK_CAMERA, &entry, TYPE_TRACK)) RegisterCameraLightTracks();
      RegisterDocumentTagTypes();
      return RegisterCameraType() == 1 && RegisterDocumentFileType() == 1;
    }();
    ASSERT_TRUE(registered);
  }

  // Reader and writer have the same signature, so both go through here with the same settings. The
  // context lives only for the one call; the document stays with the caller.
  FileResult Run(FileResult (*step)(FileContext*), Document* document, const std::string& name) {
    FileContext context;
    context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
    context.mode = 0;
    StrCopyBounded(context.path, folder.Path(name).c_str(), kFileContextPathLength);
    context.document = document;
    return step(&context);
  }

  testing::TempFolder folder;
};

// Keys of the type with distinct records in two sequences.
void AddTrackOfType(SceneObject* object, int32_t type) {
  // A failed ASSERT leaves only this function, not the test that called it, which is why the
  // messages carry the type.
  Track* track = AllocTrack(type);
  ASSERT_NE(track, nullptr) << type;
  // A plug-in track starts without an identity, so it gets an id and a name before it is filled.
  if (type == TRACK_PLUGIN) static_cast<PluginTrack*>(track)->SetPlugin(0, 0, 9100, "Waves");
  object->InsertTrack(track, 0);
  for (int32_t part = 0; part < 2; ++part) {
    Sequence* sequence = AllocSequence(track);
    Time start, end;
    // Part 0 runs from 0 to 2 seconds and part 1 from 4 to 6, which leaves a gap between the
    // sequences. The keys sit on the borders, at 0 and 2 and at 4 and 6.
    sequence->SetStart(start.SetSeconds(4 * part));
    sequence->SetEnd(end.SetSeconds(4 * part + 2));
    ASSERT_EQ(track->InsertSequence(sequence), 1) << type;
    for (int32_t k = 0; k < 2; ++k) {
      Key* key = AllocKey(track);
      Time at;
      key->SetTime(at.SetSeconds(4 * part + 2 * k));
      if (type != TRACK_CAMERA && type != TRACK_LIGHT) {
        // The number runs from 0 to 3 over both sequences, so each of the four keys gets its own.
        // Camera and light keys are filled by the casts below instead.
        ASSERT_EQ(testing::FillDistinct(key, part * 2 + k), 1) << type;
      }
      if (auto* camera = dynamic_cast<CameraKey*>(key)) camera->data.SetFocal(20.0f + float(k));
      if (auto* light = dynamic_cast<LightKey*>(key)) light->data.glows[1].size = 0.5f + float(k);
      ASSERT_EQ(sequence->InsertKey(key), 1) << type;
    }
  }
}

bool Contains(const Bytes& bytes, const Bytes& part) {
  // Looks for part as one unbroken run of bytes, at any position.
  return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

TEST_F(TrackDocumentFileTest, EveryTrackTypeIsWrittenReadAndWrittenAgainByteForByte) {
  Document document;
  document.SetFps(25);
  // The object is a camera, and it carries all the tracks, including the light track, which does
  // not match its type.
  SceneObject* object = AllocObject(OBJECT_CAMERA);
  object->SetName("Animated");
  document.InsertObject(object, nullptr, nullptr, 0);
  for (int32_t type : testing::kAnimationTrackTypes) AddTrackOfType(object, type);
  AddTrackOfType(object, TRACK_CAMERA);
  AddTrackOfType(object, TRACK_LIGHT);
  ASSERT_EQ(Run(&DocumentWriter, &document, "first.vlx"), FILE_RESULT_OK);

  Document loaded;
  ASSERT_EQ(Run(&DocumentReader, &loaded, "first.vlx"), FILE_RESULT_OK);
  ASSERT_EQ(Run(&DocumentWriter, &loaded, "second.vlx"), FILE_RESULT_OK);
  const Bytes first = testing::ReadFileBytes(folder.Path("first.vlx"));
  // If reading lost or changed anything that the writer stores, the second file would differ from
  // the first.
  EXPECT_EQ(testing::ReadFileBytes(folder.Path("second.vlx")), first);

  // Each key chunk carries its record's level in the head byte.
  int32_t tracks = 0;
  for (Track* track = loaded.GetFirstObject()->GetFirstTrack(); track; track = track->GetNext()) {
    ++tracks;
    Key* key = track->GetFirstSequence() ? track->GetFirstSequence()->GetFirstKey() : nullptr;
    ASSERT_NE(key, nullptr) << track->GetBaseType();
    EXPECT_EQ(track->GetSequenceCount(), 2);
    Bytes head;
    // The version fills the top byte and the key type the rest. For the light key that is 3 << 24
    // | 5413, or 0x03001525.
    testing::PutLong(head, uint32_t(key->GetVersion()) << 24 | uint32_t(key->GetType()));
    EXPECT_TRUE(Contains(first, head)) << key->GetType();
  }
  // The shared list of animation types plus camera and light. The count also fails if the reader
  // drops a track.
  EXPECT_EQ(tracks, 26);
}

}  // namespace track_document_file_test
}  // namespace
}  // namespace vorlan
