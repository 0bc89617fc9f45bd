/*
 * Checks splines from building and drawing through picking, dragging, dialogs, undo and deletion.
 * Most tests build an ActiveSpline, which puts a spline into a document and activates it so that
 * its editing tags exist, then drive it through a FrontPane that records draw calls and maps ten
 * pixels to one world unit. Clicks are given in world units, turned into pixels and mapped back by
 * the pane, so the expected points are plain coordinates. The application, the dialog hooks and
 * the allocation failure switch are shared between tests, so whatever a test changes there it puts
 * back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/polygon/point_dialog_hook.h"
#include "geometry/polygon/polygon_test_support.h"
#include "geometry/spline/spline_dialog.h"
#include "geometry/spline/spline_tags.h"
#include "geometry/spline/spline_test_support.h"
#include "geometry/spline/tangent_follow.h"
#include "geometry/spline/tangents_dialog_hook.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/memory.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/settings/display_settings.h"
#include "scene/documents/document.h"
#include "scene/index_selection.h"
#include "scene/list_node.h"
#include "scene/tags/tangent_tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace spline_editing_test {

using namespace dialog_ids::SplineDialog;

using testing::ExpectNear;
using testing::MakeSpline;
using testing::RecordingPane;

// Passed wherever a call takes an element mode. The tests pass 6 as the mode in which point
// operations must answer 0.
constexpr int32_t kPointMode = 5;

// The recording pane's projection both ways (a Front pane: x right, y up), and
// every colour change in the call list.
class FrontPane : public RecordingPane {
 public:
  std::vector<Vector> colours;
  // Still forwards to the base, whose colour field the empty spline test reads. The extra entry in
  // calls lets a test check the order of colour changes against lines and points.
  void SetColor(float r, float g, float b) override {
    RecordingPane::SetColor(r, g, b);
    colours.emplace_back(r, g, b);
    calls.push_back("colour");
  }
  // Inverse of X and Y. Depth cannot come from a pixel, so z is taken from the reference: pixel
  // (170, 100) gives (7, 0, reference z).
  Vector* ScreenToWorldAt(Vector* out, float x, float y, Vector reference) override {
    *out = Vector((x - 100.0f) / 10.0f, (100.0f - y) / 10.0f, reference.z);
    return out;
  }
  // Rounds rather than truncates, so that 3.3 lands on pixel 133 even if the float product falls
  // slightly short.
  static int32_t X(float x) { return int32_t(std::lround(100.0f + 10.0f * x)); }
  static int32_t Y(float y) { return int32_t(std::lround(100.0f - 10.0f * y)); }
};

// A spline in a document, active, in point mode.
struct ActiveSpline {
  // Owned by value beside the raw pointers below, which are valid only as long as the document and
  // the spline's tags are.
  Document document;
  SplineObject* spline = nullptr;
  ElementSelections* s = nullptr;
  SplineActiveElementData* active = nullptr;

  // The order matters: activating the spline is what creates the selection and active element
  // tags, so s and active can be fetched only after SetFlag. Both are plain pointers into that
  // state and go stale once the active flag is cleared.
  ActiveSpline(const std::vector<Vector>& points, int32_t type, int32_t closed = 0) {
    testing::RegisterPolygonTestTypes();
    spline = MakeSpline(points, type, closed).release();
    document.InsertObject(spline, nullptr, nullptr, 0);
    spline->SetFlag(NODE_ACTIVE_OBJECT);
    document.SetToolMode(kPointMode);
    s = spline->GetElementSelections();
    active = static_cast<SplineActiveElementData*>(spline->GetTagData(TAG_SPLINE_ACTIVE_ELEMENT, 0));
  }
  // Looks the tag up at each call, because adding or deleting points resizes it and may move its
  // data. Only for splines that have a tangent tag, as the result of GetTag is not tested.
  Tangent* Tangents() const { return static_cast<Tangent*>(spline->GetTag(TAG_TANGENT)->GetData()); }
  // x and y are world units: Click(pane, 5, 0) presses at pixel (150, 100). The mode goes in by
  // pointer, hence the local copy.
  int32_t Click(FrontPane& pane, float x, float y, int32_t qualifier = 0) {
    int32_t mode = kPointMode;
    return spline->MouseDown(&pane, FrontPane::X(x), FrontPane::Y(y), qualifier, &mode);
  }
  void AddAt(FrontPane& pane, float x, float y, int32_t qualifier = 0) {
    int32_t mode = kPointMode;
    spline->AddElementAt(&pane, FrontPane::X(x), FrontPane::Y(y), &mode, qualifier);
  }
};

// Falls back to the default colour when no application exists, so the expected colours hold
// whether or not an earlier test has created one.
Vector ElementColour(int32_t index) {
  const Application* application = GetApplication();
  return application ? application->preferences.display.colors[index] : DisplaySettings::DefaultColor(index);
}

// A new Hermite point gets a right tangent of a fifth of the vector between its neighbours, or
// between itself and its single neighbour at an end, with left as its exact opposite. A point
// added to an empty spline has no neighbour and gets the fixed (30, 0, 0).
TEST(AddSplinePoint, HermiteDefaultTangentsAndRefusedIndices) {
  // A point count this large must be refused with null and not end in a half-built object.
  EXPECT_EQ(CreateSplineObject("S", 2000000000), nullptr);
  struct Case {
    std::vector<Vector> points;
    int32_t index;
    Vector added;
    Vector right;
  };
  const Case cases[] = {
      {{}, -1, {4, 5, 6}, {30, 0, 0}},
      {{{0, 0, 0}}, -1, {10, 5, 0}, {2, 1, 0}},                         // 0.2 (P1 - P0)
      {{{0, 0, 0}, {10, 0, 0}}, 1, {5, 5, 0}, {2, 0, 0}},               // 0.2 (P2 - P0)
      {{{0, 0, 0}, {10, 0, 0}}, 0, {-5, 0, 0}, {1, 0, 0}},              // first: 0.2 (P1 - P0)
      {{{0, 0, 0}, {10, 0, 0}}, -1, {10, 10, 0}, {0, 2, 0}},            // last: 0.2 (P2 - P1)
  };
  for (const Case& c : cases) {
    auto spline = MakeSpline(c.points, SPL_HERMITE);
    ASSERT_EQ(AddSplinePoint(spline.get(), c.index, c.added.x, c.added.y, c.added.z), 1);
    // Index -1 means append, so the new point is then the last one.
    const int32_t i = c.index == -1 ? spline->GetPointCount() - 1 : c.index;
    // Points and tangents are parallel arrays, so an insert must grow both by the same amount.
    ASSERT_EQ(spline->GetTag(TAG_TANGENT)->GetCount(), spline->GetPointCount());
    ExpectNear(spline->GetPoints()[i], c.added, 0.0f, "point");
    const Tangent& t = static_cast<Tangent*>(spline->GetTag(TAG_TANGENT)->GetData())[i];
    ExpectNear(t.right, c.right, 1e-6f, "right of " + std::to_string(c.points.size()));
    ExpectNear(t.left, Vector(-c.right.x, -c.right.y, -c.right.z), 1e-6f, "left");
  }

  auto three = MakeSpline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, SPL_LINEAR);
  // With three points the valid indices are 0 to 3 and -1; 4 is the first one past the end. A
  // refused call must leave the count alone.
  for (int32_t index : {7, 4, -2}) EXPECT_EQ(AddSplinePoint(three.get(), index, 0, 0, 0), 0) << index;
  EXPECT_EQ(three->GetPointCount(), 3);
  // An index equal to the count is still valid and appends.
  EXPECT_EQ(AddSplinePoint(three.get(), 3, 3, 0, 0), 1);
  EXPECT_EQ(three->GetPoints()[3].x, 3.0f);
  EXPECT_EQ(AddSplinePoint(nullptr, -1, 0, 0, 0), 0);
  // A Hermite record without its tangents is refused.
  auto bare = MakeSpline({{0, 0, 0}, {1, 0, 0}}, SPL_HERMITE);
  // Taking the tag away leaves a Hermite type with no tangent array to grow, and the points must
  // then stay at two as well.
  bare->KillTag(TAG_TANGENT, 0);
  EXPECT_EQ(AddSplinePoint(bare.get(), -1, 0, 0, 0), 0);
  EXPECT_EQ(bare->GetPointCount(), 2);
}

// Pins the number of line segments per type. A linear spline draws one line per segment, so
// closing four points gives 4 instead of 3. The sampled curves fit 20 samples per point joined by
// one line fewer: 5 points give 99, one point gives 19.
TEST(SplineDraw, CurveMarkersAndLines) {
  struct Case {
    const char* name;
    std::vector<Vector> points;
    int32_t type, closed;
    size_t lines;
  };
  const Case cases[] = {
      {"closed linear", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, SPL_LINEAR, 1, 4},
      {"open linear", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, SPL_LINEAR, 0, 3},
      {"cubic", {{0, 0, 0}, {1, 2, 0}, {3, 1, 0}, {4, 0, 0}, {5, 5, 0}}, SPL_CUBIC, 0, 99},
      {"cubic of two points is a line", {{0, 0, 0}, {1, 2, 0}}, SPL_CUBIC, 0, 1},
      {"hermite of one point", {{1, 1, 1}}, SPL_HERMITE, 0, 19},
  };
  for (const Case& c : cases) {
    ActiveSpline a(c.points, c.type, c.closed);
    // Deactivated so that only the curve is recorded, without the point and tangent handles of the
    // active spline.
    a.spline->ClearFlag(NODE_ACTIVE_OBJECT);
    FrontPane pane;
    Matrix m;
    // A shifted matrix shows that Draw transforms the points: the marker must appear ten units to
    // the right of the stored first point.
    m.offset = Vector(10, 0, 0);
    ASSERT_EQ(a.spline->Draw(&pane, nullptr, nullptr, m, nullptr, nullptr), 1) << c.name;
    EXPECT_EQ(pane.pointsDrawn.size(), 1u) << c.name;
    EXPECT_EQ(pane.lines.size(), c.lines) << c.name;
    ExpectNear(pane.pointsDrawn[0], Vector(c.points[0].x + 10, c.points[0].y, c.points[0].z), 1e-5f, c.name);
    // The last line of a closed spline must end exactly on the start marker, hence the zero
    // tolerance.
    if (c.closed) ExpectNear(pane.lines.back().second, pane.pointsDrawn[0], 0.0f, "closing line");
  }

  // An empty spline is a white marker at its origin, even outside a document.
  auto empty = MakeSpline({}, SPL_LINEAR);
  FrontPane pane;
  Matrix m;
  m.offset = Vector(1, 2, 3);
  EXPECT_EQ(empty->Draw(&pane, nullptr, nullptr, m, nullptr, nullptr), 1);
  ASSERT_EQ(pane.pointsDrawn.size(), 1u);
  ExpectNear(pane.pointsDrawn[0], m.offset, 0.0f, "origin");
  ExpectNear(pane.colour, Vector(1, 1, 1), 0.0f, "white");
  // A sample array that cannot be had aborts the redraw.
  {
    // Three points are needed here, since a cubic of two is drawn as a single line.
    ActiveSpline a({{0, 0, 0}, {1, 2, 0}, {3, 1, 0}}, SPL_CUBIC);
    // The failure is armed for the Draw call alone. Its result goes into a local so that
    // allocation works again before anything is checked.
    SetAllocFailureCountdown(1, -1);
    const int32_t drawn = a.spline->Draw(&pane, nullptr, nullptr, m, nullptr, nullptr);
    SetAllocFailureCountdown(0);
    EXPECT_EQ(drawn, 0);
  }
  // With points but outside a document the redraw is aborted.
  auto loose = MakeSpline({{0, 0, 0}}, SPL_LINEAR);
  EXPECT_EQ(loose->Draw(&pane, nullptr, nullptr, m, nullptr, nullptr), 0);
}

TEST(SplineDraw, ActiveHermiteShowsSelectedTangentsThenPointsUnselectedFirst) {
  // Point 1 is the selected one. Its left tangent is zero and has no handle to show, so exactly
  // one tangent line with its end point is expected.
  ActiveSpline a({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, SPL_HERMITE);
  Tangent* t = a.Tangents();
  t[1].left = Vector(0, 0, 0);
  t[1].right = Vector(1, 2, 0);
  t[0].right = Vector(0, 9, 0);  // unselected: never drawn
  a.s->points.Select(1);
  FrontPane pane;
  const Matrix m;
  ASSERT_EQ(a.spline->Draw(&pane, nullptr, nullptr, m, nullptr, nullptr), 1);
  // Curve: colour, marker, 59 lines; then the handles.
  const std::vector<std::string> handles(pane.calls.begin() + 2 + 59, pane.calls.end());
  // Tangents come first, then the two unselected points, then the selected one, so that a selected
  // point lies on top of whatever shares its place.
  EXPECT_EQ(handles, (std::vector<std::string>{"colour", "line", "point", "colour", "point", "point", "colour",
                                               "point"}));
  // Four changes: one for the curve, then one each for tangents, unselected points and selected
  // points. Index 0 is the curve's colour and is not compared here.
  ASSERT_EQ(pane.colours.size(), 4u);
  ExpectNear(pane.colours[1], ElementColour(COLOR_TANGENTS), 0.0f, "tangents");
  ExpectNear(pane.colours[2], ElementColour(COLOR_UNSELECTED_POINTS), 0.0f, "unselected");
  ExpectNear(pane.colours[3], ElementColour(COLOR_SELECTED_POINTS), 0.0f, "selected");
  // A tangent is stored relative to its point, so the handle ends at (5, 0, 0) + (1, 2, 0) = (6,
  // 2, 0).
  ExpectNear(pane.lines.back().second, Vector(6, 2, 0), 0.0f, "tangent end");
  ExpectNear(pane.pointsDrawn.back(), Vector(5, 0, 0), 0.0f, "selected point last");

  // Outside the point modes only the curve is drawn.
  a.document.SetToolMode(0);
  FrontPane plain;
  a.spline->Draw(&plain, nullptr, nullptr, m, nullptr, nullptr);
  // 61 calls are the colour, the start marker and 59 lines, so no handle has been added although
  // point 1 is still selected.
  EXPECT_EQ(plain.calls.size(), 2u + 59u);
}

TEST(SplineHitTest, CurveStartWithinFivePixelsOutsideTheBox) {
  // The spline runs straight up the screen from pixel (100, 100) to (100, 0), so its box has no
  // width. A click at x = 105 can therefore hit only through the tolerance around the start.
  auto spline = MakeSpline({{0, 0, 0}, {0, 10, 0}}, SPL_LINEAR);
  spline->Update();
  FrontPane pane;
  const Matrix m;
  // The box projects to x = 100 only; the curve starts at (100, 100).
  EXPECT_EQ(spline->HitTest(100, 50, m, &pane), 1);
  EXPECT_EQ(spline->HitTest(105, 100, m, &pane), 1);
  EXPECT_EQ(spline->HitTest(100, 105, m, &pane), 1);
  // Six pixels off in x alone, or in y alone on the next line, is already a miss, so the limit of
  // five is inclusive and holds for each axis.
  EXPECT_EQ(spline->HitTest(106, 100, m, &pane), 0);
  EXPECT_EQ(spline->HitTest(95, 106, m, &pane), 0);
}

// Picking depends on the selection: a tangent end can be grabbed only when its point is already
// selected, otherwise the click picks the point. The active element records what was grabbed:
// active is 1 for a tangent, which is 1 for left and 2 for right, and index is the point.
TEST(SplinePointMode, ClicksPickPointsAndTangentEnds) {
  ActiveSpline a({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, SPL_HERMITE);
  ASSERT_NE(a.s, nullptr);
  ASSERT_NE(a.active, nullptr);
  Tangent* t = a.Tangents();
  // Both ends lie three pixels from the point, at x = 147 and 153, so a click on the point at 150
  // is in reach of all three.
  t[1].left = Vector(-0.3f, 0, 0);
  t[1].right = Vector(0.3f, 0, 0);
  FrontPane pane;

  // Unselected: the point is picked, never its tangents.
  EXPECT_EQ(a.Click(pane, 5, 0), 1);
  EXPECT_EQ(a.active->active, 0);
  EXPECT_TRUE(a.s->points.IsSelected(1));
  // Without the qualifier a click replaces the selection, so point 1 is dropped when point 0 is
  // picked.
  EXPECT_EQ(a.Click(pane, 0, 0), 1);
  EXPECT_EQ(a.s->points.GetCount(), 1);
  EXPECT_TRUE(a.s->points.IsSelected(0));
  EXPECT_EQ(a.Click(pane, 10, 0, 1), 1);  // Shift adds
  EXPECT_EQ(a.s->points.GetCount(), 2);
  EXPECT_EQ(a.Click(pane, 10, 0, 1), 1);  // and toggles back
  EXPECT_FALSE(a.s->points.IsSelected(2));
  // World (20, 20) is pixel (300, -100), far from each point, and a click that finds nothing
  // answers 0.
  EXPECT_EQ(a.Click(pane, 20, 20), 0);

  // Selected with both ends within 5 pixels: the left one is grabbed.
  a.s->points.SelectOnly(1, 1);
  EXPECT_EQ(a.Click(pane, 5, 0), 1);
  EXPECT_EQ(a.active->active, 1);
  EXPECT_EQ(a.active->which, 1);
  EXPECT_EQ(a.active->index, 1);
  // A zero left tangent cannot be grabbed: the right one is.
  t[1].left = Vector();
  EXPECT_EQ(a.Click(pane, 5, 0), 1);
  EXPECT_EQ(a.active->which, 2);
  // Both zero: the point itself is picked and the handle disarmed.
  t[1].right = Vector();
  EXPECT_EQ(a.Click(pane, 5, 0), 1);
  EXPECT_EQ(a.active->active, 0);

  // In another mode the spline must neither take the click nor write to the mode variable it was
  // handed.
  int32_t edgeMode = 6;
  EXPECT_EQ(a.spline->MouseDown(&pane, 150, 100, 0, &edgeMode), 0);
  EXPECT_EQ(edgeMode, 6);
}

TEST(SplinePointMode, RectangleSelection) {
  ActiveSpline a({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, SPL_LINEAR);
  FrontPane pane;
  // Point 2 is selected and a handle marked as grabbed beforehand, to show that a plain rectangle
  // both replaces the selection and lets go of the handle.
  a.s->points.Select(2);
  a.active->active = 1;
  // Points 0 and 1 lie at x 100 and 150.
  EXPECT_EQ(a.spline->SelectRect(&pane, 90, 90, 160, 110, 0, kPointMode), 1);
  EXPECT_EQ(a.active->active, 0);
  EXPECT_EQ(a.s->points.GetCount(), 2);
  EXPECT_FALSE(a.s->points.IsSelected(2));
  // With the qualifier set, the rectangle around point 2 at x = 200 adds to the two already
  // selected.
  EXPECT_EQ(a.spline->SelectRect(&pane, 190, 90, 210, 110, 1, kPointMode), 1);
  EXPECT_EQ(a.s->points.GetCount(), 3);
  // A rectangle that catches nothing answers 0, yet without the qualifier it still clears the
  // selection.
  EXPECT_EQ(a.spline->SelectRect(&pane, 0, 0, 10, 10, 0, kPointMode), 0);
  EXPECT_EQ(a.s->points.GetCount(), 0);
  EXPECT_EQ(a.spline->SelectRect(&pane, 90, 90, 210, 110, 0, 6), 0);
}

// Every fourth point selected, the rectangle takes the ones between: one by one
// each would move every run behind it.
TEST(SplinePointMode, RectangleAddsToAScatteredSelectionAtOnce) {
  // Every index with i % 4 == 2 sits at x = 100 on the screen and the others at x = 600, so a
  // rectangle around x = 100 catches exactly 5000 points, none of them selected yet.
  constexpr int32_t n = 20000;
  std::vector<Vector> points;
  for (int32_t i = 0; i < n; ++i) points.emplace_back(i % 4 == 2 ? 0.0f : 50.0f, 0.0f, 0.0f);
  ActiveSpline a(points, SPL_LINEAR);
  FrontPane pane;
  for (int32_t i = 0; i < n; i += 4) a.s->points.Select(i);
  // Taken after the setup selections, so that only the writes made by SelectRect are counted.
  const int64_t before = IndexRunWrites();
  EXPECT_EQ(a.spline->SelectRect(&pane, 90, 90, 110, 110, 1, kPointMode), 1);
  // The result is 10000 runs of one index each, and the limit allows one write per run. Inserting
  // the 5000 points one at a time would shift all later runs each time, about 12.5 million writes.
  EXPECT_LE(IndexRunWrites() - before, n / 2);
  EXPECT_EQ(a.s->points.GetCount(), n / 2);
  // 19998 is the last index inside the rectangle and 19999 lies outside it, which catches an error
  // at the tail of the merge.
  EXPECT_TRUE(a.s->points.IsSelected(n - 2));
  EXPECT_FALSE(a.s->points.IsSelected(n - 1));
}

// A click on the curve inserts between the two points around it, whatever the qualifier is. Away
// from the curve the point goes to the end, or to the front with the qualifier set.
TEST(SplinePointMode, AddElementAtInsertsOnTheCurveOrAtAnEnd) {
  struct Case {
    const char* name;
    Vector click;
    int32_t qualifier;
    int32_t index;
  };
  const Case cases[] = {
      {"away appends", {3, 6, 0}, 0, 3},
      {"away with the qualifier is first", {3, 6, 0}, 1, 0},
      {"on the curve between 1 and 2", {7, 0, 0}, 0, 2},
      {"on the curve between 0 and 1", {2, 0, 0}, 1, 1},
  };
  for (const Case& c : cases) {
    ActiveSpline a({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, SPL_LINEAR);
    // Selected beforehand to show that the new point replaces the selection and does not join it.
    a.s->points.Select(0);
    FrontPane pane;
    a.AddAt(pane, c.click.x, c.click.y, c.qualifier);
    ASSERT_EQ(a.spline->GetPointCount(), 4) << c.name;
    ExpectNear(a.spline->GetPoints()[c.index], c.click, 1e-5f, c.name);
    EXPECT_EQ(a.s->points.GetCount(), 1) << c.name;
    EXPECT_TRUE(a.s->points.IsSelected(c.index)) << c.name;
  }

  // A Hermite point starts with zero tangents and its right handle grabbed.
  ActiveSpline h({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, SPL_HERMITE);
  FrontPane pane;
  h.AddAt(pane, 7, 0);
  ASSERT_EQ(h.spline->GetPointCount(), 4);
  ExpectNear(h.Tangents()[2].left, Vector(), 0.0f, "left");
  ExpectNear(h.Tangents()[2].right, Vector(), 0.0f, "right");
  EXPECT_EQ(h.active->active, 1);
  EXPECT_EQ(h.active->which, 2);
  EXPECT_EQ(h.active->index, 2);

  // The new point is snapped as a move of the point tool.
  Application* application = CreateApplication();
  ASSERT_NE(application, nullptr);
  GridSettings& grid = application->preferences.display.grid;
  // The settings belong to the shared application and are put back before the checks, so a failing
  // assertion cannot leave snapping on for later tests.
  const GridSettings saved = grid;
  grid.moveSnap = 1;
  grid.moveStep = 2.0f;
  ActiveSpline snapped({{0, 0, 0}}, SPL_LINEAR);
  // With a step of 2 each coordinate goes to the nearest multiple: 3.3 / 2 = 1.65 rounds to 2 and
  // gives 4, and 4.8 / 2 = 2.4 also rounds to 2 and gives 4.
  snapped.AddAt(pane, 3.3f, 4.8f);
  grid = saved;
  ASSERT_EQ(snapped.spline->GetPointCount(), 2);
  ExpectNear(snapped.spline->GetPoints()[1], Vector(4, 4, 0), 0.0f, "snapped");
}

// The answer the fake point dialog gives: 0 plays Cancel and leaves the point unwritten, 1 plays
// OK with (7, 8, 9).
int32_t pointAnswer = 1;
int32_t FakePointDialog(Document*, DialogWindow*, Vector* point) {
  if (pointAnswer) *point = Vector(7, 8, 9);
  return pointAnswer;
}
// Stands in for the Values and Tangents dialog and always confirms. The mode check runs inside the
// call, so it covers each caller that reaches this hook.
int32_t FakeTangentsDialog(Document*, DialogWindow*, Vector* value, Vector* left, Vector* right, int32_t mode) {
  EXPECT_EQ(mode, 0);
  *value = Vector(1, 1, 1);
  *left = Vector(-2, 0, 0);
  *right = Vector(2, 0, 0);
  return 1;
}

// The hooks replace the modal dialogs, so that creating and editing points runs without a window.
TEST(SplinePointMode, DialogsUndoAndDeletion) {
  const PointDialogHook oldPoint = SetPointDialogHook(&FakePointDialog);
  const TangentsDialogHook oldTangents = SetTangentsDialogHook(&FakeTangentsDialog);
  ActiveSpline a({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, SPL_LINEAR);

  pointAnswer = 0;
  // Cancel still counts as handled and answers 1, but it must leave neither a point nor an undo
  // step behind.
  EXPECT_EQ(a.spline->NewElement(nullptr, kPointMode), 1);
  EXPECT_EQ(a.spline->GetPointCount(), 3);
  EXPECT_EQ(a.document.GetUndoBuffer()->CanUndo(), 0);
  pointAnswer = 1;
  EXPECT_EQ(a.spline->NewElement(nullptr, kPointMode), 1);
  ASSERT_EQ(a.spline->GetPointCount(), 4);
  ExpectNear(a.spline->GetPoints()[3], Vector(7, 8, 9), 0.0f, "new point");
  EXPECT_TRUE(a.s->points.IsSelected(3));
  EXPECT_EQ(a.document.GetUndoBuffer()->CanUndo(), 1);

  // A failing undo step leaves the point as it was.
  SetAllocFailureCountdown(1, -1);
  // The fake dialog would confirm with (7, 8, 9), so an unchanged point shows that nothing is
  // written unless the undo step could be made.
  const int32_t failed = a.spline->EditElement(nullptr, 0, kPointMode);
  SetAllocFailureCountdown(0);
  EXPECT_EQ(failed, 0);
  ExpectNear(a.spline->GetPoints()[0], Vector(), 0.0f, "unchanged");

  // A double click edits the selected point under the cursor only.
  FrontPane pane;
  a.s->points.SelectOnly(1, 1);
  // Pixel (100, 100) is over point 0, which is not selected, so the double click is declined;
  // point 1 at (150, 100) is selected and is edited.
  EXPECT_EQ(a.spline->DoubleClick(nullptr, &pane, 100, 100, kPointMode), 0);
  EXPECT_EQ(a.spline->DoubleClick(nullptr, &pane, 150, 100, kPointMode), 1);
  ExpectNear(a.spline->GetPoints()[1], Vector(7, 8, 9), 0.0f, "edited");

  // Four points are left at this stage, so 4 is the first index past the end. Here -1 is refused
  // and does not mean the last point as it does when adding.
  for (int32_t index : {-1, 4, 100}) EXPECT_EQ(a.spline->DeleteElement(index, kPointMode), 0) << index;
  EXPECT_EQ(a.spline->DeleteElement(0, 6), 0);
  EXPECT_EQ(a.spline->DeleteElement(0, kPointMode), 1);
  EXPECT_EQ(a.spline->GetPointCount(), 3);
  a.spline->SelectAll(kPointMode);
  EXPECT_EQ(a.s->points.GetCount(), 3);
  a.spline->DeselectAll(kPointMode);
  EXPECT_EQ(a.s->points.GetCount(), 0);

  // A Hermite point goes through the Values and Tangents dialog; its tangents
  // follow deletions.
  ActiveSpline h({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, SPL_HERMITE);
  EXPECT_EQ(h.spline->EditElement(nullptr, 2, kPointMode), 1);
  ExpectNear(h.Tangents()[2].right, Vector(2, 0, 0), 0.0f, "right");
  // Deleting points 0 and 1 moves the edited point 2 to index 0. Its tangents must move with it,
  // or it would end up with those of a deleted point.
  h.s->points.Select(0);
  h.s->points.Select(1);
  h.spline->DeleteSelected(kPointMode);
  ASSERT_EQ(h.spline->GetPointCount(), 1);
  EXPECT_EQ(h.spline->GetTag(TAG_TANGENT)->GetCount(), 1);
  ExpectNear(h.spline->GetPoints()[0], Vector(1, 1, 1), 0.0f, "kept");
  ExpectNear(h.Tangents()[0].left, Vector(-2, 0, 0), 0.0f, "kept left");

  SetPointDialogHook(oldPoint);
  SetTangentsDialogHook(oldTangents);
}

// Dragging one tangent applies the same turn and the same change of length to the other, so a
// smooth point stays smooth. The matrix acts on the tangent as on a position, so an offset moves
// its end.
TEST(SplineTangents, FollowTangentTurnsAndScalesTheOther) {
  Matrix up;
  up.offset = Vector(0, 1, 0);
  struct Case {
    const char* name;
    Vector dragged, other;
    Matrix m;
    Vector movedDragged, movedOther;
  };
  Matrix along;
  along.offset = Vector(1, 0, 0);
  const Case cases[] = {
      // 45 degrees and longer by sqrt 2: the other turns and grows alike.
      {"turned", {1, 0, 0}, {-2, 0, 0}, up, {1, 1, 0}, {-2, -2, 0}},
      {"turned keeps the angle", {1, 0, 0}, {0, 0, 3}, up, {1, 1, 0}, {0, 0, 3 * std::sqrt(2.0f)}},
      {"parallel only scales", {1, 0, 0}, {-3, 1, 0}, along, {2, 0, 0}, {-6, 2, 0}},
      {"from zero mirrors", {0, 0, 0}, {-3, 0, 0}, up, {0, 1, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    // Starts at a value that fits no case, so that an output left unwritten is noticed.
    Vector dragged, other = Vector(9, 9, 9);
    FollowTangent(c.dragged, c.other, &dragged, &other, c.m);
    ExpectNear(dragged, c.movedDragged, 1e-5f, c.name);
    ExpectNear(other, c.movedOther, 1e-5f, c.name);
  }

  // Which tangent is dragged, and the independent flag.
  Vector left(-1, 0, 0), right(1, 0, 0);
  Vector outLeft = left, outRight = right;
  // The sixth argument makes the tangents independent, and the last one tells which is dragged: 1
  // is left, 2 is right.
  MoveSplineTangent(left, right, &outLeft, &outRight, along, 1, 2);
  ExpectNear(outRight, Vector(2, 0, 0), 0.0f, "independent right");
  ExpectNear(outLeft, left, 0.0f, "left stays");
  MoveSplineTangent(left, right, &outLeft, &outRight, along, 0, 1);
  ExpectNear(outLeft, Vector(0, 0, 0), 0.0f, "left dragged to zero");
  outLeft = left;
  outRight = right;
  // Any other choice must leave both tangents as they were.
  MoveSplineTangent(left, right, &outLeft, &outRight, along, 0, 3);
  ExpectNear(outLeft, left, 0.0f, "other which");
  ExpectNear(outRight, right, 0.0f, "other which");
}

// ApplyTransform reads from the source and writes to the spline. With a handle grabbed under edit
// action 0 it moves that tangent only; under action 1 it transforms the selected points together
// with their tangents.
TEST(SplineTangents, ApplyTransformDragsTheGrabbedHandleOrThePoints) {
  const std::vector<Vector> points = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}};
  Matrix up;
  up.offset = Vector(0, 1, 0);
  // Shift is passed as the independent flag, so only without it does the left tangent follow the
  // right one.
  for (int32_t shift : {0, 1}) {
    ActiveSpline a(points, SPL_HERMITE);
    auto source = MakeSpline(points, SPL_HERMITE);
    // The source stands for the state before the drag, so it needs the same tangents as the spline
    // that is being edited.
    for (SceneObject* o : {static_cast<SceneObject*>(a.spline), static_cast<SceneObject*>(source.get())}) {
      Tangent& t = static_cast<Tangent*>(o->GetTag(TAG_TANGENT)->GetData())[1];
      t.left = Vector(-2, 0, 0);
      t.right = Vector(1, 0, 0);
    }
    a.s->points.Select(1);
    *a.active = SplineActiveElementData();
    a.active->active = 1;
    a.active->which = 2;
    a.active->index = 1;
    a.document.SetEditAction(0);
    EXPECT_EQ(a.spline->ApplyTransform(source.get(), up, shift, 1, kPointMode), 1);
    ExpectNear(a.Tangents()[1].right, Vector(1, 1, 0), 1e-6f, "dragged right");
    ExpectNear(a.Tangents()[1].left, shift ? Vector(-2, 0, 0) : Vector(-2, -2, 0), 1e-5f, "left");
    ExpectNear(a.spline->GetPoints()[1], Vector(5, 0, 0), 0.0f, "point stays");

    // In the scale action the selected point moves and its tangents turn.
    a.document.SetEditAction(1);
    Matrix twice;
    twice.v1 = Vector(2, 0, 0);
    // The results are computed from the source and not from the spline as the first drag left it:
    // right goes from 1 to 2 and left from -2 to -4, with no trace of the earlier y values.
    EXPECT_EQ(a.spline->ApplyTransform(source.get(), twice, shift, 1, kPointMode), 1);
    ExpectNear(a.spline->GetPoints()[1], Vector(10, 0, 0), 0.0f, "scaled point");
    ExpectNear(a.spline->GetPoints()[0], Vector(0, 0, 0), 0.0f, "unselected");
    ExpectNear(a.Tangents()[1].left, Vector(-4, 0, 0), 0.0f, "scaled left");
    ExpectNear(a.Tangents()[1].right, Vector(2, 0, 0), 0.0f, "scaled right");
  }

  // The arrow keys pass the object itself as the source.
  {
    ActiveSpline a(points, SPL_HERMITE);
    a.Tangents()[1].left = Vector(-2, 0, 0);
    a.Tangents()[1].right = Vector(1, 0, 0);
    a.s->points.Select(1);
    a.active->active = 1;
    a.active->which = 2;
    a.active->index = 1;
    // With source and target the same, the old right tangent must be read before it is
    // overwritten. The turn of the left one is measured from (1, 0, 0) to (1, 1, 0) and would
    // vanish if both were read after the write.
    EXPECT_EQ(a.spline->ApplyTransform(a.spline, up, 0, 1, kPointMode), 1);
    ExpectNear(a.Tangents()[1].right, Vector(1, 1, 0), 1e-6f, "in place right");
    ExpectNear(a.Tangents()[1].left, Vector(-2, -2, 0), 1e-5f, "in place left");
  }

  // A grabbed index the points no longer reach moves nothing.
  ActiveSpline a(points, SPL_HERMITE);
  auto source = MakeSpline(points, SPL_HERMITE);
  a.s->points.Select(0);
  a.active->active = 1;
  a.active->which = 1;
  // The spline has three points, so 7 stands for a handle left over from before points were
  // removed.
  a.active->index = 7;
  EXPECT_EQ(a.spline->ApplyTransform(source.get(), up, 0, 1, kPointMode), 0);
  // The target still has tangents but the source has none to compute them from, so the call is
  // refused as a whole and does not move the points alone.
  source->KillTag(TAG_TANGENT, 0);
  EXPECT_EQ(a.spline->ApplyTransform(source.get(), up, 0, 0, kPointMode), 0);
  EXPECT_EQ(a.spline->ApplyTransform(nullptr, up, 0, 0, kPointMode), 0);
  // A Hermite spline without tangents (as an old document may hold it) still
  // moves its points, so a reset axis system keeps it in place.
  a.spline->KillTag(TAG_TANGENT, 0);
  // With the fourth argument 0 the selection is ignored: although only point 0 is selected, all
  // three points move, for instance (5, 0, 0) to (5, 1, 0).
  EXPECT_EQ(a.spline->ApplyTransform(source.get(), up, 0, 0, kPointMode), 1);
  for (int32_t i = 0; i < a.spline->GetPointCount(); ++i) {
    Vector want;
    ExpectNear(a.spline->GetPoints()[i], Vector::MulMatrixTo(want, source->GetPoints()[i], up), 1e-6f, "moved");
  }
}

// The selection and the grabbed handle live in tags that exist only while the spline is active, so
// switching it off forgets both.
TEST(SplineTags, ActivationMakesAndRemovesTheEditingTags) {
  ActiveSpline a({{0, 0, 0}, {1, 0, 0}}, SPL_LINEAR);
  ASSERT_NE(a.s, nullptr);
  ASSERT_NE(a.active, nullptr);
  EXPECT_EQ(a.active->active, 0);
  EXPECT_EQ(a.active->which, -1);
  EXPECT_EQ(a.active->index, -1);
  a.s->points.Select(1);
  a.spline->ClearFlag(NODE_ACTIVE_OBJECT);
  EXPECT_EQ(a.spline->GetTag(TAG_POINT_SELECTION), nullptr);
  EXPECT_EQ(a.spline->GetTag(TAG_SPLINE_ACTIVE_ELEMENT), nullptr);
  // Without them every point operation answers 0.
  FrontPane pane;
  EXPECT_EQ(a.Click(pane, 1, 0), 0);
  EXPECT_EQ(a.spline->SelectRect(&pane, 0, 0, 300, 300, 0, kPointMode), 0);
  EXPECT_EQ(a.spline->NewElement(nullptr, kPointMode), 0);
  a.AddAt(pane, 4, 4);
  EXPECT_EQ(a.spline->GetPointCount(), 2);
  // Activating again makes new tags. The selection is fetched from the spline once more, because
  // a.s was taken before the old tag was removed, and point 1 must no longer be selected in it.
  a.spline->SetFlag(NODE_ACTIVE_OBJECT);
  ASSERT_NE(a.spline->GetElementSelections(), nullptr);
  EXPECT_EQ(a.spline->GetElementSelections()->points.GetCount(), 0);
}

// Runs the editing calls on splines of zero, one and two points, intact and damaged. Most results
// are ignored, since the aim is that each call returns without reading past an array.
TEST(SplineEditing, DegenerateSplinesAreRefusedWithoutAccess) {
  const std::vector<std::vector<Vector>> shapes = {{}, {{1, 1, 0}}, {{1, 1, 0}, {2, 2, 0}}};
  for (int32_t type : {SPL_LINEAR, SPL_CUBIC, SPL_HERMITE}) {
    for (const auto& shape : shapes) {
      // 0 leaves the spline intact, 1 removes the tangents, and 2 puts a NaN into the first point
      // and makes a tangent tag three entries longer than the points.
      for (int32_t damage : {0, 1, 2}) {
        ActiveSpline a(shape, type);
        if (damage == 1) a.spline->KillTag(TAG_TANGENT, 0);
        if (damage == 2 && !shape.empty()) {
          a.spline->GetPoints()[0] = Vector(std::nanf(""), 0, 0);
          // Only a type that keeps tangents has this tag, so for the others this damage is the NaN
          // alone.
          if (Tag* t = a.spline->GetTag(TAG_TANGENT)) t->Resize(t->GetCount() + 3, t->GetCount(), nullptr);
        }
        FrontPane pane;
        const Matrix m;
        a.spline->Draw(&pane, nullptr, nullptr, m, nullptr, nullptr);
        a.spline->HitTest(100, 100, m, &pane);
        a.Click(pane, 1, 1);
        a.spline->SelectRect(&pane, 0, 0, 300, 300, 1, kPointMode);
        a.spline->DoubleClick(nullptr, &pane, 110, 90, kPointMode);
        a.AddAt(pane, 1.5f, 1.5f);
        // Built from the original shape, so it can have fewer points than the spline if AddAt has
        // just inserted one.
        auto source = MakeSpline(shape, type);
        a.spline->ApplyTransform(source.get(), m, 0, 1, kPointMode);
        a.spline->SelectAll(kPointMode);
        a.spline->DeleteSelected(kPointMode);
        // The count itself is one past the last valid index, and it is read after the deletion, so
        // this holds for an emptied spline too.
        EXPECT_EQ(a.spline->DeleteElement(a.spline->GetPointCount(), kPointMode), 0);
      }
    }
  }
}

// Gives the dialog tests an application with option dialogs switched on, since RunSplineDialog
// answers 1 without showing anything when they are off. TearDown switches them back on after a
// test that turned them off.
struct SplineDialogTest : ::testing::Test {
  void SetUp() override {
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
    application->optionDialogs = 1;
  }
  void TearDown() override { application->optionDialogs = 1; }
  Application* application = nullptr;
  Document document;
};

TEST_F(SplineDialogTest, EnablingFollowsTheModeAndOkTestsTheRanges) {
  SplineData record;
  record.inter = INT_NATURAL;
  std::vector<std::string> seen;
  // Registered before RunSplineDialog, which does not return until the dialog has closed. The
  // callback plays the user while it is open.
  WhenValueDialogShown([&](ValueDialog* d) {
    EXPECT_TRUE(d->IsItemEnabled(kNumberEdit));
    EXPECT_FALSE(d->IsItemEnabled(kAngleEdit));
    d->SetSelection(kModeCombo, INT_ADAPTIVE);
    // The command tells the dialog about the new selection, and the fields are enabled or disabled
    // in response.
    d->SendCommand(kModeCombo);
    EXPECT_FALSE(d->IsItemEnabled(kNumberEdit));
    EXPECT_TRUE(d->IsItemEnabled(kAngleEdit));
    struct Entry {
      const char* angle;
      const char* number;
      bool closes;
    };
    // OK must keep the dialog open until both values are in range. The number is tested even
    // though its field is disabled in adaptive mode. Angles 0 and 90.5 and numbers 2 and 30001 are
    // refused, while 90 and 30000 are accepted.
    for (const Entry& e : {Entry{"0", "20", false}, Entry{"90.5", "20", false}, Entry{"90", "2", false},
                           Entry{"90", "30001", false}, Entry{"90", "30000", true}}) {
      d->SetString(kAngleEdit, e.angle);
      d->SetString(kNumberEdit, e.number);
      d->SendCommand(1);
      EXPECT_EQ(!d->IsOpen(), e.closes) << e.angle << " " << e.number;
    }
  });
  ASSERT_EQ(RunSplineDialog(&document, nullptr, &record), 1);
  EXPECT_EQ(record.inter, INT_ADAPTIVE);
  EXPECT_EQ(record.number, 30000);
  // The angle is typed in degrees and stored in radians, so 90 becomes pi / 2.
  EXPECT_NEAR(record.angle, 3.14159265f / 2, 1e-6f);
}

TEST_F(SplineDialogTest, CancelRestoresTheRecordAndTheSwitchSkipsTheDialog) {
  SplineData record;
  std::snprintf(record.name, sizeof record.name, "Kept");
  const SplineData before = record;
  // Each change is sent as a command, so the dialog has acted on all three before Cancel. The
  // record must nevertheless end up as it began.
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetSelection(kTypeCombo, SPL_HERMITE);
    d->SendCommand(kTypeCombo);
    d->SetSelection(kModeCombo, INT_NONE);
    d->SendCommand(kModeCombo);
    d->SetCheck(kClosedCheck, 1);
    d->SendCommand(kClosedCheck);
    d->SendCommand(2);
  });
  EXPECT_EQ(RunSplineDialog(&document, nullptr, &record), 0);
  // Compares the whole record at once, so the name and the fields the callback did not touch are
  // covered as well.
  EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);

  application->optionDialogs = 0;
  // With the switch off the call answers 1, as after OK, so the caller goes on with the record as
  // it stands.
  EXPECT_EQ(RunSplineDialog(&document, nullptr, &record), 1);

  // The object's Edit renames it and sets the record; the caches follow.
  application->optionDialogs = 1;
  ActiveSpline a({{0, 0, 0}, {1, 2, 0}, {3, 1, 0}, {4, 0, 0}}, SPL_LINEAR);
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(kNameEdit, "Curve");
    d->SetSelection(kTypeCombo, SPL_CUBIC);
    d->SendCommand(1);
  });
  EXPECT_EQ(a.spline->Edit(nullptr), 1);
  EXPECT_STREQ(a.spline->GetName(), "Curve");
  EXPECT_EQ(a.spline->data.type, SPL_CUBIC);
  // A linear spline needs no coefficients and a cubic one does, so the tag shows that Edit rebuilt
  // the caches after the change of type.
  EXPECT_NE(a.spline->GetTag(TAG_SPLINE_COEFFICIENT), nullptr);
}

}  // namespace spline_editing_test
}  // namespace
}  // namespace vorlan
