/*
 * Runs the shape commands against a test document and checks the inserted object's name, points,
 * spline settings and undo entry, as well as the dialog's limits and the record it edits. Tests
 * that need a dialog switch optionDialogs on and register a handler before the command, because
 * the dialog runs inside the command call. Others change a record through GetShapeDefaults and run
 * the command directly. Inserted objects go to the front of the document, so GetFirstObject
 * returns the newest one and GetNext leads to older ones.
 */
#include "geometry/spline/spline_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/primitives/primitive_test_support.h"
#include "geometry/spline/spline_object.h"
#include "geometry/spline/spline_test_support.h"
#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"

namespace vorlan {
namespace {
namespace spline_shapes_test {

using namespace dialog_ids::SplineShapeDialog;

class SplineShapeTest : public testing::CreateCommandTest {
 protected:
  // The base setup comes first; the spline types have to be registered before a test runs its
  // first command.
  void SetUp() override {
    CreateCommandTest::SetUp();
    testing::RegisterSplineTestTypes();
  }
};

// Each row runs one command with untouched defaults. Rows without a point list have just their
// name, settings and undo entry compared in the loop.
TEST_F(SplineShapeTest, DefaultsInsertTheShapeWithItsSplineSettings) {
  // The sine of 60 degrees, which places the upper and lower corner of the three-sided shape
  // below.
  const double h = std::sqrt(3.0) / 2.0;
  const struct {
    int32_t (*command)(Document*, DialogWindow*);
    const char* name;
    int32_t type, closed, inter;
    std::vector<Vector> points;  // empty: checked below
  } cases[] = {
      {CmdLine, "Line", SPL_LINEAR, 0, INT_NONE, {{100, 0, 0}, {-100, 0, 0}}},
      {CmdCircle, "Circle", SPL_CUBIC, 1, INT_ADAPTIVE, {}},
      {CmdNSide, "n-Side", SPL_LINEAR, 1, INT_NONE, {}},
      {CmdSquare, "Square", SPL_LINEAR, 1, INT_NONE, {{50, 50, 0}, {-50, 50, 0}, {-50, -50, 0}, {50, -50, 0}}},
      {CmdSplineRectangle, "Rectangle", SPL_LINEAR, 1, INT_NONE, {{50, 25, 0}, {-50, 25, 0}, {-50, -25, 0}, {50, -25, 0}}},
      {CmdStar, "Star", SPL_LINEAR, 1, INT_NONE, {}},
      {CmdEllipse, "Ellipse", SPL_CUBIC, 1, INT_ADAPTIVE, {}},
      {CmdSplineTriangle, "Triangle", SPL_LINEAR, 1, INT_NONE, {{50, float(-25 * std::sqrt(3.0)), 0}, {0, float(25 * std::sqrt(3.0)), 0}, {-50, float(-25 * std::sqrt(3.0)), 0}}},
      {CmdTrapezium, "Trapezium", SPL_LINEAR, 1, INT_NONE, {{50, -25, 0}, {37.5f, 25, 0}, {-37.5f, 25, 0}, {-50, -25, 0}}},
      {CmdDiamond, "Diamond", SPL_LINEAR, 1, INT_NONE, {{50, 0, 0}, {0, 25, 0}, {-50, 0, 0}, {0, -25, 0}}},
      {CmdKite, "Kite", SPL_LINEAR, 1, INT_NONE, {{float(400 / std::sqrt(20.0)), 0, 0}, {0, float(200 / std::sqrt(20.0)), 0}, {float(-400 / std::sqrt(20.0)), 0, 0}, {0, float(-800 / std::sqrt(20.0)), 0}}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.command(&document, nullptr), 1) << c.name;
    SceneObject* made = document.GetFirstObject();
    EXPECT_STREQ(made->GetName(), c.name);
    EXPECT_EQ(document.GetActiveObject(), made);
    EXPECT_EQ(document.GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_NEW);
    const SplineData* data = static_cast<const SplineData*>(made->GetData());
    EXPECT_EQ(data->type, c.type) << c.name;
    EXPECT_EQ(data->closed, c.closed) << c.name;
    EXPECT_EQ(data->inter, c.inter) << c.name;
    if (c.points.empty()) continue;
    // Must hold before the loop below, which indexes the object's points by the expected count.
    ASSERT_EQ(made->GetPointCount(), int32_t(c.points.size())) << c.name;
    for (size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_NEAR(made->GetPoints()[i].x, c.points[i].x, 1e-4) << c.name << i;
      EXPECT_NEAR(made->GetPoints()[i].y, c.points[i].y, 1e-4) << c.name << i;
    }
  }

  // Circle: 12 points at 30-degree steps from (100, 0).
  ASSERT_EQ(CmdCircle(&document, nullptr), 1);
  const SceneObject* circle = document.GetFirstObject();
  // The table above already inserted a circle, so the second one gets a numbered name.
  EXPECT_STREQ(circle->GetName(), "Circle.1");
  ASSERT_EQ(circle->GetPointCount(), 12);
  for (int32_t k = 0; k < 12; ++k) {
    EXPECT_NEAR(circle->GetPoints()[k].x, 100 * std::cos(k * M_PI / 6), 1e-4) << k;
    EXPECT_NEAR(circle->GetPoints()[k].y, 100 * std::sin(k * M_PI / 6), 1e-4) << k;
  }

  // n-Side with 3 sides: (r, 0), (-r/2, r sqrt3/2), (-r/2, -r sqrt3/2).
  GetShapeDefaults(SHAPE_NSIDE)->values[0] = 3;
  ASSERT_EQ(CmdNSide(&document, nullptr), 1);
  const SceneObject* triangle = document.GetFirstObject();
  ASSERT_EQ(triangle->GetPointCount(), 3);
  // With radius 100 the corners lie at 0, 120 and 240 degrees, so the second is (-50, 86.6).
  const Vector expected[3] = {{100, 0, 0}, {-50, float(100 * h), 0}, {-50, float(-100 * h), 0}};
  for (int32_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(triangle->GetPoints()[k].x, expected[k].x, 1e-3) << k;
    EXPECT_NEAR(triangle->GetPoints()[k].y, expected[k].y, 1e-3) << k;
  }
}

// The shoelace area of each closed linear shape at its defaults against the
// shape's own area formula.
TEST_F(SplineShapeTest, ClosedLinearShapesEncloseTheirArea) {
  const struct {
    int32_t (*command)(Document*, DialogWindow*);
    double area;
  } cases[] = {
      {CmdSquare, 10000.0},
      {CmdSplineRectangle, 5000.0},
      {CmdNSide, 4 * 100.0 * 100.0 * std::sin(M_PI / 4)},
      {CmdStar, 8 * 100.0 * 50.0 * std::sin(M_PI / 8)},
      {CmdSplineTriangle, std::sqrt(3.0) / 4 * 100.0 * 100.0},
      {CmdTrapezium, (100.0 + 75.0) / 2 * 50.0},
      {CmdDiamond, 2500.0},
      {CmdKite, 20000.0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.command(&document, nullptr), 1);
    const SceneObject* shape = document.GetFirstObject();
    const Vector* p = shape->GetPoints();
    const int32_t n = shape->GetPointCount();
    // Adds the cross product of each edge's end points, which is twice the enclosed area. The sum
    // is positive for a counterclockwise outline, so comparing it with a positive area tests the
    // direction too.
    double area = 0.0;
    for (int32_t i = 0; i < n; ++i) {
      const Vector& a = p[i];
      // The remainder joins the last point to the first, as the closed spline does.
      const Vector& b = p[(i + 1) % n];
      area += double(a.x) * b.y - double(b.x) * a.y;
    }
    EXPECT_NEAR(area / 2, c.area, c.area * 1e-5) << shape->GetName();
  }
}

// The default helix makes one turn at constant radius; the second has no rotation and shrinks to
// half its radius.
TEST_F(SplineShapeTest, HelixWindsAroundYAndIsAStraightLineWithoutRotation) {
  ASSERT_EQ(CmdHelix(&document, nullptr), 1);
  SceneObject* helix = document.GetFirstObject();
  const SplineData* data = static_cast<const SplineData*>(helix->GetData());
  EXPECT_EQ(data->type, SPL_CUBIC);
  EXPECT_EQ(data->closed, 0);
  ASSERT_EQ(helix->GetPointCount(), 50);
  for (int32_t i = 0; i < 50; ++i) {
    const Vector& q = helix->GetPoints()[i];
    // With a scale of 1 the distance from the y axis stays at 200 while the height grows by 200 /
    // 49 for each point.
    EXPECT_NEAR(std::hypot(q.x, q.z), 200.0, 1e-3) << i;
    EXPECT_NEAR(q.y, 200.0 * i / 49, 1e-3) << i;
  }
  // A rotation of 360 degrees ends above the start, so x is back at the full radius. The tolerance
  // is wider because the angle is summed up over 49 steps.
  EXPECT_NEAR(helix->GetPoints()[49].x, 200.0, 1e-2);

  ShapeDefaults* record = GetShapeDefaults(SHAPE_HELIX);
  // Slot 4 is the rotation and slot 3 the final scale, so the radius runs from 200 down to 100
  // along a straight line.
  record->values[4] = 0.0f;
  record->values[3] = 0.5f;
  ASSERT_EQ(CmdHelix(&document, nullptr), 1);
  const Vector* p = document.GetFirstObject()->GetPoints();
  EXPECT_NEAR(p[0].x, 200.0, 1e-3);
  EXPECT_NEAR(p[49].x, 100.0, 1e-3);
  EXPECT_NEAR(p[49].y, 200.0, 1e-3);
  // Exact equality holds because the angle stays 0 throughout, and the sine of 0 is exactly 0.
  for (int32_t i = 0; i < 50; ++i) EXPECT_EQ(p[i].z, 0.0f) << i;
}

// A failed creation answers 0 and leaves the active object where it was.
TEST_F(SplineShapeTest, FailedCreationAnswersZeroAndInsertsNothing) {
  ASSERT_EQ(CmdSquare(&document, nullptr), 1);
  SceneObject* before = document.GetActiveObject();
  // Allocations fail from here on, so the command cannot create its object. The countdown is reset
  // straight after the call, before the checks run.
  SetAllocFailureCountdown(1, 1000000);
  EXPECT_EQ(CmdNSide(&document, nullptr), 0);
  SetAllocFailureCountdown(0);
  EXPECT_EQ(document.GetActiveObject(), before);
  // The square made beforehand is still the sole top-level object, so no partly built shape was
  // left in the document.
  EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Square"}));
}

// Each case types values just outside a limit and then one at or just inside it. The star's outer
// radius is refused at 50, the inner radius, and accepted at 50.001.
TEST_F(SplineShapeTest, DialogRefusesOutOfRangeEntriesAndCancelKeepsTheRecord) {
  GetApplication()->optionDialogs = 1;
  PromptRecorder prompts;
  const struct {
    const char* what;
    int32_t (*command)(Document*, DialogWindow*);
    int32_t item;
    std::vector<const char*> refused;
    const char* accepted;
  } cases[] = {
      {"name", CmdLine, kNameField, {""}, "Stick"},
      {"line length", CmdLine, 1047, {"0", "10000001"}, "10000000"},
      {"circle radius", CmdCircle, 1003, {"0"}, "10000000"},
      {"n-side sides", CmdNSide, 1048, {"2", "10001"}, "10000"},
      {"n-side radius", CmdNSide, 1003, {"-1"}, "1"},
      {"rectangle height", CmdSplineRectangle, 1166, {"0", "10000001"}, "10000000"},
      {"star points", CmdStar, 1049, {"2", "5001"}, "5000"},
      {"star outer radius", CmdStar, 1045, {"50", "10000001"}, "50.001"},
      {"helix rotation", CmdHelix, 1044, {"-10000001", "10000001"}, "-10000000"},
      {"helix scaling", CmdHelix, 1042, {"-0.001"}, "0"},
  };
  for (const auto& c : cases) {
    prompts.shown.clear();
    // The handler has to be in place before the command, which shows the dialog and returns after
    // it is gone.
    WhenValueDialogShown([&](ValueDialog* d) {
      for (const char* bad : c.refused) {
        d->SetString(c.item, bad);
        // In these handlers command 1 confirms the dialog and command 2 cancels it.
        d->SendCommand(1);
        EXPECT_TRUE(d->IsOpen()) << c.what << " " << bad;
      }
      // One prompt for each refused entry: a bad value must be reported, and reported once.
      EXPECT_EQ(prompts.shown.size(), c.refused.size()) << c.what;
      d->SetString(c.item, c.accepted);
      d->SendCommand(1);
      EXPECT_FALSE(d->IsOpen()) << c.what << " " << c.accepted;
      // Cancels a dialog that is still open, so a failed expectation does not leave the command
      // waiting.
      if (d->IsOpen()) d->SendCommand(2);
    });
    EXPECT_EQ(c.command(&document, nullptr), 1) << c.what;
  }
  EXPECT_STREQ(GetShapeDefaults(SHAPE_LINE)->name, "Stick");
  // Records are not reset between the cases, so the accepted 10000 sides outlast the later case
  // that changes just the radius.
  EXPECT_EQ(GetShapeDefaults(SHAPE_NSIDE)->values[0], 10000.0f);
  // The last case made a helix, whose count was left at 50.
  EXPECT_EQ(document.GetFirstObject()->GetPointCount(), 50);
  EXPECT_FLOAT_EQ(GetShapeDefaults(SHAPE_STAR)->values[2], 50.001f);

  // A copy of the whole record, taken after the earlier cases changed the radius, so the
  // comparison is with the current values and not the table's.
  const ShapeDefaults saved = *GetShapeDefaults(SHAPE_CIRCLE);
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(1003, "7");
    d->SendCommand(2);
  });
  EXPECT_EQ(CmdCircle(&document, nullptr), 0);
  // Compares all bytes, name included: the 7 typed before the cancel must not have reached the
  // record.
  EXPECT_EQ(std::memcmp(&saved, GetShapeDefaults(SHAPE_CIRCLE), sizeof saved), 0);
  Settle();
}


// Shoelace area with its sign kept: positive for a counterclockwise outline, negative for a
// clockwise one. A swapped point order therefore shows up as a wrong value.
double SignedArea(const SceneObject* shape) {
  const Vector* p = shape->GetPoints();
  const int32_t n = shape->GetPointCount();
  double area = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const Vector& a = p[i];
    const Vector& b = p[(i + 1) % n];
    area += double(a.x) * b.y - double(b.x) * a.y;
  }
  return area / 2;
}

