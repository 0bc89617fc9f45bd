/*
 * Checks the spline point commands on small splines whose results can be worked out by hand, and
 * where that is harder, against a reference curve or a circle computed by numpy. Each test inserts
 * a spline with chosen points selected, runs a command, then compares its answer, points, tangents
 * and selected indices. Refusals are compared byte by byte, so that a 0 really means nothing
 * changed. Dialog answers are set up before the command that opens the dialog. Round and Circular
 * Arc read settings shared by the whole run, so the fixture puts back their defaults around each
 * test.
 */
#include "geometry/spline/spline_point_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "geometry/primitives/primitive_test_support.h"
#include "geometry/spline/spline_test_support.h"
#include "platform/gui/window_test_support.h"
#include "python_script.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "scene/index_selection.h"
#include "scene/tags/tag.h"
#include "scene/tags/tangent_tag.h"

namespace vorlan {
namespace {
namespace spline_point_commands_test {

using namespace dialog_ids::SplinePointDialogs;

using testing::ExpectNear;
using testing::MakeSpline;

// Fixture that owns the way from a list of coordinates to an active, selected spline in the
// document, and the readers the checks share.
class SplinePointTest : public testing::CreateCommandTest {
 protected:
  void SetUp() override {
    CreateCommandTest::SetUp();
    testing::RegisterSplineTestTypes();
    FillSplinePointDefaults();
  }
  void TearDown() override {
    // Several tests overwrite the run-wide settings; without this reset their values would reach
    // whatever runs next in the same process.
    FillSplinePointDefaults();
    CreateCommandTest::TearDown();
  }

  // The spline as the document's active object with the points selected.
  SceneObject* Insert(const std::vector<Vector>& points, int32_t type, int32_t closed,
                      const std::vector<int32_t>& selected) {
    // The document takes over the spline released here, so the returned pointer is good only until
    // the document's contents are freed.
    SplineObject* spline = MakeSpline(points, type, closed).release();
    document.InsertObject(spline, nullptr, nullptr, 0);
    document.SetActiveObject(spline);
    spline->OnActivate();
    for (int32_t i : selected) spline->GetElementSelections()->points.Select(i);
    return spline;
  }

