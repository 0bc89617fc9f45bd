/*
 * Animates real camera and light objects through tracks and checks which settings blend, which
 * step with the key in force and which stay the object's own. The fixture builds a track with one
 * sequence and fills each key through a small function; a test then calls Animate at chosen frames
 * and reads the object's record. Further tests copy records from objects into keys and open the
 * camera dialog on a key. Keys with an empty fill function keep their default record, which serves
 * as the known starting state.
 */
#include "objects/tracks/camera_light_tracks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "animation/animation_test_support.h"
#include "objects/light_object.h"
#include "platform/gui/window_test_support.h"
#include "scene/tags/document_tag_types.h"

namespace vorlan {
namespace {
namespace camera_light_tracks_test {

using testing::Frames;

class CameraLightTrackTest : public testing::AnimationTypesTest {
 protected:
  // This hides the base class's function of the same name, so the base setup has to be called by
  // hand. The camera and light types are added only if the registry lacks them, since another
  // suite in the same program may have registered them already.
  static void SetUpTestSuite() {
    testing::AnimationTypesTest::SetUpTestSuite();
    TypeEntry* entry = nullptr;
    if (!TypeRegistry::Find(TRACK_CAMERA, &entry, TYPE_TRACK)) {
      ASSERT_EQ(RegisterCameraLightTracks(), 1);
    }
  }

  template <class Object>
  Object* AddObject() {
    // The document receives the object, and the tests use the returned pointer without deleting
    // it.
    auto* added = new (4713) Object();
    document.InsertObject(added, nullptr, nullptr, 0);
    return added;
  }

