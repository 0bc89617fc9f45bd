/*
 * Exercises the formula curve command at three depths: CmdFormula on the fixture's document,
 * BuildFormulaCurve on altered copies of the defaults, and the dialog driven through its fields
 * and buttons. The global formulaDefaults record ties them together: the build tests copy it and
 * leave it alone, while the dialog test lets accepted input land in it. Expected points are
 * recomputed here from the parameter step rather than read from stored results.
 */
#include "geometry/primitives/formula_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "geometry/primitives/primitive_test_support.h"
#include "geometry/spline/spline_object.h"
#include "geometry/spline/spline_test_support.h"
#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"
#include "scene/object_type_ids.h"

namespace vorlan {
namespace {
namespace formula_curve_test {

using namespace dialog_ids::FormulaDialog;

class FormulaCurveTest : public testing::CreateCommandTest {
 protected:
  void SetUp() override {
    CreateCommandTest::SetUp();
    testing::RegisterSplineTestTypes();
  }
  // The record after the given changes, built without inserting.
  struct Built {
    testing::SplinePtr spline;
    // A null spline counts as -1, which keeps a refused build distinct from a spline that exists
    // with no points.
    int32_t count() const { return spline ? spline->GetPointCount() : -1; }
  };
  static Built Build(const FormulaDefaults& record) { return {testing::SplinePtr(BuildFormulaCurve(record))}; }
};

TEST_F(FormulaCurveTest, DefaultsInsertALinearOpenSineOf41Points) {
  ASSERT_EQ(CmdFormula(&document, nullptr), 1);
  SceneObject* made = document.GetFirstObject();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), OBJECT_SPLINE);
  EXPECT_STREQ(made->GetName(), "Formula");
  EXPECT_EQ(document.GetActiveObject(), made);
  EXPECT_EQ(document.GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_NEW);
  const SplineData* data = static_cast<const SplineData*>(made->GetData());
  EXPECT_EQ(data->type, SPL_LINEAR);
  EXPECT_EQ(data->closed, 0);
  // Has to be fatal, because the loop below indexes 41 points without looking at the count again.
  ASSERT_EQ(made->GetPointCount(), 41);
  for (int32_t i = 0; i < 41; ++i) {
    // Index 0 gives t = -1 and index 40 gives t = 1; at index 30, t = 0.5 and the point is (50,
    // 100). The tolerance covers single precision coordinates.
    const double t = -1.0 + 0.05 * i;
    const Vector& p = made->GetPoints()[i];
    EXPECT_NEAR(p.x, 100.0 * t, 1e-3) << i;
    EXPECT_NEAR(p.y, 100.0 * std::sin(std::numbers::pi * t), 1e-3) << i;
    EXPECT_EQ(p.z, 0.0f) << i;
  }
}

// Counts, including the ranges whose count would overflow or whose step is
// too small to be used.
TEST_F(FormulaCurveTest, PointCountsFollowRangeAndStep) {
  // The expected count is the whole number of steps in the range plus one for the start: 2 / 0.05
  // gives 40 + 1, 0.0005 / 0.1 gives 0 + 1, and 1 / 0.0010001 gives 999 + 1.
  const struct {
    float tMin, tMax, dt;
    int32_t count;  // -1: nothing is created
  } cases[] = {
      {-1.0f, 1.0f, 0.05f, 41},
      {0.0f, 0.5f, 0.1f, 6},   // the small guard keeps 0.5 / 0.1 from rounding down
      {0.0f, 0.0005f, 0.1f, 1},
      {0.0f, 1.0f, 0.001f, -1},  // single precision: 0.001 is not above 0.001f
      {0.0f, 1.0f, 0.0010001f, 1000},
      {-10000000.0f, 10000000.0f, 0.0011f, -1},  // 1.8e10 points: nothing, no overflow
  };
  for (const auto& c : cases) {
    FormulaDefaults record = formulaDefaults;
    record.tMin = c.tMin;
    record.tMax = c.tMax;
    record.dt = c.dt;
    const Built built = Build(record);
    EXPECT_EQ(built.count(), c.count) << c.tMin << " " << c.tMax << " " << c.dt;
  }
}

TEST_F(FormulaCurveTest, FailedAndUnboundedValuesGiveFinitePoints) {
  FormulaDefaults record = formulaDefaults;
  // t = 20 * 0.05f + -1 is exactly 0: only that point fails.
  std::strcpy(record.x, "1/t");
  // The smallest nonzero |t| is about 0.05, which gives 5e7, so y is past the limit of 1000000 at
  // every point except number 20.
  std::strcpy(record.y, "t*1000000000");
  Built built = Build(record);
  ASSERT_EQ(built.count(), 41);
  const Vector* p = built.spline->GetPoints();
  for (int32_t i = 0; i < 41; ++i) {
    if (i == 20) {
      EXPECT_EQ(p[i].x, 0.0f);
      EXPECT_EQ(p[i].y, 0.0f);
      EXPECT_EQ(p[i].z, 0.0f);
      continue;
    }
    // Repeats the parameter in float, since a double version would not hit exactly 0 at point 20.
    // The reciprocals reach only about 20 in size and so pass unclamped.
    const float t = float(i) * 0.05f + -1.0f;
    EXPECT_NEAR(p[i].x, std::fmax(-1e6, std::fmin(1e6, 1.0 / t)), 1e-2) << i;
    EXPECT_EQ(std::fabs(p[i].y), 1000000.0f) << i;
  }

  // A huge finite value is clamped; a syntax error in one formula leaves every point at the origin.
  std::strcpy(record.x, "exp(t*60)");
  std::strcpy(record.y, "0");
  std::strcpy(record.z, "t+");
  built = Build(record);
  ASSERT_EQ(built.count(), 41);
  for (int32_t i = 0; i < 41; ++i) EXPECT_EQ(built.spline->GetPoints()[i].x, 0.0f) << i;
  // With z valid again the same x formula shows through: t = 1 gives exp(60), about 1.1e26, which
  // is cut to 1000000, and t = -1 gives about 8.8e-27, practically 0.
  std::strcpy(record.z, "0");
  built = Build(record);
  ASSERT_EQ(built.count(), 41);
  EXPECT_EQ(built.spline->GetPoints()[40].x, 1000000.0f);
  EXPECT_NEAR(built.spline->GetPoints()[0].x, std::exp(-60.0), 1e-9);
}

TEST_F(FormulaCurveTest, DialogRefusesEachFieldOutsideItsRangeAndCancelKeepsTheRecord) {
  GetApplication()->optionDialogs = 1;
  PromptRecorder prompts;
  // The order of the rows matters, because each accepted value stays in the record for the next
  // run. The tMax row refuses -10000000 only because the tMin row has just stored that same
  // number, and the maximum must lie above the minimum.
  const struct {
    int32_t item;
    std::vector<const char*> refused;
    const char* accepted;
  } cases[] = {
      {kNameField, {""}, "Wave"},
      {kXField, {""}, "t"},
      {kYField, {""}, "t*t"},
      {kZField, {""}, "1"},
      {kTMinField, {"-10000001", "x"}, "-10000000"},
      {kTMaxField, {"-10000000", "10000001"}, "10000000"},
      {kDtField, {"0", "10000001"}, "10000000"},
  };
  for (const auto& c : cases) {
    // Cleared for each row, so that the count checked in the callback covers this row's refusals
    // alone, one prompt for each.
    prompts.shown.clear();
    WhenValueDialogShown([&](ValueDialog* d) {
      for (const char* bad : c.refused) {
        d->SetString(c.item, bad);
        d->SendCommand(1);
        EXPECT_TRUE(d->IsOpen()) << c.item << " " << bad;
      }
      EXPECT_EQ(prompts.shown.size(), c.refused.size()) << c.item;
      d->SetString(c.item, c.accepted);
      d->SendCommand(1);
      EXPECT_FALSE(d->IsOpen()) << c.item << " " << c.accepted;
    });
    CmdFormula(&document, nullptr);
  }
  EXPECT_STREQ(formulaDefaults.name, "Wave");
  EXPECT_STREQ(formulaDefaults.y, "t*t");
  EXPECT_EQ(formulaDefaults.tMin, -10000000.0f);
  EXPECT_EQ(formulaDefaults.dt, 10000000.0f);

  const FormulaDefaults saved = formulaDefaults;
  const int32_t before = int32_t(TopLevelNames().size());
  // Both edits would be accepted on confirmation, so the unchanged record can only be the result
  // of command 2, the cancel.
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(kXField, "t*3");
    d->SetString(kDtField, "0.5");
    d->SendCommand(2);
  });
  EXPECT_EQ(CmdFormula(&document, nullptr), 0);
  EXPECT_EQ(std::memcmp(&saved, &formulaDefaults, sizeof saved), 0);
  EXPECT_EQ(int32_t(TopLevelNames().size()), before);
  Settle();
}

}  // namespace formula_curve_test
}  // namespace
}  // namespace vorlan
