/*
 * Checks the light that CreateSunLight makes from a place and a time: its position, direction,
 * colour, strength and shadow setting, and the cases where no light may come back. The fixture
 * first makes sure that a light type is registered, since the function allocates its object
 * through the type system. The Sun helper fills the input, and Elevation turns the resulting
 * position back into an angle and deletes the light. Tests that call CreateSunLight themselves
 * must delete what they get.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/math/rotation.h"
#include "platform/os/type_registry.h"
#include "scene/files/data_stream.h"
#include "scene/enviroment_info.h"
#include "scene/light_data.h"
#include "scene/scene_object.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace sun_light_test {

constexpr double kDegree = std::numbers::pi / 180.0;

// The light type lives above the scene; this one carries the same record.
class StandInLight : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_LIGHT; }
  // CreateSunLight writes through this pointer, so it must give the address of a LightData that
  // lives as long as the object.
  void* GetData() override { return &data; }
  LightData data;
};

SceneObject* AllocStandInLight() {
  return new (4714) StandInLight();
}

class SunLightTest : public ::testing::Test {
 protected:
  // The registry outlasts a single test, so the type is registered only when no entry is found; a
  // type already there is kept.
  void SetUp() override {
    TypeEntry* entry = nullptr;
    if (!TypeRegistry::Find(OBJECT_LIGHT, &entry, TYPE_OBJECT))
      TypeRegistry::Register(OBJECT_LIGHT, TYPE_OBJECT, 0, reinterpret_cast<void*>(&AllocStandInLight));
  }

  // The latitude is in radians, and the day comes before the month.
  static SunData Sun(float latitude, int32_t hour, int32_t day, int32_t month, int32_t minutes = 0) {
    SunData sun;
    sun.latitude = latitude;
    sun.hour = hour;
    sun.day = day;
    sun.month = month;
    sun.minutes = minutes;
    return sun;
  }

  // Elevation in degrees of the light made for the sun, or NaN when none is made.
  static double Elevation(const SunData& sun) {
    SceneObject* light = CreateSunLight(sun);
    if (!light) return std::numeric_limits<double>::quiet_NaN();
    // The second axis points up and the sun sits on a sphere of radius 10000, so height / 10000 is
    // the sine of the elevation.
    const double e = std::asin(light->GetPosition().y / 10000.0) / kDegree;
    light->Delete(1);
    return e;
  }
};

TEST_F(SunLightTest, NoonAtTheEquinoxStandsAboveTheSouthAtNinetyMinusTheLatitude) {
  // The default record stands for noon on 21 September at 51 degrees north, which puts the sun at
  // 90 - 51 = 39 degrees.
  SceneObject* light = CreateSunLight(SunData{});
  ASSERT_NE(light, nullptr);
  EXPECT_STREQ(light->GetName(), "Sun");
  const Vector& p = light->GetPosition();
  EXPECT_NEAR(p.x, 10000.0 * std::cos(39.0 * kDegree), 0.5);
  EXPECT_NEAR(p.y, 10000.0 * std::sin(39.0 * kDegree), 0.5);
  EXPECT_NEAR(p.z, 0.0, 0.5);
  const LightData* data = static_cast<LightData*>(light->GetData());
  // The air mass is 4 / sin(39 degrees), about 6.36. The channels come out near 0.997, 1.001 and
  // 1.009, so blue is the brightest. It becomes 1, red is 0.997 / 1.009 = 0.988, and the strength
  // is 1.009 * 1.408 = 1.421.
  EXPECT_NEAR(data->strength, 1.4209, 0.0005);
  EXPECT_NEAR(data->color.x, 0.9883, 0.0005);
  EXPECT_NEAR(data->color.y, 0.9927, 0.0005);
  EXPECT_FLOAT_EQ(data->color.z, 1.0f);
  EXPECT_EQ(data->shadowmap, SHD_HARD);
  EXPECT_EQ(data->parallel, 1);
  EXPECT_EQ(data->distance, 10000.0f);
  // The light looks at the origin.
  Matrix m;
  HpbToMatrix(m, light->GetRotation().x, light->GetRotation().y, light->GetRotation().z);
  // The third axis of the rotation is the viewing direction. The position divided by the radius is
  // a unit vector, and its negative points back at the origin.
  EXPECT_NEAR(m.v3.x, -p.x / 10000.0, 1e-5);
  EXPECT_NEAR(m.v3.y, -p.y / 10000.0, 1e-5);
  EXPECT_NEAR(m.v3.z, -p.z / 10000.0, 1e-5);
  light->Delete(1);

  SunData noShadow;
  noShadow.shadow = 0;
  light = CreateSunLight(noShadow);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(static_cast<LightData*>(light->GetData())->shadowmap, SHD_NONE);
  light->Delete(1);

  // On day 264 the declination is 0, so latitude 0 must give 90 degrees and latitude 66 must give
  // 24.
  for (int32_t degrees = 0; degrees <= 66; degrees += 6) {
    EXPECT_NEAR(Elevation(Sun(float(degrees * kDegree), 12, 21, 9)), 90.0 - degrees, 1e-3) << degrees;
  }
}

TEST_F(SunLightTest, NoLightBelowTheHorizonOrForALatitudeThatIsNoNumber) {
  // At hour 0 the hour angle is half a turn, so the equinox sun stands as far below the horizon as
  // it stood above it at noon.
  for (int32_t degrees : {0, 30, 51, 65}) {
    EXPECT_TRUE(std::isnan(Elevation(Sun(float(degrees * kDegree), 0, 21, 9)))) << degrees;
  }
  // At the pole the equinox sun lies on the horizon (21 March a little below it).
  EXPECT_TRUE(std::isnan(Elevation(Sun(float(std::numbers::pi / 2.0), 12, 21, 3))));
  // The float nearest to pi / 2 is slightly larger than the constant used for the colatitude. The
  // elevation therefore comes out a hair below 0, and the test for a positive elevation refuses
  // it.
  EXPECT_TRUE(std::isnan(Elevation(Sun(float(std::numbers::pi / 2.0), 12, 21, 9))));
  EXPECT_EQ(CreateSunLight(Sun(std::numeric_limits<float>::quiet_NaN(), 12, 21, 9)), nullptr);
  EXPECT_EQ(CreateSunLight(Sun(std::numeric_limits<float>::infinity(), 12, 21, 9)), nullptr);

  // A record read from a file with a latitude that is no number.
  SunData sun;
  // The file layer has to carry the bad latitude without an error; the refusal is expected from
  // CreateSunLight.
  sun.latitude = std::numeric_limits<float>::quiet_NaN();
  EnviromentInfo stored;
  stored.sun = sun;
  const testing::Bytes bytes = testing::WrittenBytes([&](DataStream* s) { stored.Write(s); });
  EnviromentInfo read;
  ASSERT_EQ(testing::ReadFromBytes(bytes, [&](DataStream* s) { read.Read(s, 0); }), FILE_RESULT_OK);
  EXPECT_EQ(CreateSunLight(read.sun), nullptr);
}

TEST_F(SunLightTest, OddDatesGiveFiniteLightsAndLowSunsTurnRed) {
  // Months 0 and 13 are clamped to 1 and 12, while days and hours are not limited. The extreme
  // values would overflow in 32-bit sums, so the date arithmetic has to run in doubles.
  for (const SunData& sun : {Sun(0.5f, 12, 99, 0), Sun(0.5f, 12, 1, 13), Sun(0.5f, 12, 99, 13),
                             Sun(0.5f, 12, -2147483647, 6), Sun(0.5f, 2147483647, 2147483647, 7)}) {
    SceneObject* light = CreateSunLight(sun);
    // An odd date may well put the sun below the horizon; having no light is then a valid result.
    if (!light) continue;
    const LightData* data = static_cast<LightData*>(light->GetData());
    EXPECT_TRUE(std::isfinite(light->GetPosition().x) && std::isfinite(data->strength));
    EXPECT_TRUE(std::isfinite(data->color.x) && std::isfinite(data->color.z));
    light->Delete(1);
  }

  // A few minutes above the horizon the air mass is at its cap.
  SceneObject* low = CreateSunLight(Sun(float(51.0 * kDegree), 17, 21, 9, 58));
  ASSERT_NE(low, nullptr);
  const LightData* data = static_cast<LightData*>(low->GetData());
  // Blue fades fastest with the air mass and red slowest. Dividing by the brightest channel then
  // leaves red at exactly 1 and the others close to 0.
  EXPECT_FLOAT_EQ(data->color.x, 1.0f);
  EXPECT_LT(data->color.z, data->color.y);
  EXPECT_LT(data->color.y, 1e-6f);
  low->Delete(1);
}

}  // namespace sun_light_test
}  // namespace
}  // namespace vorlan