  static std::vector<Vector> Points(SceneObject* s) {
    return std::vector<Vector>(s->GetPoints(), s->GetPoints() + s->GetPointCount());
  }
  // Needs a tangent tag on the spline. The data is looked up anew at each call, so a caller need
  // not hold a pointer across a command that changes the number of points.
  static Tangent* Tangents(SceneObject* s) { return static_cast<Tangent*>(s->GetTag(TAG_TANGENT)->GetData()); }
  static std::vector<int32_t> Selected(SceneObject* s) {
    std::vector<int32_t> out;
    // Looks five indices past the last point, so a selection left behind by a command that
    // shortened the spline shows up as an extra entry.
    for (int32_t i = 0; i < s->GetPointCount() + 5; ++i) {
      if (s->GetElementSelections()->points.IsSelected(i)) out.push_back(i);
    }
    return out;
  }
  // Points and tangents as bytes, for exact comparisons.
  static std::string Bits(SceneObject* s) {
    // The string's length follows both counts, so a lost point or tangent differs as surely as a
    // changed coordinate. A spline without a tangent tag must not be passed.
    std::string bits(reinterpret_cast<const char*>(s->GetPoints()), sizeof(Vector) * s->GetPointCount());
    Tag* t = s->GetTag(TAG_TANGENT);
    bits.append(reinterpret_cast<const char*>(t->GetData()), sizeof(Tangent) * t->GetCount());
    return bits;
  }
};

// The three points differ from each other and do not lie on one line, so any exchange is visible
// and an arc through them would exist.
const std::vector<Vector> kThree = {{0, 0, 0}, {10, 0, 0}, {10, 10, 5}};

// Tangents are numbered by their point before the command runs, so afterwards each one tells which
// point and which side it came from. With order {2, 0, 1}, new index 0 must hold old point 2 and
// new index 1 old point 0.
TEST_F(SplinePointTest, SequenceCommandsMovePointsWithTheirTangentsAndKeepTheSelectedIndices) {
  const struct {
    const char* name;
    int32_t (*command)(SceneObject*);
    std::vector<Vector> points;
    std::vector<int32_t> order;  // new index k holds old point order[k]
    bool swapsTangents;
  } cases[] = {
      {"up", MoveSplineSequenceUp, kThree, {2, 0, 1}, false},
      {"down", MoveSplineSequenceDown, kThree, {1, 2, 0}, false},
      {"reverse 4", ReverseSplineSequence, {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {3, 2, 1, 0}, true},
      {"reverse 3", ReverseSplineSequence, kThree, {2, 1, 0}, true},
      {"reverse 1", ReverseSplineSequence, {{1, 1, 1}}, {0}, true},
  };
  for (const auto& c : cases) {
    SceneObject* s = Insert(c.points, SPL_HERMITE, 0, {0});
    const int32_t n = s->GetPointCount();
    for (int32_t i = 0; i < n; ++i) {
      // Left tangents lie on negative x and right ones on positive y, with length index + 1: point
      // 2 gets (-3, 0, 0) and (0, 3, 0). An exchange of sides can't pass for a move.
      Tangents(s)[i].left = Vector(float(-i - 1), 0, 0);
      Tangents(s)[i].right = Vector(0, float(i + 1), 0);
    }
    const std::vector<Vector> before = Points(s);
    ASSERT_EQ(c.command(s), 1) << c.name;
    for (int32_t k = 0; k < n; ++k) {
      const int32_t old = c.order[k];
      ExpectNear(s->GetPoints()[k], before[old], 0, c.name);
      const Vector left(float(-old - 1), 0, 0), right(0, float(old + 1), 0);
      // On reversal the direction of travel turns round, so the sides swap even for a point that
      // keeps its index, such as the middle one of three or a lone one.
      ExpectNear(Tangents(s)[k].left, c.swapsTangents ? right : left, 0, c.name);
      ExpectNear(Tangents(s)[k].right, c.swapsTangents ? left : right, 0, c.name);
    }
    // The selection belongs to the index, not to the point: index 0 stays selected although
    // another point may now sit there.
    EXPECT_EQ(Selected(s), std::vector<int32_t>{0}) << c.name;
    document.FreeContents();
  }
}

TEST_F(SplinePointTest, SoftTangentsComeFromTheNeighboursAndHardOnesAreZero) {
  // Open: both neighbours of point 1 lie 10 away.
  SceneObject* open = Insert({{0, 0, 0}, {10, 0, 0}, {16, 8, 0}, {30, 8, 0}}, SPL_HERMITE, 0, {});
  // With all at 0 and no selection there is nothing to change, so the answer is 0; the same spline
  // then answers 1 when every point is asked for.
  ASSERT_EQ(SetSoftInterpolation(open, 0), 0);  // nothing selected
  ASSERT_EQ(SetSoftInterpolation(open, 1), 1);
  const Tangent* t = Tangents(open);
  ExpectNear(t[0].right, Vector(2.5f, 0, 0), 1e-6f, "first point: (P1 - P0) / 4");
  ExpectNear(t[0].left, Vector(-2.5f, 0, 0), 1e-6f, "left is minus right");
  // The chord from point 0 to point 2 is (16, 8, 0), about 17.89 long. Scaled by d it becomes
  // about (2.24, 1.12, 0), which has length 2.5, a quarter of the distance 10 to either neighbour.
  const float d = 10.0f / 4.0f / std::sqrt(16.0f * 16 + 8 * 8);
  ExpectNear(t[1].right, Vector(16 * d, 8 * d, 0), 1e-5f, "inner point: chord times d / 4");
  ExpectNear(t[3].right, Vector(3.5f, 0, 0), 1e-6f, "last point: (P3 - P2) / 4");

  // Closed: point 0's previous neighbour is the last point.
  SceneObject* square = Insert({{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, {0, -10, 0}}, SPL_HERMITE, 1, {0, 2});
  // Cleared first, so that a zero tangent at unselected point 1 proves the command passed it over.
  for (int32_t i = 0; i < 4; ++i) Tangents(square)[i] = Tangent();
  ASSERT_EQ(SetSoftInterpolation(square, 0), 1);
  // Neighbouring corners lie 10 times the root of 2 apart, about 14.14, and a quarter of that is
  // 3.54. The chord at point 0 runs from (0, -10, 0) to (0, 10, 0), so its tangent points up y; at
  // point 2 it points down.
  const float side = 10.0f * std::sqrt(2.0f) / 4.0f;
  ExpectNear(Tangents(square)[0].right, Vector(0, side, 0), 1e-5f, "closed point 0");
  ExpectNear(Tangents(square)[2].right, Vector(0, -side, 0), 1e-5f, "closed point 2");
  ExpectNear(Tangents(square)[1].right, Vector(), 0, "unselected point untouched");

  // Hard zeroes the selected points only.
  ASSERT_EQ(SetSoftInterpolation(square, 1), 1);
  ASSERT_EQ(SetHardInterpolation(square), 1);
  ExpectNear(Tangents(square)[0].left, Vector(), 0, "hard 0");
  ExpectNear(Tangents(square)[2].right, Vector(), 0, "hard 2");
  EXPECT_GT(Vector::Length(Tangents(square)[1].right), 1.0f);

  // A lone point gets zero tangents.
  SceneObject* lone = Insert({{5, 5, 5}}, SPL_HERMITE, 0, {0});
  Tangents(lone)[0].right = Vector(1, 1, 1);
  ASSERT_EQ(SetSoftInterpolation(lone, 1), 1);
  ExpectNear(Tangents(lone)[0].right, Vector(), 0, "lone point");
}

// Covers the two commands that move points to a common height or to a grid. The second part works
// on the heights the first part left.
TEST_F(SplinePointTest, LevelTakesTheMeanZAndAlignSnapsToTheGridDialogSteps) {
  SceneObject* s = Insert({{14, -15, 25}, {1, 2, 3}, {7, 8, 15}}, SPL_LINEAR, 0, {});
  EXPECT_EQ(LevelSplinePoints(s), 0);
  s->GetElementSelections()->points.Select(1);
  s->GetElementSelections()->points.Select(2);
  ASSERT_EQ(LevelSplinePoints(s), 1);
  EXPECT_EQ(s->GetPoints()[0].z, 25.0f);
  // The mean of 3 and 15 is 9. Had the unselected 25 been counted, it would be about 14.33.
  EXPECT_EQ(s->GetPoints()[1].z, 9.0f);
  EXPECT_EQ(s->GetPoints()[2].z, 9.0f);

  s->GetElementSelections()->points.SelectOnly(0, 0);
  // Command 2 cancels and command 1 confirms. The handler is set before the call, since the
  // command only returns once the dialog has been answered.
  WhenValueDialogShown([](ValueDialog* d) { d->SendCommand(2); });
  EXPECT_EQ(AlignSplinePointsToGrid(s, nullptr), 0);
  ExpectNear(s->GetPoints()[0], Vector(14, -15, 25), 0, "cancelled");
  WhenValueDialogShown([](ValueDialog* d) {
    for (int32_t item : {1029, 106, 1134}) d->SetString(item, "10");
    d->SendCommand(1);
  });
  ASSERT_EQ(AlignSplinePointsToGrid(s, nullptr), 1);
  // With steps of 10, 14 goes down to 10, while -15 and 25 lie halfway and go outwards to -20 and
  // 30.
  ExpectNear(s->GetPoints()[0], Vector(10, -20, 30), 0, "snapped, halves away from zero");
  ExpectNear(s->GetPoints()[1], Vector(1, 2, 9), 0, "unselected");
  Settle();
}

std::vector<Vector> SixPoints() {
  return {{0, 0, 0}, {10, 5, 0}, {20, 0, 0}, {30, 5, 0}, {40, 0, 0}, {50, 5, 0}};
}

TEST_F(SplinePointTest, RoundReplacesTheRunBySelectedSoftPoints) {
  SceneObject* s = Insert(SixPoints(), SPL_HERMITE, 0, {1, 2, 3});
  const std::vector<Vector> old = Points(s);
  // No dialog is answered here, so the curve takes the default of 20 points.
  ASSERT_EQ(RoundSplinePoints(s, nullptr), 1);
  // Three run points leave and 20 come in, giving 23: index 0 is old point 0, indices 1 to 20 are
  // new, and 21 and 22 are old points 4 and 5.
  ASSERT_EQ(s->GetPointCount(), 6 - 3 + 20);
  ExpectNear(s->GetPoints()[0], old[0], 0, "before the run");
  ExpectNear(s->GetPoints()[1], old[1], 1e-4f, "first new point is the run's first");
  ExpectNear(s->GetPoints()[20], old[3], 0.05f, "last new point at the run's end");
  ExpectNear(s->GetPoints()[21], old[4], 0, "after the run");
  ExpectNear(s->GetPoints()[22], old[5], 0, "after the run");
  std::vector<int32_t> expected;
  for (int32_t k = 1; k <= 20; ++k) expected.push_back(k);
  EXPECT_EQ(Selected(s), expected);
  // Soft tangents on the new points: left = -right, along the neighbour chord.
  const Tangent& t = Tangents(s)[10];
  Vector chord;
  VectorSub(chord, s->GetPoints()[11], s->GetPoints()[9]);
  // A positive dot product only fixes the direction: the right tangent at index 10 must lead on
  // from point 9 towards point 11.
  EXPECT_GT(VectorDot(t.right, chord), 0.0f);
  ExpectNear(t.left, Vector(-t.right.x, -t.right.y, -t.right.z), 0, "soft");
}

TEST_F(SplinePointTest, RoundOfAWholeClosedSplineSamplesItEvenlyWithoutRepeatingAPoint) {
  roundSettings.type = SPL_CUBIC;
  roundSettings.points = 12;
  const std::vector<Vector> pentagon = testing::RegularPolygon(5);
  // The reference is a separate spline of the same shape, because Round replaces the points of the
  // one under test.
  testing::SplinePtr reference = MakeSpline(pentagon, SPL_CUBIC, 1);
  SceneObject* s = Insert(pentagon, SPL_CUBIC, 1, {0, 1, 2, 3, 4});
  ASSERT_EQ(RoundSplinePoints(s, nullptr), 1);
  ASSERT_EQ(s->GetPointCount(), 12);
  for (int32_t k = 0; k < 12; ++k) {
    // Samples lie at k / 12, so the last is at 11/12. Dividing by 11 would put it at parameter 1,
    // which on a closed curve is point 0 again.
    ExpectNear(s->GetPoints()[k], GetSplinePos(reference.get(), float(k) / 12.0f), 1e-5f, std::to_string(k));
  }
}

TEST_F(SplinePointTest, RoundAcrossTheEndAppendsTheCurveAfterThePointBeforeTheRun) {
  // The run is 4, 5, 0, 1, across the end of an open spline. Points 2 and 3 are kept and move to
  // the front, so the curve can follow them in one piece from index 2 to 21.
  SceneObject* s = Insert(SixPoints(), SPL_HERMITE, 0, {4, 5, 0, 1});
  const std::vector<Vector> old = Points(s);
  ASSERT_EQ(RoundSplinePoints(s, nullptr), 1);
  ASSERT_EQ(s->GetPointCount(), 2 + 20);
  ExpectNear(s->GetPoints()[0], old[2], 0, "kept");
  ExpectNear(s->GetPoints()[1], old[3], 0, "kept, the point before the run");
  ExpectNear(s->GetPoints()[2], old[4], 1e-4f, "the curve starts at the run's first point");
  ExpectNear(s->GetPoints()[21], old[1], 0.05f, "and ends at its last");
  // Consecutive new points must stay apart; a seam between old points 5 and 0 that was sampled
  // twice would give a distance near zero.
  for (int32_t k = 2; k < 21; ++k) EXPECT_GT(SplinePointDistance(s->GetPoints()[k], s->GetPoints()[k + 1]), 0.1f);
  EXPECT_EQ(Selected(s).size(), 20u);
  EXPECT_EQ(Selected(s).front(), 2);
}

TEST_F(SplinePointTest, RoundRefusesASelectionWithoutTwoNeighbours) {
  PromptRecorder prompts;
  // No point, a lone point, and two points with a gap between them: none holds two neighbouring
  // indices, so each gives one message, the answer 0 and an untouched spline.
  for (const std::vector<int32_t>& selected : {std::vector<int32_t>{}, {2}, {1, 3}}) {
    SceneObject* s = Insert(SixPoints(), SPL_HERMITE, 0, selected);
    const std::string before = Bits(s);
    prompts.shown.clear();
    EXPECT_EQ(RoundSplinePoints(s, nullptr), 0);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "Please select at least 2 neighbouring points");
    EXPECT_EQ(Bits(s), before);
    document.FreeContents();
  }
}

// Every allocation of Round fails in turn: either it answers 0 with nothing
// changed, or 1 and one undo brings back the spline bit for bit.
TEST_F(SplinePointTest, RoundUnderFailingMemoryLosesNoPoints) {
  int32_t refused = 0, restored = 0;
  for (int32_t k = 1; k <= 60; ++k) {
    SceneObject* s = Insert(SixPoints(), SPL_HERMITE, 0, {4, 5, 0, 1});
    const std::string before = Bits(s);
    UndoBuffer* undo = document.GetUndoBuffer();
    // The undo step is taken before failures are switched on, so the countdown counts Round's
    // allocations and not those of the undo copy.
    ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_FULL, s), 1);
    SetAllocFailureCountdown(k, -1);
    const int32_t result = RoundSplinePoints(s, nullptr);
    SetAllocFailureCountdown(0);
    if (result == 0) {
      ++refused;
      EXPECT_EQ(Bits(s), before) << "allocation " << k;
      // Plays the caller's part: an answer of 0 means the step is not needed.
      undo->DiscardLast();
    } else {
      ++restored;
      undo->Undo();
      // The object is fetched from the document again instead of through s, as undo may have put
      // another object in its place.
      EXPECT_EQ(Bits(document.GetFirstObject()), before) << "allocation " << k;
    }
    document.FreeContents();
  }
  // Both outcomes must occur within the 60 rounds, or one half of the promise would have gone
  // unchecked.
  EXPECT_GT(refused, 0);
  EXPECT_GT(restored, 0);
}

TEST_F(SplinePointTest, CircularArcReplacesThePointByTheArcThroughItsNeighbours) {
  circularArcSettings.points = 6;
  const std::vector<Vector> points = {{0, 0, 0}, {10, 10, 0}, {20, 0, 0}, {30, 0, 0}};
  SceneObject* s = Insert(points, SPL_HERMITE, 0, {1});
  ASSERT_EQ(CircularArcSplinePoints(s, nullptr), 1);
  // Six arc points include both neighbours, which are already there, so four new points replace
  // one: 4 - 1 + 4 = 7.
  ASSERT_EQ(s->GetPointCount(), 4 - 1 + 4);
  EXPECT_EQ(Selected(s), (std::vector<int32_t>{1, 2, 3, 4}));
  ExpectNear(s->GetPoints()[0], points[0], 0, "A stays");
  ExpectNear(s->GetPoints()[5], points[2], 0, "C stays");
  // A semicircle of radius 10 around (10, 0): the new points strictly between A and C.
  float previousX = 0.0f;
  for (int32_t k = 1; k <= 4; ++k) {
    const Vector& p = s->GetPoints()[k];
    // The distance from (10, 0) must be 10 for each new point. Growing x then shows the order from
    // A to C, and positive y shows that the arc passes on B's side.
    EXPECT_NEAR(std::hypot(p.x - 10.0f, p.y), 10.0f, 1e-3f) << k;
    EXPECT_GT(p.x, previousX) << k;
    EXPECT_GT(p.y, 0.0f) << k;
    previousX = p.x;
  }
  EXPECT_LT(previousX, 20.0f);

  // At index 0 the last point is A and the arc takes point 0's place.
  document.FreeContents();
  // The neighbours wrap round even though the spline is open: A is (0, 0, 0) at index 3 and C is
  // (20, 0, 0) at index 1. The four new points take indices 0 to 3 and push the others back by
  // three.
  SceneObject* first = Insert({{10, 10, 0}, {20, 0, 0}, {30, 0, 0}, {0, 0, 0}}, SPL_LINEAR, 0, {0});
  ASSERT_EQ(CircularArcSplinePoints(first, nullptr), 1);
  ASSERT_EQ(first->GetPointCount(), 7);
  EXPECT_EQ(Selected(first), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_LT(first->GetPoints()[0].x, first->GetPoints()[3].x);
  ExpectNear(first->GetPoints()[4], Vector(20, 0, 0), 0, "C follows the arc");
  ExpectNear(first->GetPoints()[6], Vector(0, 0, 0), 0, "A stays last");
}

// Points on one line have no circle through them and give a silent 0. The other two refusals show
// a message and answer 1, although the spline stays the same byte for byte.
TEST_F(SplinePointTest, CircularArcRefusals) {
  PromptRecorder prompts;
  const struct {
    const char* name;
    std::vector<Vector> points;
    std::vector<int32_t> selected;
    int32_t result;
    const char* message;  // null: none
  } cases[] = {
      {"collinear", {{0, 0, 0}, {5, 5, 5}, {10, 10, 10}}, {1}, 0, nullptr},
      {"two points", {{0, 0, 0}, {5, 5, 0}}, {1}, 1, "Object needs al least 3 points"},
      {"nothing selected", kThree, {}, 1, "Please select a single point"},
  };
  for (const auto& c : cases) {
    SceneObject* s = Insert(c.points, SPL_HERMITE, 0, c.selected);
    const std::string before = Bits(s);
    prompts.shown.clear();
    EXPECT_EQ(CircularArcSplinePoints(s, nullptr), c.result) << c.name;
    EXPECT_EQ(Bits(s), before) << c.name;
    ASSERT_EQ(prompts.shown.size(), c.message ? 1u : 0u) << c.name;
    if (c.message) {
      EXPECT_EQ(prompts.shown[0].text, c.message) << c.name;
    }
    document.FreeContents();
  }
}

TEST_F(SplinePointTest, DialogsCheckTheirRangesAndCancelRestoresTheRecord) {
  // With the option dialogs off, both functions would answer 1 at once and the handlers below
  // would never be called.
  GetApplication()->optionDialogs = 1;
  PromptRecorder prompts;
  WhenValueDialogShown([&](ValueDialog* d) {
    d->SetSelection(kInterpolationItem, SPL_BSPLINE);
    // Values just outside the limits: each gives a message and leaves the dialog open, hence two
    // prompts, and the following 4 is the smallest count accepted.
    for (const char* bad : {"3", "10001"}) {
      d->SetString(kPointsItem, bad);
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << bad;
    }
    d->SetString(kPointsItem, "4");
    d->SendCommand(1);
  });
  ASSERT_EQ(RunRoundDialog(&document, nullptr), 1);
  EXPECT_EQ(roundSettings.type, SPL_BSPLINE);
  EXPECT_EQ(roundSettings.points, 4);
  EXPECT_EQ(prompts.shown.size(), 2u);

  WhenValueDialogShown([&](ValueDialog* d) {
    for (const char* bad : {"5", "10001"}) {
      d->SetString(kPointsItem, bad);
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << bad;
    }
    d->SetString(kPointsItem, "10000");
    // The value typed last is valid, so only the cancel can keep it out of the record, which must
    // still hold the default 20.
    d->SendCommand(2);
  });
  EXPECT_EQ(RunCircularArcDialog(&document, nullptr), 0);
  EXPECT_EQ(circularArcSettings.points, 20);
  Settle();
}

// Splines of 0, 1 and 2 points, all selected: every command answers without
// reading past them. Without points each refuses, and Round also refuses a lone
// point, as it needs two neighbours; otherwise each does its work.
TEST_F(SplinePointTest, TinySplinesInEveryCommand) {
  PromptRecorder prompts;
  for (int32_t n = 0; n <= 2; ++n) {
    for (int32_t id : kSplinePointCommandIds) {
      std::vector<Vector> points;
      std::vector<int32_t> selected;
      for (int32_t i = 0; i < n; ++i) {
        points.emplace_back(float(i), float(2 * i), 0.0f);
        selected.push_back(i);
      }
      SceneObject* s = Insert(points, SPL_HERMITE, 1, selected);
      // An empty spline is refused without a dialog, so a handler is set only when there are
      // points to snap.
      if (id == command_ids::kSplinesAlignToGrid && n > 0) WhenValueDialogShown([](ValueDialog* d) { d->SendCommand(1); });
      // Circular Arc answers 1 on one or two points through its message about too few points, so a
      // 1 here does not always mean a changed spline.
      const int32_t expected = n == 0 || (id == command_ids::kRound && n < 2) ? 0 : 1;
      EXPECT_EQ(RunSplinePointCommand(id, s, nullptr), expected) << id << " on " << n;
      EXPECT_GE(s->GetPointCount(), 0);
      document.FreeContents();
    }
  }
  Settle();
}

// numpy's circle through A, B and C, apart from our frame: the arc's points lie
// on it, in order from A through B to C.
TEST_F(SplinePointTest, CircularArcPointsLieOnNumpysCircle) {
  // Nine points with both ends on a three-point spline give 3 - 1 + 7 = 9, so the whole spline is
  // the arc and can be passed on as it is.
  circularArcSettings.points = 9;
  const std::vector<Vector> points = {{3, -2, 7}, {11, 6, -1}, {20, 1, 4}};
  SceneObject* s = Insert(points, SPL_LINEAR, 0, {1});
  ASSERT_EQ(CircularArcSplinePoints(s, nullptr), 1);
  ASSERT_EQ(s->GetPointCount(), 9);
  // The centre solves three linear equations: equal distance to A and B, equal distance to A and
  // C, and lying in their plane. Angles are measured from A about the plane's normal and brought
  // into 0 to 2 pi; A itself is entered as 0, since rounding could turn it into nearly a full
  // turn.
  const char* script = R"(
import sys, json
try:
    import numpy as np
except ImportError:
    sys.exit(3)
data = json.loads(sys.stdin.read())
A, B, C = (np.array(p, dtype=float) for p in data['abc'])
arc = np.array(data['arc'], dtype=float)
n = np.cross(B - A, C - A)
M = np.array([2 * (B - A), 2 * (C - A), n])
rhs = np.array([B @ B - A @ A, C @ C - A @ A, n @ A])
centre = np.linalg.solve(M, rhs)
r = np.linalg.norm(A - centre)
u = (A - centre) / r
v = np.cross(n / np.linalg.norm(n), u)
def angle(p):
    d = p - centre
    a = np.arctan2(d @ v, d @ u)
    return a if a >= 0 else a + 2 * np.pi
worst = max(abs(np.linalg.norm(p - centre) - r) for p in arc)
# A is at angle 0; the arc turns about n from A through B to C.
angles = [0.0] + [angle(p) for p in arc[1:]]
increasing = all(x < y for x, y in zip(angles, angles[1:]))
print('%.6f %d %d' % (worst, int(increasing), int(0 < angle(B) < angles[-1])))
)";
  const std::string input = "{\"abc\":" + testing::JsonVectorList(points) + ",\"arc\":" +
                            testing::JsonVectorList(Points(s)) + "}";
  const test::PythonResult python = test::RunPythonScript(script, input);
  ASSERT_TRUE(python.ran) << python.problem;
  double worst = 1;
  int increasing = 0, bBetween = 0;
  ASSERT_EQ(std::sscanf(python.output.c_str(), "%lf %d %d", &worst, &increasing, &bBetween), 3) << python.output;
  EXPECT_LT(worst, 1e-3);
  EXPECT_EQ(increasing, 1) << "the arc runs from A to C";
  EXPECT_EQ(bBetween, 1) << "through B";
}

}  // namespace spline_point_commands_test
}  // namespace
}  // namespace vorlan