// Profiles, arcs and the parallelogram at their defaults: counts, spline
// settings and the enclosed area against each shape's own formula.
TEST_F(SplineShapeTest, ProfilesAndArcShapesAtTheirDefaults) {
  // Twelve points make eleven steps, so the divisor is 11 and the step about 8.18 degrees.
  const double step = M_PI / 2 / 11;  // 90 degrees in 12 arc points
  // Areas follow from the parts of each shape. The U-Profile is its 50 by 100 box less a 40 by 90
  // opening, 1400; the sector is the segment less the triangle of 5000 between the centre and the
  // arc's ends.
  const struct {
    int32_t (*command)(Document*, DialogWindow*);
    const char* name;
    int32_t points, type, inter;
    double area;  // 0: not checked
  } cases[] = {
      {CmdUProfile, "U-Profile", 8, SPL_LINEAR, INT_NONE, 50 * 100 - 40 * 90},
      {CmdLProfile, "L-Profile", 6, SPL_LINEAR, INT_NONE, 100 * 10 + 40 * 5},
      {CmdTProfile, "T-Profile", 8, SPL_LINEAR, INT_NONE, 50 * 5 + 10 * 95},
      {CmdHProfile, "H-Profile", 12, SPL_LINEAR, INT_NONE, 2 * 100 * 5 + 10 * 40},
      {CmdZProfile, "Z-Profile", 8, SPL_LINEAR, INT_NONE, 2 * 50 * 5 + 10 * 90},
      {CmdParallelogram, "Parallelogram", 4, SPL_LINEAR, INT_ADAPTIVE, 100 * 100 * 0.5},
      {CmdSegment, "Segment", 13, SPL_LINEAR, INT_ADAPTIVE, 11 * 0.5 * 100 * 100 * std::sin(step)},
      {CmdSector, "Sector", 12, SPL_LINEAR, INT_ADAPTIVE, 11 * 0.5 * 100 * 100 * std::sin(step) - 0.5 * 100 * 100},
      {CmdRing, "Ring", 24, SPL_LINEAR, INT_ADAPTIVE, 11 * 0.5 * (100 * 100 - 50 * 50) * std::sin(step)},
      {CmdLayer, "Layer", 20, SPL_LINEAR, INT_ADAPTIVE, 0},
      {CmdCogWheel, "Cog Wheel", 120, SPL_LINEAR, INT_ADAPTIVE, 0},
      {CmdFlower, "Flower", 24, SPL_HERMITE, INT_ADAPTIVE, 0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.command(&document, nullptr), 1) << c.name;
    SceneObject* made = document.GetFirstObject();
    EXPECT_STREQ(made->GetName(), c.name);
    EXPECT_EQ(document.GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_NEW);
    ASSERT_EQ(made->GetPointCount(), c.points) << c.name;
    const SplineData* data = static_cast<const SplineData*>(made->GetData());
    EXPECT_EQ(data->type, c.type) << c.name;
    EXPECT_EQ(data->closed, 1) << c.name;
    // Shapes whose row says kKeep are expected to show the adaptive mode of a new spline object,
    // the others INT_NONE.
    EXPECT_EQ(data->inter, c.inter) << c.name;
    if (c.area != 0) {
      EXPECT_NEAR(SignedArea(made), c.area, std::fabs(c.area) * 1e-5) << c.name;
    }
  }

  // Segment: the arc from (r, 0) to (0, r), then the origin.
  const Vector* segment = document.GetFirstObject()->GetNext()->GetNext()->GetNext()->GetNext()->GetNext()->GetPoints();
  // Going back from the flower, the newest, the five steps pass the cog wheel, layer, ring and
  // sector and reach the segment. Inserting a row after the segment in the table above changes
  // this count.
  EXPECT_NEAR(segment[0].x, 100, 1e-4);
  EXPECT_NEAR(segment[11].y, 100, 1e-4);
  EXPECT_NEAR(segment[11].x, 0, 1e-4);
  // The centre is written as a literal zero, so it is compared exactly, unlike the arc points.
  EXPECT_EQ(segment[12].x, 0.0f);
  EXPECT_EQ(segment[12].y, 0.0f);

  // Flower: every third point lies on the inner circle, the first at (ri, 0).
  const SceneObject* flower = document.GetFirstObject();
  EXPECT_NEAR(flower->GetPoints()[0].x, 50, 1e-4);
  for (int32_t k = 0; k < 8; ++k) {
    const Vector& q = flower->GetPoints()[3 * k];
    // Just the first of each petal's three points is on this circle; the other two are moved
    // outwards.
    EXPECT_NEAR(std::hypot(q.x, q.y), 50, 1e-3) << k;
  }

  // Layer: twenty points on the circle, from angle 0 to the full angle.
  const SceneObject* layer = document.GetFirstObject()->GetNext()->GetNext();
  // Two steps back from the flower, past the cog wheel. Both groups of ten points share one
  // circle, so a single radius check covers them.
  for (int32_t j = 0; j < 20; ++j) {
    const Vector& q = layer->GetPoints()[j];
    EXPECT_NEAR(std::hypot(q.x, q.y), 100, 1e-3) << j;
  }
  EXPECT_NEAR(layer->GetPoints()[19].x, 0, 1e-3);
  EXPECT_NEAR(layer->GetPoints()[19].y, 100, 1e-3);
}

