#include "geometry/functions/deform.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <cmath>
#include <limits>

#include "geometry/functions/deform_plot.h"
#include "geometry/functions/functions_test_support.h"
#include "geometry/functions/modelling_commands.h"
#include "geometry/functions/modelling_dialogs.h"
#include "platform/bitmaps/bitmap.h"
#include "resources/dialog_ids.h"

namespace vorlan {
namespace {
namespace deform_test {

using namespace dialog_ids::ModellingDialogs;

using testing::ObjectPtr;

// One row per function type: its value at t with the frequency and phase.
TEST(DeformFunctionTest, EachTypeAtKnownPoints) {
  struct Case {
    int32_t type;
    float frequency, phase, t;
    double value;
  };
  const double e = std::exp(1.0);
  const Case cases[] = {
      {DEFORM_ONE, 5, 0.3f, 0.9f, 1},
      {DEFORM_T, 2, 0.25f, 0.75f, 1},
      {DEFORM_ABS, 1, 0.5f, 0, 0.5},
      {DEFORM_SQUARE, 3, 0, 0.5f, 2.25},
      {DEFORM_CUBE, 2, 0.75f, 0.25f, -1},
      {DEFORM_INVERSE, 1, 0.4f, 0.4f, 1},     // t at the phase: no division by zero
      {DEFORM_INVERSE, 1, 0, 0.5f, 1},        // 2, limited to 1
      {DEFORM_INVERSE, 8, 0.5f, 0, -0.25},
      {DEFORM_INVERSE, 1, 1, 0.5f, -1},       // -2, limited to -1
      {DEFORM_INVERSE_SQUARE, 1, 0.2f, 0.2f, 1},
      {DEFORM_INVERSE_SQUARE, 4, 0, 0.5f, 0.25},
      {DEFORM_INVERSE_SQUARE, 1, 0, 0.5f, 1},  // 4, limited to 1
      {DEFORM_COS, 1, 0, 0.5f, -1},
      {DEFORM_COS, 2, 0.25f, 0.375f, 0},
      {DEFORM_WOBBLE, 2.5f, 0, 0.05f, -std::sqrt(0.5)},  // cos(pi) sin(pi / 4)
      {DEFORM_WOBBLE, 5, 0, 0.05f, -1},                 // the frequency leaves the cosine alone
      {DEFORM_DECREASING, 2, 0, 0.1f, std::exp(-0.2)},
      {DEFORM_SQRT, 1, 0.25f, 0, 0.5},
      {DEFORM_EXP, 1, 0, 1, e},
      {DEFORM_EXP_NEGATIVE, 1, 0, 1, 1 / e},
      {DEFORM_EXP_ABS, 2, 0.5f, 0, e},
      {DEFORM_SAWTOOTH, 2, 0, 0.25f, 0.5},
      {DEFORM_SAWTOOTH, 2, 0, 0.5f, 0},  // the second rise begins
      {DEFORM_SAWTOOTH, 2, 0, 0.75f, 0.5},
      {99, 3, 0, 0.5f, 1.5},  // an unknown type gives x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " at " << c.t);
    DeformSettings first;
    first.firstFunction = c.type;
    first.firstFrequency = c.frequency;
    first.firstPhase = c.phase;
    EXPECT_NEAR(EvaluateDeformFunction(first, 1, c.t), c.value, 2e-5);
    // The second function reads its own fields.
    DeformSettings second;
    second.secondFunction = c.type;
    second.secondFrequency = c.frequency;
    second.secondPhase = c.phase;
    EXPECT_NEAR(EvaluateDeformFunction(second, 0, c.t), c.value, 2e-5);
  }
}

class DeformTest : public testing::ModellingCommandTest {
 protected:
  void SetUp() override {
    ModellingCommandTest::SetUp();
    GetApplication()->optionDialogs = 0;
  }
  // The corners (-100, -50, -200) and (100, 50, 200) span the box; the probe
  // sits at n times the half sizes. The object is turned about y (so that a
  // probe on the box's y axis stays exactly on it) and moved, not scaled.
  SceneObject* BoxWithProbe(const Vector& n) {
    SceneObject* object = Insert(testing::MakeMesh({{-100, -50, -200}, {100, 50, 200}, {100 * n.x, 50 * n.y, 200 * n.z}}, {}));
    object->SetPosition(40, -30, 20);
    object->SetRotation(0.6f, 0, 0);
    return object;
  }
};

// One row per mode: the move of a probe, amplitude 1, in the box's unit axes.
TEST_F(DeformTest, EachModeMovesTheProbeAsItsCoordinatesSay) {
  struct Case {
    int32_t mode;
    Vector n;
    Vector move;
  };
  const Case cases[] = {
      {DEFORM_XY_PLANE, {0.5f, -0.5f, 0.3f}, {0, 0, 0.1875f}},
      {DEFORM_ZY_PLANE, {0.3f, -0.5f, 0.5f}, {0.1875f, 0, 0}},
      {DEFORM_XZ_PLANE, {0.5f, 0.3f, -0.5f}, {0, 0.1875f, 0}},
      {DEFORM_XY_RADIAL, {0, 0.5f, 0.2f}, {0, 0, 0.125f}},        // a quarter turn at radius 0.5
      {DEFORM_XY_RADIAL, {0, -0.5f, 0}, {0, 0, 0.375f}},          // below the axis: three quarters
      {DEFORM_ZY_RADIAL, {0.7f, 0, -0.5f}, {0.25f, 0, 0}},        // half a turn
      {DEFORM_XZ_RADIAL, {0.3f, 0.9f, 0.4f}, {0, 0.0737918f, 0}},  // acos(0.6) / 2 pi / 2
      {DEFORM_XZ_RADIAL, {0, 0.9f, 0}, {0, 0, 0}},                // the plane's origin
      {DEFORM_SPHERICAL, {-0.5f, 0.5f, 0.5f}, {-0.1227477f, 0.0613738f, 0.2454953f}},
      {DEFORM_SPHERICAL, {0.5f, 0, -0.5f}, {0.1956559f, 0, -0.3913119f}},
      {DEFORM_SPHERICAL, {0, 0, 0}, {0, 0, 0}},  // the box centre
      {DEFORM_CYLINDRICAL, {0, 0.5f, -0.5f}, {0, 0, -0.5625f}},
      {DEFORM_CYLINDRICAL, {0, 0.7f, 0}, {0, 0, 0}},  // on the axis
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " at " << c.n.x << " " << c.n.y << " " << c.n.z);
    SceneObject* object = BoxWithProbe(c.n);
    const Vector before = object->GetPoints()[2];
    deformSettings = DeformSettings{c.mode, DEFORM_T, DEFORM_T, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f};
    ASSERT_EQ(CmdDeform(&document, nullptr), 1);
    Vector moved;
    testing::ExpectVectorNear(VectorSub(moved, object->GetPoints()[2], before), c.move, 2e-5);
  }
}

// A scaled and turned box: the moves are along the box's y axis in the world,
// whatever the object's scale.
TEST_F(DeformTest, PlaneModesMoveAlongTheBoxAxisByTheProductTimesTheAmplitude) {
  struct Case {
    const char* what;
    int32_t first, second;
  };
  for (const Case& c : {Case{"Cos(t) at the corner and the centre", DEFORM_COS, DEFORM_COS},
                        Case{"1 and 1: a translation", DEFORM_ONE, DEFORM_ONE}}) {
    SCOPED_TRACE(c.what);
    SceneObject* box = Insert(testing::MakeMesh({{-100, 10, -200}, {0, 0, 0}, {100, -10, 200}}, {}));
    box->SetRotation(0.3f, 0.4f, 0.5f);
    box->SetScale(1, 2, 3);
    box->SetPosition(5, 5, 5);
    Matrix g;
    box->GetGlobalMatrix(g);
    Vector up;
    Vector::Normalized(up, g.v2);
    deformSettings = DeformSettings{DEFORM_XZ_PLANE, c.first, c.second, 50.0f, 1.0f, 1.0f, 0.0f, 0.0f};
    const Vector before[2] = {testing::GlobalPoint(box, 0), testing::GlobalPoint(box, 1)};
    ASSERT_EQ(CmdDeform(&document, nullptr), 1);
    for (int32_t i = 0; i < 2; ++i) {
      Vector moved, want;
      testing::ExpectVectorNear(VectorSub(moved, testing::GlobalPoint(box, i), before[i]), RealMulVector(want, 50, up),
                                2e-3, std::to_string(i));
    }
  }
}

TEST_F(DeformTest, FlatObjectsHugeFunctionsAndBadPointsGiveNothingUnbounded) {
  // Every point at y = 0: the flat axis counts with half size 1.
  SceneObject* flat = Insert(testing::GridPlane(4, 4, 200, 200));
  for (int32_t mode = 0; mode <= DEFORM_CYLINDRICAL; ++mode) {
    deformSettings = DeformSettings{mode, DEFORM_COS, DEFORM_COS, 50.0f, 1.0f, 1.0f, 0.0f, 0.0f};
    ASSERT_EQ(CmdDeform(&document, nullptr), 1) << mode;
    for (int32_t i = 0; i < flat->GetPointCount(); ++i) {
      const Vector& p = flat->GetPoints()[i];
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << mode << " " << i;
    }
  }

  // e^(1e7 t) overflows for most points: those stay, the rest stay within 1e7.
  SceneObject* grid = Insert(testing::GridPlane(10, 10, 200, 200));
  const Vector first = grid->GetPoints()[0];
  deformSettings = DeformSettings{DEFORM_XZ_PLANE, DEFORM_EXP, DEFORM_EXP, 1e7f, 1e7f, 1e7f, 0.0f, 0.0f};
  ASSERT_EQ(CmdDeform(&document, nullptr), 1);
  int32_t unmoved = 0;
  for (int32_t i = 0; i < grid->GetPointCount(); ++i) {
    const Vector& p = grid->GetPoints()[i];
    ASSERT_TRUE(std::isfinite(p.y)) << i;
    EXPECT_LE(std::fabs(p.y), 1e7f) << i;
    unmoved += p.y == 0.0f;
  }
  EXPECT_GT(unmoved, 100);
  EXPECT_EQ(grid->GetPoints()[0].x, first.x);
  EXPECT_FLOAT_EQ(grid->GetPoints()[0].y, 1e7f) << "e^0 e^0 1e7";

  // A NaN point and a singular matrix crash nothing; Wrap takes them too.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  SceneObject* odd = Insert(testing::MakeMesh({{nan, 0, 0}, {10, 10, 10}, {-10, 0, 5}}, {}));
  SceneObject* squashed = Insert(testing::MakeMesh({{1, 2, 3}, {4, 5, 6}}, {}), odd);
  squashed->SetScale(0, 0, 0);
  deformSettings = DeformSettings();
  for (int32_t mode = 0; mode <= DEFORM_CYLINDRICAL; ++mode) {
    deformSettings.mode = mode;
    EXPECT_EQ(CmdDeform(&document, nullptr), 1);
  }
  EXPECT_EQ(CmdWrap(&document, nullptr), 1);
  EXPECT_TRUE(std::isfinite(odd->GetPoints()[1].x));

  // Without points in the group both answer 0.
  Insert(testing::MakeMesh({}, {}));
  EXPECT_EQ(CmdDeform(&document, nullptr), 0);
  EXPECT_EQ(CmdWrap(&document, nullptr), 0);
  EXPECT_EQ(CmdDeform(nullptr, nullptr), 0);
}

// ---------------------------------------------------------------- dialog and plots

TEST(DeformPlotTest, TheLineOfTRisesFromTheAxisToTheTopRight) {
  Bitmap plot;
  ASSERT_EQ(plot.Init(120, 64, 24), 1);
  DeformSettings s;
  s.firstFunction = DEFORM_T;
  s.amplitude = 1.0f;
  ASSERT_EQ(DrawDeformPlot(&plot, s, 1), 1);
  const int32_t bx = 60, by = 32;
  auto colour = [&](int32_t x, int32_t y) {
    int16_t r, g, b;
    plot.GetRgb(x, y, &r, &g, &b);
    return (r << 16) | (g << 8) | b;
  };
  const int32_t grey = 0xC0C0C0, black = 0, white = 0xFFFFFF;
  EXPECT_EQ(colour(5, 5), grey);
  EXPECT_EQ(colour(110, 60), grey);
  EXPECT_EQ(colour(bx, 50), black) << "vertical axis";
  EXPECT_EQ(colour(20, by + 1), grey);
  EXPECT_EQ(colour(bx - 3, 4), black) << "arrow head at the top";
  EXPECT_EQ(colour(2 * bx - 4, by + 3), black) << "arrow head at the right";
  // One white run per column, rising from the axis at the left to row 1 at the right.
  int32_t previous = by + 1;
  for (int32_t x = 2; x < 2 * bx - 4; ++x) {
    int32_t row = -1;
    for (int32_t y = 0; y < 64 && row < 0; ++y) {
      if (colour(x, y) == white) row = y;
    }
    ASSERT_GE(row, 0) << x;
    EXPECT_LE(row, previous) << x;
    previous = row;
  }
  EXPECT_EQ(colour(1, by), white);
  EXPECT_LE(previous, 3);
  // All zeros lie flat on the axis.
  s.amplitude = 0.0f;
  ASSERT_EQ(DrawDeformPlot(&plot, s, 1), 1);
  EXPECT_EQ(colour(100, by), white);
  EXPECT_EQ(colour(100, by - 5), grey);
  Bitmap tiny;
  ASSERT_EQ(tiny.Init(3, 3, 24), 1);
  EXPECT_EQ(DrawDeformPlot(&tiny, s, 1), 0);
}

TEST_F(DeformTest, TheDialogRefusesZerosAndKeepsTheModeForNextTime) {
  GetApplication()->optionDialogs = 1;
  Insert(testing::GridPlane(1, 1, 10, 10));
  struct Entry {
    int32_t item;
    const char* text;
  };
  WhenValueDialogShown([](ValueDialog* d) {
    auto* dialog = dynamic_cast<DeformDialog*>(d);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(d->DialogWindow::GetSelection(kDeformMode), DEFORM_XZ_PLANE);
    EXPECT_EQ(d->DialogWindow::GetSelection(1027), DEFORM_COS);
    // Typing a frequency redraws its plot at once, without touching the record.
    auto pixels = [dialog] {
      Bitmap& plot = dialog->Plot(1);
      std::vector<int16_t> all;
      for (int32_t y = 0; y < plot.height; ++y) {
        for (int32_t x = 0; x < plot.width; ++x) {
          int16_t rgb[3];
          plot.GetRgb(x, y, &rgb[0], &rgb[1], &rgb[2]);
          all.insert(all.end(), rgb, rgb + 3);
        }
      }
      return all;
    };
    const std::vector<int16_t> once = pixels();
    auto* frequency = static_cast<QLineEdit*>(d->GetControl(1039));
    frequency->selectAll();
    frequency->insert("3");
    EXPECT_NE(pixels(), once);
    frequency->selectAll();
    frequency->insert("-");
    EXPECT_EQ(pixels(), once) << "a frequency not above 0 draws as 1";
    frequency->selectAll();
    frequency->insert("3");
    EXPECT_FLOAT_EQ(deformSettings.firstFrequency, 1.0f);
    for (const Entry& bad : {Entry{kAmplitude, "0"}, Entry{1039, "0"}, Entry{1041, "-1"}, Entry{1042, "20000000"}}) {
      const std::string old = static_cast<QLineEdit*>(d->GetControl(bad.item))->text().toStdString();
      d->SetText(bad.item, bad.text);
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << bad.item;
      d->SetText(bad.item, old.c_str());
    }
    d->SetSelection(kDeformMode, DEFORM_SPHERICAL);
    d->SendCommand(kDeformMode);
    d->SetText(1040, "25");
    d->SendCommand(1);
  });
  ASSERT_EQ(CmdDeform(&document, nullptr), 1);
  EXPECT_EQ(Messages().size(), 4u);
  EXPECT_EQ(deformSettings.mode, DEFORM_SPHERICAL);
  EXPECT_FLOAT_EQ(deformSettings.firstFrequency, 3.0f);
  EXPECT_FLOAT_EQ(deformSettings.firstPhase, 0.25f);
  WhenValueDialogShown([](ValueDialog* d) {
    EXPECT_EQ(d->DialogWindow::GetSelection(kDeformMode), DEFORM_SPHERICAL);
    d->SendCommand(2);
  });
  EXPECT_EQ(CmdDeform(&document, nullptr), 0);
  EXPECT_EQ(deformSettings.mode, DEFORM_SPHERICAL);
}

}  // namespace deform_test
}  // namespace
}  // namespace vorlan
