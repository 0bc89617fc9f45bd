#include "render/prepare/light_preparation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/prepare/prepare_test_support.h"

namespace vorlan {
namespace {
namespace light_preparation_test {

using testing::PinholeView;
using testing::PrepareScene;

class LightPreparationTest : public ::testing::Test {
 protected:
  // A visible point light at the position with the radii and decay mode.
  RenderLight& AddVisible(Vector position, Vector radii, uint8_t mode) {
    RenderLight& l = s.AddLight({1, 1, 1}, 0);
    l.matrix.offset = position;
    l.visibleRadii = radii;
    l.visibleMode = mode;
    l.rate = 1.0f;
    return l;
  }
  SampleBox Prepare(const ViewMapping& view = PinholeView()) {
    RenderSceneData scene = s.Scene();
    scene.firstIlluminating = s.lights.data();
    scene.illuminatingCount = int32_t(s.lights.size());
    scene.firstVisible = s.lights.data();
    scene.visibleCount = int32_t(s.lights.size());
    scene.lensLights = lens.data();
    scene.lensLightCount = int32_t(lens.size());
    SampleBox rect;
    PrepareLightsOf(scene, &s.params, view, &rect);
    return rect;
  }
  static void ExpectRectangle(const RenderLight& l, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    EXPECT_EQ(l.sampleX1, x1);
    EXPECT_EQ(l.sampleY1, y1);
    EXPECT_EQ(l.sampleX2, x2);
    EXPECT_EQ(l.sampleY2, y2);
  }