  // A track of the type on the owner with one sequence 0..100 frames.
  template <class K>
  Track* AddRecordTrack(SceneObject* owner, int32_t type, std::vector<std::pair<double, std::function<void(K*)>>> keys) {
    // K has to be the key class that belongs to type: the two are passed separately and nothing
    // here compares them. The owner may be an object of another kind, which the tests for
    // mismatched tracks rely on.
    Track* track = AllocTrack(type);
    owner->InsertTrack(track, 0);
    Sequence* sequence = AddSequence(track, 0, 100);
    for (auto& [frame, fill] : keys) AddKeyOf<K>(track, sequence, frame, fill);
    return track;
  }
};

TEST_F(CameraLightTrackTest, CameraProjectionStepsWhileTheFocalLengthBlends) {
  auto* camera = AddObject<CameraObject>();
  Track* track = AddRecordTrack<CameraKey>(camera, TRACK_CAMERA,
                                           {{0, [](CameraKey* k) {
                                               k->data.SetProjection(PROJECTION_PARALLEL);
                                               k->data.SetFocal(20.0f);
                                               k->data.dof = 2;
                                             }},
                                            {100, [](CameraKey* k) { k->data.SetFocal(120.0f); }}});
  // The focal length runs in a straight line from 20 to 120, so frame 50 gives 20 + 0.5 * 100 = 70
  // and frame 99 gives 119. Projection and dof hold the first key's settings up to frame 99 and
  // change at frame 100, where the second key with its defaults takes over.
  struct Case {
    double frame;
    float focal;
    int32_t projection, dof;
  } cases[] = {{0, 20, PROJECTION_PARALLEL, 2},
               {50, 70, PROJECTION_PARALLEL, 2},
               {99, 119, PROJECTION_PARALLEL, 2},
               {100, 120, PROJECTION_CENTRAL, 0}};
  for (const Case& c : cases) {
    track->Animate(&document, camera, Frames(c.frame));
    EXPECT_NEAR(camera->info.GetFocal(), c.focal, 1e-3f) << c.frame;
    EXPECT_EQ(camera->info.GetProjection(), c.projection) << c.frame;
    EXPECT_EQ(camera->info.GetFocus().dof, c.dof) << c.frame;
  }

  // A NaN in a key changes nothing; on a light the camera track does nothing.
  static_cast<CameraKey*>(track->GetFirstSequence()->GetFirstKey())->data.focal =
      std::numeric_limits<float>::quiet_NaN();
  track->Animate(&document, camera, Frames(50));
  // The loop left the camera at frame 100 with 120. A blend at frame 50 would give NaN here, so
  // the 120 shows that Apply returned before writing.
  EXPECT_FLOAT_EQ(camera->info.GetFocal(), 120.0f);
  auto* light = AddObject<LightObject>();
  const LightData before = light->data;
  track->Animate(&document, light, Frames(50));
  // Comparing the bytes of the whole record catches a change in any field.
  EXPECT_EQ(std::memcmp(&light->data, &before, sizeof before), 0);
}

TEST_F(CameraLightTrackTest, LightValuesBlendWhileFlagsAndKindsStep) {
  auto* light = AddObject<LightObject>();
  // These four settings are given values on the object and not in the keys, to show later that
  // animation leaves them alone.
  light->data.volumetric = 1;
  light->data.display_length = 77.0f;
  light->data.beams[1].beams = 9;
  light->data.beams[1].breaks = 4;
  Track* track = AddRecordTrack<LightKey>(light, TRACK_LIGHT,
                                          {{0, [](LightKey* k) {
                                              k->data.strength = 0.0f;
                                              k->data.spot = 1;
                                              k->data.shadowmap = SHD_HARD;
                                              k->data.reflexes[3].type = 5;
                                              k->data.beams[1].star_like = 1;
                                              k->data.beams[1].type = 2;
                                            }},
                                           {100, [](LightKey* k) { k->data.strength = 1.0f; }}});
  track->Animate(&document, light, Frames(50));
  const LightData& d = light->data;
  // Halfway between strength 0 and 1. The flags and kinds below come unblended from the key at
  // frame 0, which is still in force.
  EXPECT_NEAR(d.strength, 0.5f, 1e-5f);
  EXPECT_EQ(d.spot, 1);
  EXPECT_EQ(d.shadowmap, SHD_HARD);
  EXPECT_EQ(d.reflexes[3].type, 5);
  EXPECT_EQ(d.beams[1].star_like, 1);
  EXPECT_EQ(d.beams[1].type, 2);
  EXPECT_EQ(d.volumetric, 1) << "the object's own";
  EXPECT_FLOAT_EQ(d.display_length, 77.0f) << "the object's own";
  EXPECT_EQ(d.beams[1].beams, 9) << "the object's own";
  EXPECT_EQ(d.beams[1].breaks, 4) << "the object's own";

  track->Animate(&document, light, Frames(100));
  // The second key set only its strength, so spot and the reflex type drop to the defaults of a
  // new record.
  EXPECT_EQ(light->data.spot, 0);
  EXPECT_EQ(light->data.reflexes[3].type, LightData().reflexes[3].type);
}

TEST_F(CameraLightTrackTest, KeysRecordOnlyTheirOwnKindOfObject) {
  auto* camera = AddObject<CameraObject>();
  auto* light = AddObject<LightObject>();
  camera->info.SetFocal(33.0f);
  light->data.color = Vector(0.1f, 0.2f, 0.3f);
  light->data.glows[4].type = 3;
  light->data.dust = 0.5f;

  // Two tracks match their owner and two are crossed, a light track on the camera and a camera
  // track on the light. The track type does not stop the insertion; it is the key that refuses to
  // record.
  Track* onCamera = AddRecordTrack<CameraKey>(camera, TRACK_CAMERA, {{0, [](CameraKey*) {}}});
  Track* lightOnCamera = AddRecordTrack<LightKey>(camera, TRACK_LIGHT, {{0, [](LightKey*) {}}});
  Track* onLight = AddRecordTrack<LightKey>(light, TRACK_LIGHT, {{0, [](LightKey*) {}}});
  Track* cameraOnLight = AddRecordTrack<CameraKey>(light, TRACK_CAMERA, {{0, [](CameraKey*) {}}});
  auto keyOf = [](Track* track) { return track->GetFirstSequence()->GetFirstKey(); };

  EXPECT_EQ(keyOf(onCamera)->SetFromObject(), 1);
  EXPECT_FLOAT_EQ(static_cast<CameraKey*>(keyOf(onCamera))->data.GetFocal(), 33.0f);
  EXPECT_EQ(keyOf(onLight)->SetFromObject(), 1);
  const LightData& copied = static_cast<LightKey*>(keyOf(onLight))->data;
  EXPECT_EQ(std::memcmp(&copied, &light->data, sizeof copied), 0) << "the whole record";

  const LightData fresh;
  // A refused copy must leave the key's record untouched, so it still equals a fresh one. For the
  // camera key that means the default focal length of 50, not a value taken from the light.
  EXPECT_EQ(keyOf(lightOnCamera)->SetFromObject(), 0);
  EXPECT_EQ(std::memcmp(&static_cast<LightKey*>(keyOf(lightOnCamera))->data, &fresh, sizeof fresh), 0);
  EXPECT_EQ(keyOf(cameraOnLight)->SetFromObject(), 0);
  EXPECT_FLOAT_EQ(static_cast<CameraKey*>(keyOf(cameraOnLight))->data.GetFocal(), 50.0f);
}

TEST_F(CameraLightTrackTest, CameraKeyEditsItsRecordInTheCameraDialog) {
  auto* camera = AddObject<CameraObject>();
  Track* track = AddRecordTrack<CameraKey>(camera, TRACK_CAMERA, {{0, [](CameraKey* k) { k->data.SetFocal(40.0f); }}});
  Key* key = track->GetFirstSequence()->GetFirstKey();
  // The handler does nothing with the dialog, which counts as cancelling: Edit returns 0 and the
  // key keeps its 40.
  WhenValueDialogShown([](ValueDialog*) {});  // cancelled
  EXPECT_EQ(key->Edit(nullptr), 0);
  EXPECT_FLOAT_EQ(static_cast<CameraKey*>(key)->data.GetFocal(), 40.0f);
  // A key that was never inserted has no document, so Edit returns 0 before any dialog opens and
  // needs no handler.
  CameraKey free;
  EXPECT_EQ(free.Edit(nullptr), 0) << "in no document";
}

}  // namespace camera_light_tracks_test
}  // namespace
}  // namespace vorlan
