/*
 * Runs the curve commands on a test document and checks the sampled splines by count, end points
 * and curve equation, then drives the same commands through their dialogs. A command takes its
 * values from the record GetCurveDefaults returns for its kind, so a test steers a curve by
 * writing to that record before the call. The new curve is afterwards read back as the document's
 * first object. The last test switches optionDialogs on and hands over a callback before each
 * command, because the dialog opens and closes while the command runs.
 */
#include "geometry/primitives/math_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "geometry/primitives/primitive_test_support.h"
#include "geometry/spline/spline_object.h"
#include "geometry/spline/spline_test_support.h"
#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"

namespace vorlan {
namespace {
namespace math_curves_test {

using namespace dialog_ids::MathCurveDialog;

constexpr double kPi = std::numbers::pi;

class MathCurveTest : public testing::CreateCommandTest {
 protected:
  void SetUp() override {
    CreateCommandTest::SetUp();
    testing::RegisterSplineTestTypes();
  }
};

// The expected ends follow from the curve formulas. The cissoid ends at t = 2 with a = 200, so x =
// 200 * 8 / 5 = 320 and y = 200 * 4 / 5 = 160. Its count is the range of 4 times 5 samples, 20.
// The cycloid covers 2 pi at 10 samples per unit, and 62.8 is cut to 62.
TEST_F(MathCurveTest, DefaultsInsertTheSampledHermiteCurve) {
  const struct {
    int32_t (*command)(Document*, DialogWindow*);
    const char* name;
    int32_t count;
    int32_t closed;
    Vector first, last;
  } cases[] = {
      {CmdCissoid, "Cissoid", 20, 0, {-320, 160, 0}, {320, 160, 0}},
      {CmdStrophoid, "Strophoid", 20, 0, {-240, 120, 0}, {240, 120, 0}},
      {CmdLemniscate, "Lemniscate", 58, 1, {0, 0, 0}, {0, 0, 0}},
      {CmdCycloid, "Cycloid", 62, 0, {0, 0, 0}, {float(100 * kPi), 0, 0}},
      {CmdEpicycloid, "Epicycloid", 62, 0, {175, 0, 0}, {175, 0, 0}},
      {CmdHypocycloid, "Hypocycloid", 62, 0, {225, 0, 0}, {225, 0, 0}},
      {CmdLogarithmicSpiral, "Logarithmic Spiral", 125, 0, {100, 0, 0}, {float(100 * std::exp(0.4 * kPi)), 0, 0}},
      {CmdHyperbolicSpiral, "Hyperbolic Spiral", 120, 0, {330.80f, 190.99f, 0}, {15.92f, 0, 0}},
      {CmdArchimedesSpiral, "Archimedes Spiral", 125, 0, {0, 0, 0}, {float(100 * kPi), 0, 0}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.command(&document, nullptr), 1) << c.name;
    SceneObject* made = document.GetFirstObject();
    EXPECT_STREQ(made->GetName(), c.name);
    EXPECT_EQ(document.GetActiveObject(), made) << c.name;
    EXPECT_EQ(document.GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_NEW) << c.name;
    // The cast is unchecked and relies on the command having made a spline object.
    const SplineData* data = static_cast<const SplineData*>(made->GetData());
    EXPECT_EQ(data->type, SPL_HERMITE) << c.name;
    EXPECT_EQ(data->closed, c.closed) << c.name;
    // This has to stop the test on a mismatch, since the lines below index the points up to
    // c.count - 1.
    ASSERT_EQ(made->GetPointCount(), c.count) << c.name;
    const Vector* p = made->GetPoints();
    const Vector& last = p[c.count - 1];
    EXPECT_NEAR(p[0].x, c.first.x, 0.01) << c.name;
    EXPECT_NEAR(p[0].y, c.first.y, 0.01) << c.name;
    // The lemniscate is closed and does not repeat its first point, so its last sample lies one
    // step before the crossing and the end given in the table does not apply.
    if (c.command != CmdLemniscate) {
      EXPECT_NEAR(last.x, c.last.x, 0.01) << c.name;
      EXPECT_NEAR(last.y, c.last.y, 0.01) << c.name;
    }
    for (int32_t i = 0; i < c.count; ++i) EXPECT_EQ(p[i].z, 0.0f) << c.name;
  }
}

TEST_F(MathCurveTest, CycloidTopAndLemniscateCrossing) {
  ASSERT_EQ(CmdCycloid(&document, nullptr), 1);
  // 62 samples leave 61 steps, so point 31 lies at t = 2 pi * 31 / 61 = 3.1931, just past the top.
  // With a radius of 50, x = 50 * (t - sin t) = 162.23 and y = 50 * (1 - cos t) = 99.93.
  const Vector& top = document.GetFirstObject()->GetPoints()[31];
  EXPECT_NEAR(top.x, 162.23, 0.01);
  EXPECT_NEAR(top.y, 99.93, 0.01);

  ASSERT_EQ(CmdLemniscate(&document, nullptr), 1);
  const Vector* p = document.GetFirstObject()->GetPoints();
  // The curve passes through its crossing twice: at the first point, and at point 29, the end of
  // the first lobe's 30 points.
  for (int32_t i : {0, 29}) {
    EXPECT_NEAR(p[i].x, 0.0, 1e-4) << i;
    EXPECT_NEAR(p[i].y, 0.0, 1e-4) << i;
  }
  // Every point lies on rho^2 = 2 a^2 cos 2phi.
  for (int32_t i = 0; i < 58; ++i) {
    const double x = p[i].x, y = p[i].y, r2 = x * x + y * y;
    // Multiplying the equation by rho^2 removes the angle: rho^4 = 2 a^2 (x^2 - y^2), with a =
    // 200. The tolerance grows with rho^2 because the compared terms do: near rho^2 = 80000 both
    // sides are about 6.4e9 and may differ by 1.6e7, a quarter of a percent.
    EXPECT_NEAR(r2 * r2, 2.0 * 200.0 * 200.0 * (x * x - y * y), 2e2 * (1.0 + r2)) << i;
  }
}

// Unbounded ranges and factors neither overflow the count nor give points
// that are not finite.
TEST_F(MathCurveTest, HugeRangesCreateNothingAndHugeValuesStayFinite) {
  // The pointer refers to the record itself and is used again further down, where both bounds are
  // set anew.
  CurveDefaults* cissoid = GetCurveDefaults(CURVE_CISSOID);
  cissoid->values[1] = 1e30f;
  EXPECT_EQ(CmdCissoid(&document, nullptr), 0);
  EXPECT_EQ(document.GetFirstObject(), nullptr);

  // The upper bound is the third value for this spiral but the second for the cissoid, as the
  // kinds order their values differently.
  GetCurveDefaults(CURVE_ARCHIMEDES_SPIRAL)->values[2] = 1e30f;
  EXPECT_EQ(CmdArchimedesSpiral(&document, nullptr), 0);

  // This value is the growth factor k in a * exp(k * t). The range stays as it was, so the count
  // is still 125, but by the second sample, at t of about 0.1, the exponent is already near a
  // million and the plain exponential would be infinite.
  GetCurveDefaults(CURVE_LOGARITHMIC_SPIRAL)->values[1] = 1e7f;
  ASSERT_EQ(CmdLogarithmicSpiral(&document, nullptr), 1);
  const SceneObject* spiral = document.GetFirstObject();
  ASSERT_EQ(spiral->GetPointCount(), 125);
  for (int32_t i = 0; i < 125; ++i) {
    const Vector& q = spiral->GetPoints()[i];
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << i;
    EXPECT_LE(std::fabs(q.x), 1e7f) << i;
  }

  // One sample: the curve at the start; none: an empty spline is still inserted.
  cissoid->values[0] = 1.0f;
  // A range of 0.3 times 5 is 1.5, cut to one sample at t = 1, where x = 200 * 1 / 2 = 100.
  cissoid->values[1] = 1.3f;
  ASSERT_EQ(CmdCissoid(&document, nullptr), 1);
  ASSERT_EQ(document.GetFirstObject()->GetPointCount(), 1);
  EXPECT_NEAR(document.GetFirstObject()->GetPoints()[0].x, 100.0, 1e-3);
  // A range of 0.1 times 5 is 0.5, cut to no samples. The command still answers 1, unlike for a
  // range that is too large.
  cissoid->values[1] = 1.1f;
  ASSERT_EQ(CmdCissoid(&document, nullptr), 1);
  EXPECT_EQ(document.GetFirstObject()->GetPointCount(), 0);
}

// Each row tries its refused entries one after another in a single open dialog and then an
// accepted one, mostly right at the limit. Accepted values stay in the records, so later rows for
// the same curve start from them: the cycloid's a is tried with R already at 10000000.
TEST_F(MathCurveTest, DialogsRefuseOutOfRangeEntriesAndCancelKeepsTheRecord) {
  GetApplication()->optionDialogs = 1;
  PromptRecorder prompts;
  const struct {
    const char* what;
    int32_t (*command)(Document*, DialogWindow*);
    int32_t item;
    std::vector<const char*> refused;
    const char* accepted;
  } cases[] = {
      {"name", CmdLemniscate, kNameField, {""}, "Eight"},
      {"cissoid t max", CmdCissoid, 1243, {"-2", "-3"}, "-1.9"},
      {"cycloid R", CmdCycloid, 1165, {"0", "10000001"}, "10000000"},
      {"cycloid a", CmdCycloid, 1167, {"-1", "10000001"}, "0"},
      {"cycloid w max", CmdCycloid, 1243, {"0", "-45"}, "360"},
      {"epicycloid r", CmdEpicycloid, 1166, {"0"}, "10000000"},
      {"hypocycloid w min", CmdHypocycloid, 1242, {"-10000001"}, "-10000000"},
      {"logarithmic k", CmdLogarithmicSpiral, 1246, {"10000001", "-10000001"}, "-10000000"},
      {"logarithmic a", CmdLogarithmicSpiral, 1165, {"0"}, "0.001"},
      {"archimedes w max", CmdArchimedesSpiral, 1245, {"0"}, "0.001"},
      {"hyperbolic w max", CmdHyperbolicSpiral, 1243, {"30"}, "31"},
  };
  for (const auto& c : cases) {
    prompts.shown.clear();
    // The callback runs inside c.command below, so the row and the recorder it captures by
    // reference are still alive.
    WhenValueDialogShown([&](ValueDialog* d) {
      for (const char* bad : c.refused) {
        d->SetString(c.item, bad);
        d->SendCommand(1);
        EXPECT_TRUE(d->IsOpen()) << c.what << " " << bad;
      }
      // One prompt per refused entry: a refusal neither passes silently nor reports twice. The
      // list is cleared for each row to make this count meaningful.
      EXPECT_EQ(prompts.shown.size(), c.refused.size()) << c.what;
      d->SetString(c.item, c.accepted);
      d->SendCommand(1);
      EXPECT_FALSE(d->IsOpen()) << c.what << " " << c.accepted;
      // If the accepted entry was refused after all, cancelling lets the command return, so the
      // remaining rows still run.
      if (d->IsOpen()) d->SendCommand(2);
    });
    c.command(&document, nullptr);
  }
  EXPECT_STREQ(GetCurveDefaults(CURVE_LEMNISCATE)->name, "Eight");
  EXPECT_FLOAT_EQ(GetCurveDefaults(CURVE_CYCLOID)->values[0], 10000000.0f);
  // The dialog takes degrees and the record holds radians: 31 becomes 0.54105. The lower bound is
  // 30 degrees, which is why an entry of 30 was refused above as an empty range.
  EXPECT_NEAR(GetCurveDefaults(CURVE_HYPERBOLIC_SPIRAL)->values[2], 31.0 * kPi / 180.0, 1e-6);

  // w min 90 degrees and w max 45 is refused: the comparison is in degrees.
  WhenValueDialogShown([&](ValueDialog* d) {
    d->SetString(1242, "90");
    d->SetString(1243, "45");
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    // Equal bounds are refused as well, so the upper one must be strictly greater.
    d->SetString(1243, "90");
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    d->SendCommand(2);
  });
  // The copy is taken after the table has run, because one of its rows has already changed this
  // record.
  const CurveDefaults saved = *GetCurveDefaults(CURVE_EPICYCLOID);
  const size_t before = TopLevelNames().size();
  EXPECT_EQ(CmdEpicycloid(&document, nullptr), 0);
  // Comparing the whole record covers the name and all values, so neither the refused entries nor
  // the cancel may have written any part of it.
  EXPECT_EQ(std::memcmp(&saved, GetCurveDefaults(CURVE_EPICYCLOID), sizeof saved), 0);
  EXPECT_EQ(TopLevelNames().size(), before);
  Settle();
}

}  // namespace math_curves_test
}  // namespace
}  // namespace vorlan
