/*
 * Runs the placement once per projection kind and compares the offsets and axes with hand-worked
 * values. Offsets, the sky reset and the widening are tested apart, with the sky flag off wherever
 * lengths are checked, so a failure points to one step.
 */
#include "render/prepare/layer_placement.h"

#include <gtest/gtest.h>

#include "platform/math/matrix.h"

namespace vorlan {
namespace {
namespace layer_placement_test {

TEST(LayerPlacementTest, OffsetsByKind) {
  struct Case {
    int32_t kind;
    float x, y;
  } cases[] = {
      {LAYER_SPHERICAL, 0.25f, 0.5f}, {LAYER_CYLINDRICAL, 0.25f, 0.5f}, {LAYER_FLAT, 1.75f, 0.5f},
      {LAYER_CUBIC, 1.75f, 0.5f},     {LAYER_FRONTAL, 2.25f, 1.0f},     {LAYER_SPATIAL, 1.75f, 0.5f},
      {LAYER_UV, 2.25f, 1.0f},        {LAYER_SHRINK_WRAP, 2.25f, 1.0f},
  };
  // The start values separate the outcomes: x = 2.25 becomes 0.25 when only the fraction is kept,
  // 1.75 when lowered by 0.5, and stays 2.25 when untouched.
  for (const Case& c : cases) {
    float x = 2.25f, y = 1.0f;
    Matrix m;
    PrepareLayerPlacement(c.kind, 0, &x, &y, &m);
    EXPECT_FLOAT_EQ(x, c.x) << "kind " << c.kind;
    EXPECT_FLOAT_EQ(y, c.y) << "kind " << c.kind;
  }
  float x = -0.75f, y = 0.0f;
  Matrix m;
  PrepareLayerPlacement(LAYER_SPHERICAL, 0, &x, &y, &m);
  EXPECT_FLOAT_EQ(x, 0.25f);
}

TEST(LayerPlacementTest, SkyLayersLoseOffsetAndScaleUnlessFrontalOrUv) {
  // The zero second axis checks that normalising a vector without length leaves it zero, and the
  // -4 that direction survives while scale does not.
  const Matrix scaled(Vector(5, 6, 7), Vector(2, 0, 0), Vector(0, 0, 0), Vector(0, 0, -4));
  Matrix m = scaled;
  float x = 0.0f, y = 0.0f;
  PrepareLayerPlacement(LAYER_SPHERICAL, 1, &x, &y, &m);
  EXPECT_FLOAT_EQ(m.offset.x, 0.0f);
  EXPECT_FLOAT_EQ(m.v1.x, 1.0f);
  EXPECT_FLOAT_EQ(Vector::Length(m.v2), 0.0f);
  EXPECT_FLOAT_EQ(m.v3.z, -1.0f);
  for (int32_t kind : {LAYER_FRONTAL, LAYER_UV}) {
    m = scaled;
    PrepareLayerPlacement(kind, 1, &x, &y, &m);
    // Compared by bits, since these kinds return before the sky step and must not even round the
    // matrix.
    EXPECT_TRUE(MatrixSameBits(m, scaled)) << "kind " << kind;
  }
}

TEST(LayerPlacementTest, AxesWidenedByKindAndTheSpatialThirdAxisRebuilt) {
  const Matrix unit;
  struct Case {
    int32_t kind;
    float v1, v2, v3;  // lengths
  } cases[] = {{LAYER_FLAT, 1.005f, 1.005f, 1.0f},
               {LAYER_CYLINDRICAL, 1.0f, 1.005f, 1.0f},
               {LAYER_CUBIC, 1.005f, 1.005f, 1.005f},
               {LAYER_SPHERICAL, 1.0f, 1.0f, 1.0f}};
  // Starting from unit axes, each resulting length is the widening factor itself: 1.005 where the
  // kind widens that axis, otherwise 1.
  for (const Case& c : cases) {
    Matrix m = unit;
    float x = 0.0f, y = 0.0f;
    PrepareLayerPlacement(c.kind, 0, &x, &y, &m);
    EXPECT_FLOAT_EQ(Vector::Length(m.v1), c.v1) << "kind " << c.kind;
    EXPECT_FLOAT_EQ(Vector::Length(m.v2), c.v2) << "kind " << c.kind;
    EXPECT_FLOAT_EQ(Vector::Length(m.v3), c.v3) << "kind " << c.kind;
  }
  // 0.4 x (1.005 + 1.005) (0, 0, 1) + 0.4 x (0, 1.005, 0) - 0.3 x (1.005, 0, 0).
  Matrix m = unit;
  float x = 0.0f, y = 0.0f;
  PrepareLayerPlacement(LAYER_SPATIAL, 0, &x, &y, &m);
  EXPECT_FLOAT_EQ(m.v3.x, -0.3015f);
  EXPECT_FLOAT_EQ(m.v3.y, 0.402f);
  EXPECT_FLOAT_EQ(m.v3.z, 0.804f);
}

}  // namespace layer_placement_test
}  // namespace
}  // namespace vorlan