  PrepareScene s;
  std::vector<LensLight> lens;
};

TEST_F(LightPreparationTest, OnlyAColouredLightSwitchesTheAutomaticLightOff) {
  s.params.autoLight = 1;
  s.AddLight({0, 0, 0}, 0);
  s.AddLight({0, 0, 0}, 0);
  Prepare();
  EXPECT_EQ(s.params.autoLight, 1);
  s.lights[1].colour = Vector(0, 0.1f, 0);
  Prepare();
  EXPECT_EQ(s.params.autoLight, 0);
}

TEST_F(LightPreparationTest, ConeValuesAndInverseMatrices) {
  RenderLight& spot = s.AddLight({1, 1, 1}, 0);
  spot.spot = 1;
  spot.angle = 1.0f;
  spot.matrix = Matrix(Vector(1, 2, 3), Vector(0, 2, 0), Vector(-2, 0, 0), Vector(0, 0, 2));
  RenderLight& flat = s.AddLight({1, 1, 1}, 0);
  flat.matrix.v3 = Vector();
  s.lights[1].parallel = 1;
  s.lights[1].radius = 3.0f;
  s.lights[1].spot = 1;
  Prepare();
  EXPECT_FLOAT_EQ(s.lights[0].coneValue, -std::cos(0.5f));
  EXPECT_FLOAT_EQ(s.lights[1].coneValue, 9.0f);
  Matrix back;
  MatrixMul(back, s.lights[0].matrix, s.lights[0].inverseMatrix);
  EXPECT_NEAR(back.offset.x, 0.0f, 1e-6f);
  EXPECT_NEAR(back.v1.x, 1.0f, 1e-6f);
  EXPECT_NEAR(back.v2.x, 0.0f, 1e-6f);
  EXPECT_TRUE(MatrixSameBits(s.lights[1].inverseMatrix, Matrix()));  // singular: identity
}

TEST_F(LightPreparationTest, VolumeValuesAndTheSphereMode) {
  RenderLight& sphere = AddVisible({0, 0, 500}, {100, 100.0004f, 99.9998f}, VISIBLE_LIGHT_XYZ_DECREASING);
  sphere.rate = 0.0001f;
  AddVisible({0, 0, 500}, {100, 100, 100}, VISIBLE_LIGHT_XYZ_DECREASING).rate = 1.0f;
  AddVisible({0, 0, 500}, {100, 100, 100}, VISIBLE_LIGHT_XY_DECREASING);
  AddVisible({0, 0, 500}, {100, 50, 100}, VISIBLE_LIGHT_Z_DECREASING);
  AddVisible({0, 0, 500}, {100, 50, 100}, VISIBLE_LIGHT_XYZ_DECREASING);
  Prepare();
  EXPECT_EQ(s.lights[0].visibleMode, VISIBLE_LIGHT_SPHERE);
  EXPECT_FLOAT_EQ(s.lights[0].rate, 0.001f);
  const double pi = 3.14159265358979323846;
  // The mean radius of three radii is 100 x 3 x 0.33333333.
  EXPECT_NEAR(s.lights[1].decayNormalisation, (1.0 / 100.0) / (2.0 * (pi / 4.0 - 0.5)), 1e-9);
  EXPECT_DOUBLE_EQ(s.lights[1].inverseRadiusXSquared, 1e-4);
  EXPECT_DOUBLE_EQ(s.lights[1].meanRadius, 100.0 * 3 * 0.33333333);
  // XY and Z decay keep the whole region; uneven XYZ is bounded by its box.
  ExpectRectangle(s.lights[2], 0, 0, 639, 479);
  ExpectRectangle(s.lights[3], 0, 0, 639, 479);
  EXPECT_EQ(s.lights[4].visibleMode, VISIBLE_LIGHT_XYZ_DECREASING);
  // Corners at x = +-100, y = +-50, nearest z = 400: 320 +- 10000 / 400.05.
  ExpectRectangle(s.lights[4], 295, 227, 344, 252);
}

TEST_F(LightPreparationTest, AVolumeAcrossTheCameraPlaneIsBoundedByItsFlattenedCube) {
  // A flat box (rz 1) whose ends reach behind the camera, turned so that its
  // own corners would stay near the centre of the picture.
  RenderLight& l = AddVisible({0, 0, 2}, {1, 1, 40}, VISIBLE_LIGHT_XYZ_DECREASING);
  l.matrix.v3 = Vector(0, 0, 1);
  const SampleBox rect = Prepare();
  // The cube of half size 40 around (0, 0, 2): its near corners lie on the
  // plane, 40 / 0.05 samples out, so the rectangle is the whole region.
  ExpectRectangle(s.lights[0], 0, 0, 639, 479);
  EXPECT_EQ(rect.x1, 0);
  EXPECT_EQ(rect.y2, 479);

  // Wholly behind: empty; in an axis view the same box is projected as it is.
  s.lights[0].matrix.offset = Vector(0, 0, -100);
  s.lights[0].visibleMode = VISIBLE_LIGHT_XYZ_DECREASING;
  Prepare();
  ExpectRectangle(s.lights[0], kSampleBoxEmpty, kSampleBoxEmpty, kSampleBoxEmpty, kSampleBoxEmpty);
  s.lights[0].visibleMode = VISIBLE_LIGHT_XYZ_DECREASING;
  Prepare(PinholeView(0));
  EXPECT_NE(s.lights[0].sampleX1, kSampleBoxEmpty);
}

TEST_F(LightPreparationTest, RadiiOfZeroOrNanShowNoVisibleLight) {
  const float nan = std::nanf("");
  AddVisible({0, 0, 500}, {0, 0, 0}, VISIBLE_LIGHT_XYZ_DECREASING);
  AddVisible({0, 0, 500}, {100, -5, 100}, VISIBLE_LIGHT_XY_DECREASING);
  AddVisible({0, 0, 500}, {100, 100, nan}, VISIBLE_LIGHT_Z_DECREASING);
  AddVisible({0, 0, 500}, {0, 0, 0}, VISIBLE_LIGHT_CONSTANT);  // divides by nothing
  const SampleBox rect = Prepare();
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(s.lights[i].visibleMode, VISIBLE_LIGHT_NONE) << i;
    ExpectRectangle(s.lights[i], kSampleBoxEmpty, kSampleBoxEmpty, kSampleBoxEmpty, kSampleBoxEmpty);
    EXPECT_TRUE(std::isfinite(s.lights[i].decayNormalisation)) << i;
    EXPECT_FLOAT_EQ(s.lights[i].colour.x, 1.0f);  // still illuminates
  }
  EXPECT_EQ(s.lights[3].visibleMode, VISIBLE_LIGHT_CONSTANT);
  EXPECT_EQ(rect.x1, 0);  // the constant light's whole region
}

TEST_F(LightPreparationTest, LensLightsBehindOrBesideThePicture) {
  lens.resize(3);
  lens[0].matrix.offset = Vector(0, 0, -5);   // behind the camera
  lens[1].matrix.offset = Vector(0, 0, 100);  // in the centre
  lens[2].matrix.offset = Vector(-380, 0, 100);  // 380 samples left: just outside
  lens[0].glowArea = 7.0f;
  Prepare();
  EXPECT_EQ(lens[0].glowArea, 0.0f);
  EXPECT_FLOAT_EQ(lens[0].screen.z, -5.0f);
  EXPECT_NEAR(lens[1].screen.x, 320.0f, 1e-3f);
  EXPECT_GT(lens[1].glowArea, 0.0f);
  EXPECT_EQ(lens[1].glowX1, 294);
  EXPECT_EQ(lens[1].glowX2, 345);
  EXPECT_GT(lens[2].glowArea, 0.0f);
  EXPECT_EQ(lens[2].glowX1 + lens[2].glowX2, 0);
}

}  // namespace light_preparation_test
}  // namespace
}  // namespace vorlan
