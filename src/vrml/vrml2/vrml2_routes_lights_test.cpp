/*
 * Checks how VRML 2 text loads: ROUTE chains must become key frame tracks, and light nodes must
 * become light objects with the right frame and settings. Each fixture test builds a small scene
 * as a string, loads it into a new document, finds objects by their DEF names and compares tracks
 * or light data with fixed numbers. Expected vectors have x and z exchanged against the VRML text,
 * so 1 0 0 there is (0, 0, 1) here. The last test needs no document and calls DirectionToMatrix
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "animation/animation_types.h"
#include "filters/kit/kit_test_support.h"
#include "objects/camera_object.h"
#include "objects/light_object.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/math/matrix.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"
#include "scene/tracks/key.h"
#include "scene/light_data.h"
#include "scene/settings/preferences_record.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "vrml/vrml2/vrml2_load.h"
#include "vrml/vrml2/vrml2_test_support.h"

namespace vorlan::testing {
namespace {
namespace vrml2_routes_lights_test {

class Vrml2RoutesLightsTest : public Vrml2Test {
 protected:
  // The object, track and animation types have to be registered before a load can create them. A
  // failed ASSERT here makes gtest skip the test body.
  void SetUp() override {
    RegisterKitTypes();
    ASSERT_EQ(RegisterCameraType(), 1);
    ASSERT_EQ(RegisterLightType(), 1);
    RegisterAnimationTypes();
    RegisterCameraLightTracks();
  }
  FileResult Load(const std::string& body, float factor = 1.0f) {
    // The old document is destroyed before the new one is built, so an object pointer from an
    // earlier Load dangles afterwards. Tests that load twice call Find again.
    doc.reset();
    doc.emplace();
    return LoadText(body, &*doc, factor);
  }
  SceneObject* Find(const char* name) { return doc->FindObject(name); }
  std::optional<Document> doc;
};

struct KeyAt {
  float time;
  Vector value;
};

// Flattens the first sequence of a track into times and vectors. A missing track or sequence gives
// an empty list, so a size check fails instead of the test crashing. The cast to PSRKey limits it
// to position, scale and rotation tracks.
std::vector<KeyAt> Keys(Track* track) {
  std::vector<KeyAt> keys;
  if (!track || !track->GetFirstSequence()) return keys;
  for (Key* k = track->GetFirstSequence()->GetFirstKey(); k; k = k->GetNext())
    keys.push_back({k->GetTime().Get(), static_cast<PSRKey*>(k)->data.value});
  return keys;
}

// The fragments are joined in this order because a ROUTE looks its nodes up while it is being
// read: T and P must already be defined when kToP names them.
constexpr const char* kTimer = "DEF T TimeSensor { cycleInterval 4 }\n";
constexpr const char* kMover = "DEF P PositionInterpolator { key [0 0.5 1] keyValue [0 0 0, 1 0 0, 1 1 0] }\n";
constexpr const char* kToP = "ROUTE T.fraction_changed TO P.set_fraction\n";

TEST_F(Vrml2RoutesLightsTest, TimedInterpolatorGivesPositionKeysInSceneOrder) {
  ASSERT_EQ(Load(std::string("DEF X Transform { }\n") + kTimer + kMover + kToP +
                 "ROUTE P.value_changed TO X.set_translation\n"),
            FILE_RESULT_OK);
  SceneObject* x = Find("X");
  ASSERT_NE(x, nullptr);
  const std::vector<KeyAt> keys = Keys(x->FindTrack(TRACK_POSITION));
  ASSERT_EQ(keys.size(), 3u);
  // Key fractions times the cycleInterval of 4 give the seconds: 0, 0.5 and 1 become 0, 2 and 4.
  const float times[] = {0, 2, 4};
  // The third key value, 1 1 0, becomes (0, 1, 1) once x and z are exchanged.
  const Vector values[] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(keys[i].time, times[i], 1e-4) << i;
    EXPECT_NEAR(keys[i].value.x, values[i].x, 1e-6) << i;
    EXPECT_NEAR(keys[i].value.y, values[i].y, 1e-6) << i;
    EXPECT_NEAR(keys[i].value.z, values[i].z, 1e-6) << i;
  }
  EXPECT_NEAR(x->FindTrack(TRACK_POSITION)->GetFirstSequence()->GetEnd().Get(), 4.0f, 1e-4);
  // Positions take the factor as the Transform's translation does.
  ASSERT_EQ(Load(std::string("DEF X Transform { }\n") + kTimer + kMover + kToP +
                     "ROUTE P.value_changed TO X.set_translation\n",
                 100.0f),
            FILE_RESULT_OK);
  // The second key value, 1 0 0, times the factor 100 must be 100 on the scene's z.
  EXPECT_NEAR(Keys(Find("X")->FindTrack(TRACK_POSITION))[1].value.z, 100.0f, 1e-3);
}

// Each body breaks one link of the chain from timer to interpolator to field. The load must still
// succeed, since a route that cannot be played is no file error, and X must be left without a
// track.
TEST_F(Vrml2RoutesLightsTest, RoutesThatCannotAnimateAddNothing) {
  const struct {
    std::string body;
    const char* what;
  } cases[] = {
      {std::string(kTimer) + kMover + "ROUTE P.value_changed TO X.set_translation\n" + kToP, "routes reversed"},
      {std::string(kTimer) + kMover + kToP + "ROUTE P.value_changed TO X.translation\n", "no set_ prefix"},
      {std::string(kTimer) + kMover + kToP + "ROUTE P.value_changed TO X.set_center\n", "set_center"},
      {std::string(kTimer) + "DEF P ScalarInterpolator { key [0 1] keyValue [0 1] }\n" + kToP +
           "ROUTE P.value_changed TO X.set_translation\n",
       "scalar keys"},
      {std::string(kTimer) + "DEF P OrientationInterpolator { key [0 1] keyValue [0 1 0 1, 0 1 0 2] }\n" + kToP +
           "ROUTE P.value_changed TO X.set_scale\n",
       "rotations into a scale"},
      {std::string("DEF T Group { }\n") + kMover + kToP + "ROUTE P.value_changed TO X.set_translation\n",
       "no time sensor"},
      {std::string(kTimer) + "DEF P PositionInterpolator { }\n" + kToP +
           "ROUTE P.value_changed TO X.set_translation\n",
       "empty key lists"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Load("DEF X Transform { }\n" + c.body), FILE_RESULT_OK) << c.what;
    EXPECT_EQ(Find("X")->GetFirstTrack(), nullptr) << c.what;
  }
}

// Fractions and values of 1e39 exceed the float range of about 3.4e38, so unguarded they would
// become infinite times or components in the tracks.
TEST_F(Vrml2RoutesLightsTest, OddKeyListsGiveFiniteKeys) {
  // More values than keys: the extras land at the start time; keys beyond the numbers are dropped.
  ASSERT_EQ(Load(std::string("DEF X Transform { }\n") + kTimer +
                 "DEF P PositionInterpolator { key [1e39 1] keyValue [1 0 0, 2 0 0, 3 0 0] }\n"
                 "DEF S PositionInterpolator { key [0 1] keyValue [1 1e39 1, 2 2 2] }\n" +
                 kToP + "ROUTE T.fraction_changed TO S.set_fraction\n" +
                 "ROUTE P.value_changed TO X.set_translation\nROUTE S.value_changed TO X.set_scale\n"),
            FILE_RESULT_OK);
  const std::vector<KeyAt> position = Keys(Find("X")->FindTrack(TRACK_POSITION));
  // Three values for two fractions end as two keys. The second fraction gives 1 * 4 = 4 seconds;
  // the surplus value 3 0 0 falls on time 0 and replaces what was there.
  ASSERT_EQ(position.size(), 2u);
  EXPECT_EQ(position[0].time, 0.0f);
  EXPECT_EQ(position[0].value.z, 3.0f) << "the last value at time 0 wins";
  EXPECT_EQ(position[1].time, 4.0f);
  const std::vector<KeyAt> scale = Keys(Find("X")->FindTrack(TRACK_SCALE));
  ASSERT_FALSE(scale.empty());
  for (const KeyAt& k : scale) {
    EXPECT_TRUE(std::isfinite(k.time) && std::isfinite(k.value.x) && std::isfinite(k.value.y) &&
                std::isfinite(k.value.z));
  }
  // The last value is 2 2 2, so the exchange of axes does not matter to this check.
  EXPECT_EQ(scale.back().value.x, 2.0f);
}

TEST_F(Vrml2RoutesLightsTest, TurnsPastHalfATurnStayContinuous) {
  ASSERT_EQ(Load(std::string("DEF X Transform { }\n") + kTimer +
                 "DEF R OrientationInterpolator { key [0 0.25 0.5 0.75 1] "
                 "keyValue [0 1 0 0, 0 1 0 1.5, 0 1 0 3, 0 1 0 4.5, 0 1 0 6] }\n"
                 "ROUTE T.fraction_changed TO R.set_fraction\nROUTE R.value_changed TO X.set_rotation\n"),
            FILE_RESULT_OK);
  const std::vector<KeyAt> keys = Keys(Find("X")->FindTrack(TRACK_DIRECTION));
  ASSERT_EQ(keys.size(), 5u);
  for (size_t i = 1; i < keys.size(); ++i) {
    EXPECT_NEAR(std::fabs(keys[i].value.x - keys[i - 1].value.x), 1.5f, 1e-3) << i;
  }
  // Equal steps alone would also fit headings that swing back and forth; a total of 6 shows that
  // all four steps go the same way.
  EXPECT_NEAR(std::fabs(keys[4].value.x - keys[0].value.x), 6.0f, 1e-3);
}

TEST_F(Vrml2RoutesLightsTest, LightsArePlacedAimedAndSetUp) {
  ASSERT_EQ(Load("DirectionalLight { }\n", 100.0f), FILE_RESULT_OK);
  SceneObject* light = doc->GetFirstObject();
  ASSERT_NE(light, nullptr);
  EXPECT_STREQ(light->GetName(), "Light");
  Matrix m;
  light->GetLocalMatrix(m);
  // The default direction 0 0 -1 becomes (-1, 0, 0) in the scene and must appear as the third
  // axis; the other two rows fix the roll about it.
  const Vector expected[] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
  const Vector* axes[] = {&m.v1, &m.v2, &m.v3};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(axes[i]->x, expected[i].x, 1e-6) << i;
    EXPECT_NEAR(axes[i]->y, expected[i].y, 1e-6) << i;
    EXPECT_NEAR(axes[i]->z, expected[i].z, 1e-6) << i;
  }
  EXPECT_EQ(static_cast<LightData*>(light->GetData())->parallel, 1);

  // All cases load with factor 100, which shows what is scaled: location 1 0 0 arrives as z = 100,
  // while radius 7 stays 7. Fields left out take the VRML defaults, such as radius 100 and a
  // cutOffAngle of pi/4, which doubles to 1.570796.
  const struct {
    const char* node;
    Vector position;
    int32_t spot, parallel, nolight;
    float angle, radius, strength;
  } cases[] = {
      {"DEF Lamp PointLight { location 1 0 0 intensity 0.5 }", {0, 0, 100}, 0, 0, 0, 0.5236f, 100, 0.5f},
      // The cone is twice cutOffAngle (the angle from the direction to the
      // edge, at most a quarter turn), whatever beamWidth says: our writer's
      // spots (no beamWidth) and other programs' keep their cones.
      {"DEF Lamp SpotLight { radius 7 }", {0, 0, 0}, 1, 0, 0, 1.570796f, 7, 1},
      {"DEF Lamp SpotLight { cutOffAngle 0.4 }", {0, 0, 0}, 1, 0, 0, 0.8f, 100, 1},
      {"DEF Lamp SpotLight { cutOffAngle 0.4 beamWidth 1.2 }", {0, 0, 0}, 1, 0, 0, 0.8f, 100, 1},
      {"DEF Lamp SpotLight { cutOffAngle 1.6 beamWidth 0.2 on FALSE }", {0, 0, 0}, 1, 0, 1, 3.141593f, 100, 1},
      {"DEF Lamp PointLight { on FALSE color 1 0 0 }", {0, 0, 0}, 0, 0, 1, 0.5236f, 100, 1},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Load(std::string(c.node) + "\n", 100.0f), FILE_RESULT_OK) << c.node;
    SceneObject* lamp = Find("Lamp");
    ASSERT_NE(lamp, nullptr) << c.node;
    auto* data = static_cast<LightData*>(lamp->GetData());
    EXPECT_NEAR(lamp->GetPosition().x, c.position.x, 1e-4) << c.node;
    EXPECT_NEAR(lamp->GetPosition().z, c.position.z, 1e-4) << c.node;
    EXPECT_EQ(data->spot, c.spot) << c.node;
    EXPECT_EQ(data->parallel, c.parallel) << c.node;
    EXPECT_EQ(data->nolight, c.nolight) << c.node;
    EXPECT_NEAR(data->angle, c.angle, 1e-5) << c.node;
    EXPECT_NEAR(data->radius, c.radius, 1e-5) << c.node;
    EXPECT_NEAR(data->strength, c.strength, 1e-6) << c.node;
  }
  // A spot aims its third axis along its direction: VRML -z is the scene's -x.
  ASSERT_EQ(Load("DEF Lamp SpotLight { direction 0 -1 0 }\n"), FILE_RESULT_OK);
  Find("Lamp")->GetLocalMatrix(m);
  EXPECT_NEAR(m.v3.y, -1.0f, 1e-6);
}

// The directions include lengths other than 1 and one straight along y, where a frame made by
// crossing with the y axis would collapse.
TEST(Vrml2DirectionToMatrix, GivesAnOrthonormalFrameAlongTheDirection) {
  const Vector directions[] = {{0, 0, 1}, {1, 0, 0}, {-2, 0, 0}, {0, 3, 0}, {1, 1, 1}, {0, 0, 0}};
  for (const Vector& d : directions) {
    Matrix m;
    DirectionToMatrix(m, d);
    const float length = Vector::Length(d);
    // A zero direction has no axis to aim along: the third axis must be zero too, and the checks
    // below would divide by this length.
    if (length == 0.0f) {
      EXPECT_EQ(Vector::Length(m.v3), 0.0f);
      continue;
    }
    // Dividing by the length removes the input's scale: for (0, 3, 0) and a third axis of (0, 1,
    // 0) this is 3 / 3 = 1.
    EXPECT_NEAR(VectorDot(m.v3, d) / length, 1.0f, 1e-5);
    EXPECT_NEAR(Vector::Length(m.v1), 1.0f, 1e-5);
    EXPECT_NEAR(Vector::Length(m.v2), 1.0f, 1e-5);
    EXPECT_NEAR(VectorDot(m.v1, m.v2), 0.0f, 1e-5);
    EXPECT_NEAR(VectorDot(m.v1, m.v3), 0.0f, 1e-5);
  }
}

}  // namespace vrml2_routes_lights_test
}  // namespace
}  // namespace vorlan::testing