TEST_F(SplineShapeTest, ArcCountsAndCogWheelBevel) {
  // 20 degrees gives trunc(2.67) = 2 arc points, raised to 4.
  GetShapeDefaults(SHAPE_SEGMENT)->values[0] = float(20 * M_PI / 180);
  ASSERT_EQ(CmdSegment(&document, nullptr), 1);
  // Four arc points and the centre.
  EXPECT_EQ(document.GetFirstObject()->GetPointCount(), 5);
  GetShapeDefaults(SHAPE_RING)->values[0] = float(20 * M_PI / 180);
  ASSERT_EQ(CmdRing(&document, nullptr), 1);
  // Four arc points on each of the two radii.
  EXPECT_EQ(document.GetFirstObject()->GetPointCount(), 8);

  // Bevel 0: the tooth top spans the whole tooth angle; 100 %: both top
  // points meet at its middle.
  const double delta = M_PI / 20;
  // The record holds the bevel as a fraction, so 1.0 stands for 100 percent.
  for (const float bevel : {0.0f, 1.0f}) {
    GetShapeDefaults(SHAPE_COG_WHEEL)->values[4] = bevel;
    ASSERT_EQ(CmdCogWheel(&document, nullptr), 1);
    const Vector* p = document.GetFirstObject()->GetPoints();
    const double a2 = std::atan2(p[2].y, p[2].x), a3 = std::atan2(p[3].y, p[3].x);
    EXPECT_NEAR(std::hypot(p[2].x, p[2].y), 110, 1e-3);
    // Points 2 and 3 are the ends of the first tooth's top. Without a bevel they lie at 0 and 9
    // degrees; with the full one both lie at 4.5 degrees.
    EXPECT_NEAR(a2, bevel == 0 ? 0 : delta / 2, 1e-5) << bevel;
    EXPECT_NEAR(a3, bevel == 0 ? delta : delta / 2, 1e-5) << bevel;
    EXPECT_NEAR(std::hypot(p[0].x, p[0].y), 90, 1e-3);
    EXPECT_NEAR(std::hypot(p[1].x, p[1].y), 100, 1e-3);
  }
}

