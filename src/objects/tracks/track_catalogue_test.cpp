// The built-in track types as a whole: identity, passes and channels of all 26,
// and the camera and light keys' records through their chunks.
#include <gtest/gtest.h>

#include <cstring>

#include "animation/animation_test_support.h"
#include "animation/key_chunk_test_support.h"
#include "objects/tracks/camera_light_tracks.h"

namespace vorlan {
namespace {
namespace track_catalogue_test {

using testing::Bytes;

// Adds the camera and light types to those of the base fixture, so that the whole table below can
// be allocated. The registry is asked first because another suite in the same program may have
// added them already.
class TrackCatalogueTest : public testing::AnimationTypesTest {
 protected:
  static void SetUpTestSuite() {
    testing::AnimationTypesTest::SetUpTestSuite();
    TypeEntry* entry = nullptr;
    if (!TypeRegistry::Find(TRACK_CAMERA, &entry, TYPE_TRACK)) {
      ASSERT_EQ(RegisterCameraLightTracks(), 1);
    }
  }
};

TEST_F(TrackCatalogueTest, EveryTypeAnswersItsIdentityPassAndChannels) {
  // Short names for the movement bits, which can be combined: P | R marks a track that moves both
  // position and rotation.
  enum { P = MOVES_POSITION, S = MOVES_SCALE, R = MOVES_ROTATION };
  // One row per track type. The psr column is used twice, for IsPSRTrack and as the expected
  // answer of SetFromObject; values and version describe the key, not the track.
  struct Case {
    int32_t type;
    const char* name;
    int32_t pass;
    int32_t moves;
    int32_t psr;
    int32_t preroll;
    int32_t values;
    int32_t version;
  } cases[] = {
      {TRACK_VISIBILITY, "Visibility", 0, 0, 0, 1, 1, 0},
      {TRACK_POSITION, "Position", 0, P, 1, 1, 3, 0},
      {TRACK_SCALE, "Scale", 0, S, 1, 1, 3, 0},
      {TRACK_DIRECTION, "Direction", 0, R, 1, 1, 3, 0},
      {TRACK_SPLINE, "Spline", 1, P, 0, 1, 3, 0},
      {TRACK_TANGENTIAL_SPLINE, "Spline tan.", 0, P | R, 0, 1, 6, 0},
      {TRACK_KINEMATIC, "Inv. Kin.", 2, R, 0, 1, 3, 0},
      {TRACK_ALIGN_TO_PATH, "Align to path", 4, R, 0, 1, 1, 0},
      {TRACK_ALIGN_TO_OBJECT, "Align to object", 4, R, 0, 1, 3, 0},
      {TRACK_TEXTURE, "Texture", 0, 0, 0, 1, 13, 1},
      {TRACK_CAMERA, "Camera", 0, 0, 0, 1, 4, 0},
      {TRACK_ENVIROMENT, "Environment", 0, 0, 0, 1, 11, 0},
      {TRACK_LIGHT, "Light", 0, 0, 0, 1, 289, 3},
      {TRACK_MORPH, "Morphing", 3, 0, 0, 0, 0, 0},
      {TRACK_EXPLOSION, "Explosion", 3, 0, 0, 0, 0, 0},
      {TRACK_WIND, "Wind", 3, 0, 0, 0, 0, 0},
      {TRACK_PULSATE, "Pulsate", 1, 0, 0, 1, 0, 0},
      {TRACK_VIBRATE, "Vibrate", 1, 0, 0, 1, 0, 0},
      {TRACK_MELT, "Melt", 3, 0, 0, 0, 0, 0},
      {TRACK_TAPER, "Taper", 3, 0, 0, 0, 2, 0},
      {TRACK_TWIST, "Twist", 3, 0, 0, 0, 1, 0},
      {TRACK_BEND, "Bend", 3, 0, 0, 0, 1, 0},
      {TRACK_SHATTER, "Shatter", 3, 0, 0, 0, 0, 0},
      {TRACK_BOOLE, "Boolean", 3, 0, 0, 0, 0, 0},
      {TRACK_FORMULA, "Formula", 1, P | S | R, 0, 0, 0, 0},
      {TRACK_PLUGIN, "? ", 3, P | S | R, 0, 0, 20, 0},
  };
  for (const Case& c : cases) {
    Track* track = AllocTrack(c.type);
    ASSERT_NE(track, nullptr) << c.type;
    // A plug-in track answers its registered id; the file and registry know 5227.
    const int32_t type = c.type == TRACK_PLUGIN ? 0 : c.type;
    EXPECT_EQ(track->GetType(), type);
    // The base type keeps the real id even where GetType answers 0. Sequence and key ids are
    // counted from it, 100 and 200 higher: camera 5211 has sequence 5311 and key 5411.
    EXPECT_EQ(track->GetBaseType(), c.type);
    EXPECT_EQ(track->GetSequenceType(), c.type + 100);
    EXPECT_EQ(track->GetKeyType(), c.type + 200);
    char name[kTrackNameLength] = {};
    track->GetName(name);
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(track->GetPass(), c.pass) << c.type;
    EXPECT_EQ(track->MovesPosition(), (c.moves & P) != 0) << c.type;
    EXPECT_EQ(track->MovesScale(), (c.moves & S) != 0) << c.type;
    EXPECT_EQ(track->MovesRotation(), (c.moves & R) != 0) << c.type;
    EXPECT_EQ(track->IsPSRTrack(), c.psr) << c.type;
    EXPECT_EQ(track->RunsInPreroll(), c.preroll) << c.type;
    // The track itself stays at version 0 for each type; a record's level belongs to its key, 3
    // for light and 1 for texture.
    EXPECT_EQ(track->GetVersion(), 0);
    // The tracks pile up on the fixture's one object, so later types are inserted beside all the
    // earlier ones.
    object->InsertTrack(track, 0);
    Sequence* sequence = AllocSequence(track);
    Key* key = AllocKey(track);
    ASSERT_TRUE(sequence && key) << c.type;
    EXPECT_EQ(sequence->GetType(), c.type + 100);
    // Unlike their own ids, the track type that sequence and key report follows GetType, so it is
    // 0 for a plug-in track.
    EXPECT_EQ(sequence->GetTrackType(), type);
    EXPECT_EQ(key->GetType(), c.type + 200);
    EXPECT_EQ(key->GetTrackType(), type);
    EXPECT_EQ(key->GetValueCount(), c.values) << c.type;
    EXPECT_EQ(key->GetVersion(), c.version) << c.type;
    // The sequence goes into the track and the key into the sequence before SetFromObject, so that
    // the key stands below the object it is asked to record.
    ASSERT_EQ(track->InsertSequence(sequence), 1) << c.type;
    ASSERT_EQ(sequence->InsertKey(key), 1) << c.type;
    // On a plain object only position, scale and direction keys record. Every
    // key but an unbound plug-in key opens a dialog, tried with its own tests.
    EXPECT_EQ(key->SetFromObject(), c.psr) << c.type;
    if (c.type == TRACK_PLUGIN) {
      EXPECT_EQ(key->Edit(nullptr), 0);
    }
  }
  // An id without a registered type gives null, not some general track.
  EXPECT_EQ(AllocTrack(5226), nullptr);
}

TEST_F(TrackCatalogueTest, CameraAndLightKeysKeepTheirRecordsThroughTheirChunks) {
  Track* cameraTrack = AddTrack(TRACK_CAMERA);
  Track* lightTrack = AddTrack(TRACK_LIGHT);
  auto* camera = static_cast<CameraKey*>(AllocKey(cameraTrack));
  camera->data.SetFocal(35.0f);
  // Values other than the defaults go into both records, whole numbers such as dof and ring_type
  // among them, so that a field lost on the way shows.
  camera->data.SetFocus(CameraFocus{10.0f, 500.0f, 200.0f, 1});
  auto* light = static_cast<LightKey*>(AllocKey(lightTrack));
  light->data.color = Vector(0.5f, 0.25f, 1.0f);
  light->data.glows[2].size = 0.75f;
  light->data.ring_type = 3;
  for (Key* key : std::initializer_list<Key*>{camera, light}) {
    testing::KeyChunkHandler handler(key);
    const Bytes chunk = testing::WrittenBytes([&](DataStream* s) { handler.Write(s); });
    // The first byte of the chunk is the version of the key's record, the same 3 and 0 as in the
    // table above.
    EXPECT_EQ(chunk[0], key == light ? 3 : 0);
    Key* back = AllocKey(key == light ? lightTrack : cameraTrack);
    ASSERT_NE(back, nullptr);
    // The end chunk is added to a copy, because the bytes as first written are compared again
    // further down.
    Bytes list = chunk;
    testing::PutEndChunk(list);
    testing::KeyChunkHandler reader(back);
    EXPECT_EQ(testing::ReadFromBytes(list, [&](DataStream* s) { reader.Read(s); }), FILE_RESULT_OK);
    EXPECT_EQ(reader.answer, 1);
    testing::KeyChunkHandler again(back);
    // Writing the key that was read back must give the same bytes. That covers each stored field
    // without naming it here.
    EXPECT_EQ(testing::WrittenBytes([&](DataStream* s) { again.Write(s); }), chunk);
    // Sized for the light, which has 289 values against the camera's 4, so one buffer serves both
    // rounds.
    float values[LightData::kValueCount];
    back->GetValue(values, back->GetTime(), nullptr, 0.0f);
    // With no following key and a factor of 0 the key answers its own values. The first is color.x
    // for the light and the focal length for the camera, as set above.
    EXPECT_EQ(values[0], key == light ? 0.5f : 35.0f);
    back->Delete(1);
  }
  // These keys were never put into a sequence, so the test has to delete them itself.
  camera->Delete(1);
  light->Delete(1);
}

}  // namespace track_catalogue_test
}  // namespace
}  // namespace vorlan