// The three insertions cover the first use, a later use with a changed type, and the first use
// after the defaults are filled again.
TEST_F(SplineShapeTest, EmptySplineOffersHermiteFirstThenTheConfirmedType) {
  ASSERT_EQ(CmdEmptySpline(&document, nullptr), 1);
  SceneObject* made = document.GetFirstObject();
  EXPECT_STREQ(made->GetName(), "Spline");
  EXPECT_EQ(made->GetPointCount(), 0);
  EXPECT_EQ(static_cast<const SplineData*>(made->GetData())->type, SPL_HERMITE);
  EXPECT_EQ(document.GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_NEW);

  // Another type chosen once stays offered.
  GetEmptySplineDefaults()->type = SPL_CUBIC;
  ASSERT_EQ(CmdEmptySpline(&document, nullptr), 1);
  EXPECT_EQ(static_cast<const SplineData*>(document.GetFirstObject()->GetData())->type, SPL_CUBIC);
  // A new run starts from Hermite again.
  FillShapeDefaults();
  ASSERT_EQ(CmdEmptySpline(&document, nullptr), 1);
  EXPECT_EQ(static_cast<const SplineData*>(document.GetFirstObject()->GetData())->type, SPL_HERMITE);
}

// Limits that depend on other fields are tested after them, in the shape's order.
TEST_F(SplineShapeTest, DependentLimitsAndTheEmptyNameMessage) {
  GetApplication()->optionDialogs = 1;
  PromptRecorder prompts;
  // The layer's limit at its defaults is 100 - 100 cos 45 degrees, about 29.28932, so 29.2894 is
  // refused and 29.28 accepted. With the angle at 180 the limit rises to 100 and 99 passes. The
  // ring case with 60 and 61 passes because the new inner radius is read before the outer one is
  // tested.
  const struct {
    const char* what;
    int32_t (*command)(Document*, DialogWindow*);
    std::vector<std::pair<int32_t, const char*>> fields;
    bool accepted;
  } cases[] = {
      {"layer height reaching the limit", CmdLayer, {{1167, "29.2894"}}, false},
      {"layer height below it", CmdLayer, {{1167, "29.28"}}, true},
      {"layer angle 180", CmdLayer, {{1165, "180"}, {1167, "99"}}, true},
      {"segment angle 360", CmdSegment, {{1165, "360"}}, false},
      {"ring outer equal to inner", CmdRing, {{1217, "50"}}, false},
      {"ring inner raised with the outer", CmdRing, {{1216, "60"}, {1217, "61"}}, true},
      {"cog middle above outer", CmdCogWheel, {{1166, "120"}}, false},
      {"cog teeth 4", CmdCogWheel, {{1134, "4"}}, false},
      {"cog bevel 101 %", CmdCogWheel, {{1139, "101"}}, false},
      {"cog bevel 100 %", CmdCogWheel, {{1139, "100"}}, true},
      {"parallelogram angle 90", CmdParallelogram, {{1138, "90"}}, false},
      {"flower outer below inner", CmdFlower, {{1045, "40"}}, false},
  };
  for (const auto& c : cases) {
    // Resets the records, so entries accepted in one case do not shift the limits of the next.
    FillShapeDefaults();
    prompts.shown.clear();
    bool closed = false;
    WhenValueDialogShown([&](ValueDialog* d) {
      for (const auto& [item, text] : c.fields) d->SetString(item, text);
      d->SendCommand(1);
      // Noted before the cancel below, which would otherwise make a refused entry look accepted.
      closed = !d->IsOpen();
      if (d->IsOpen()) d->SendCommand(2);
    });
    c.command(&document, nullptr);
    EXPECT_EQ(closed, c.accepted) << c.what;
    // A refused confirmation must show a single prompt: testing stops at the first bad field.
    EXPECT_EQ(prompts.shown.size(), c.accepted ? 0u : 1u) << c.what;
  }

  // Cog Wheel: the inner radius is tested before the outer one, whatever
  // the record order says.
  std::string innerOnly, innerAndOuter;
  // The first run breaks just the inner radius; the second also sets the outer radius to 50, below
  // the middle one of 100. If the outer radius were tested first, the second message would differ.
  for (std::string* message : {&innerOnly, &innerAndOuter}) {
    FillShapeDefaults();
    prompts.shown.clear();
    WhenValueDialogShown([&](ValueDialog* d) {
      d->SetString(1167, "0");
      if (message == &innerAndOuter) d->SetString(1216, "50");
      // Confirms once to raise the message, then cancels, which is why the command is expected to
      // answer 0.
      d->SendCommand(1);
      d->SendCommand(2);
    });
    EXPECT_EQ(CmdCogWheel(&document, nullptr), 0);
    ASSERT_EQ(prompts.shown.size(), 1u);
    *message = prompts.shown[0].text;
  }
  // Equal texts mean that both runs complained about the same field.
  EXPECT_EQ(innerAndOuter, innerOnly);

  prompts.shown.clear();
  WhenValueDialogShown([&](ValueDialog* d) {
    // The name is tested ahead of the values, so with the other entries untouched the one prompt
    // is about the empty name.
    d->SetString(kNameField, "");
    d->SendCommand(1);
    d->SendCommand(2);
  });
  EXPECT_EQ(CmdSector(&document, nullptr), 0);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_NE(prompts.shown[0].text.find("Please enter text into the box."), std::string::npos);
  Settle();
}

}  // namespace spline_shapes_test
}  // namespace
}  // namespace vorlan
