// Extrude NURBS: its polygon form, its isoparm lines and how it draws.
#include "objects/nurbs/extrude_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "alloc_failure.h"
#include "geometry/polygon/polygon_object.h"
#include "objects/nurbs/nurbs_test_support.h"
#include "platform/os/memory.h"
#include "scene/display_info.h"

namespace vorlan {
namespace {
namespace extrude_object_test {

using testing::ExpectNear;
using testing::ObjectPtr;

class ExtrudeNurbsTest : public testing::NurbsTest {};

const std::vector<Vector> kSquare = {Vector(0, 0, 0), Vector(10, 0, 0), Vector(10, 10, 0), Vector(0, 10, 0)};

TEST_F(ExtrudeNurbsTest, RowsFollowTheSubdivisionAndTheSplinesClosedState) {
  // With p columns, an open ribbon has p - 1 quadrangles and 3p - 2 edges (30 columns: 29 and 88),
  // a closed one p and 3p (4 columns: 4 and 12). The last case leaves a single column joined to
  // itself: one quadrangle and three edges.
  const struct {
    std::vector<Vector> spline;
    int32_t closed, subdivision;
    int32_t points, quadrangles, edges;
  } kCases[] = {
      {{Vector(0, 0, 0), Vector(10, 0, 0)}, 0, 2, 4, 1, 4},
      {{Vector(0, 0, 0), Vector(10, 0, 0)}, 0, 1, 4, 1, 4},   // counts as 2
      {{Vector(0, 0, 0), Vector(10, 0, 0)}, 0, -5, 4, 1, 4},  // counts as 2
      {{Vector(0, 0, 0), Vector(10, 0, 0)}, 1, 3, 6, 2, 7},   // 2 points: open after all
      {{Vector(0, 0, 0), Vector(5, 5, 0), Vector(10, 0, 0)}, 0, 0, 60, 29, 88},  // sub_ray 30
      {kSquare, 1, 5, 8, 4, 12},
      {kSquare, 1, 2, 2, 1, 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.spline.size() << " points, closed " << c.closed << ", sub "
                                      << c.subdivision);
    ExtrudeObject* extrude = AddExtrude();
    SceneObject* spline = AddSpline(extrude, c.spline, c.closed);
    ObjectPtr mesh(extrude->MakePolygonObject(extrude, c.subdivision, nullptr));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetPointCount(), c.points);
    EXPECT_EQ(mesh->GetQuadrangleCount(), c.quadrangles);
    EXPECT_EQ(mesh->GetEdgeCount(), c.edges);
    const int32_t perRow = c.points / 2;
    // Repeats the rule for the count: 0 takes the record's own value, here 30, and other values
    // below 2 become 2.
    const int32_t n = c.subdivision == 0 ? 30 : std::max(c.subdivision, 2);
    const UVCoord* uv = UVs(mesh.get());
    ASSERT_NE(uv, nullptr);
    for (int32_t i = 0; i < perRow; ++i) {
      // The divisor stays n - 1 on a closed spline, though only n - 1 samples are kept: with n = 5
      // they lie at 0, 1/4, 1/2 and 3/4, and t = 1 is left to column 0.
      const Vector on = GetSplinePos(spline, float(i) / float(n - 1));
      ExpectNear(mesh->GetPoints()[i], on, 1e-5f, "spline row");
      ExpectNear(mesh->GetPoints()[perRow + i], Vector(on.x, on.y, on.z + 100.0f), 1e-4f, "moved row");
      // v falls from 1 on the spline to 0 on the moved row, and u depends on the column alone.
      EXPECT_EQ(uv[i].v, 1.0f);
      EXPECT_EQ(uv[perRow + i].v, 0.0f);
      EXPECT_EQ(uv[i].u, uv[perRow + i].u);
    }
    // The last quadrangle joins the last column to the next, or to column 0.
    const Quadrangle& last = mesh->GetQuadrangles()[c.quadrangles - 1];
    // An open row has one quadrangle fewer than columns, so column + 1 stays in range. A closed
    // row has as many as columns, and the modulo wraps the last one to column 0.
    const int32_t column = c.quadrangles - 1;
    EXPECT_EQ(last.d, column);
    EXPECT_EQ(last.a, (column + 1) % perRow);
    EXPECT_EQ(last.b, perRow + (column + 1) % perRow);
  }
}

TEST_F(ExtrudeNurbsTest, TheMoveIsMeasuredInTheSplinesAxesAndMayBeZero) {
  ExtrudeObject* extrude = AddExtrude();
  SceneObject* spline = AddSpline(extrude, {Vector(0, 0, 0), Vector(10, 0, 0)});
  // The move goes through the spline's matrix without its position: z becomes 100 x 2 = 200 and x
  // stays 5, so the moved end lies at 10 + 5 = 15. The 7 in y comes from placing the spline and
  // must not be added a second time.
  extrude->data.extrusion = Vector(5.0f, 0.0f, 100.0f);
  spline->SetScale(1.0f, 1.0f, 2.0f);
  spline->SetPosition(0.0f, 7.0f, 0.0f);
  ObjectPtr mesh(extrude->MakePolygonObject(extrude, 2, nullptr));
  ASSERT_NE(mesh, nullptr);
  ExpectNear(mesh->GetPoints()[1], Vector(10, 7, 0), 1e-5f, "placed by the spline");
  ExpectNear(mesh->GetPoints()[3], Vector(15, 7, 200), 1e-4f, "z doubled, x not");

  // A spline turned a quarter about y turns the move with it.
  spline->SetScale(1.0f, 1.0f, 1.0f);
  spline->SetRotation(float(M_PI / 2), 0.0f, 0.0f);
  extrude->data.extrusion = Vector(0.0f, 0.0f, 100.0f);
  mesh.reset(extrude->MakePolygonObject(extrude, 2, nullptr));
  ASSERT_NE(mesh, nullptr);
  const Vector* p = mesh->GetPoints();
  // The 100 units now lie along x. They are compared without sign, since the check is about the
  // axis and not the sense of the turn.
  EXPECT_NEAR(std::fabs(p[2].x - p[0].x), 100.0f, 1e-3f);
  EXPECT_NEAR(p[2].z - p[0].z, 0.0f, 1e-3f);

  // Without a move the form is still made, and its two rows are exactly equal, hence the tolerance
  // of 0.
  extrude->data.extrusion = Vector();
  mesh.reset(extrude->MakePolygonObject(extrude, 3, nullptr));
  ASSERT_NE(mesh, nullptr);
  for (int32_t i = 0; i < 3; ++i) ExpectNear(mesh->GetPoints()[i], mesh->GetPoints()[3 + i], 0.0f, "coincide");
}

TEST_F(ExtrudeNurbsTest, OnlyAFirstChildThatIsASplineCounts) {
  ExtrudeObject* extrude = AddExtrude();
  EXPECT_EQ(extrude->MakePolygonObject(extrude, 5, nullptr), nullptr) << "no child";
  AddSpline(extrude, {Vector(0, 0, 0), Vector(10, 0, 0)});
  // The second spline runs along y and z and has three points, so a mesh whose row ends at x = 10
  // must come from the first.
  AddSpline(extrude, {Vector(0, 0, 0), Vector(0, 50, 0), Vector(0, 50, 50)});
  ObjectPtr mesh(extrude->MakePolygonObject(extrude, 2, nullptr));
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetPointCount(), 4);
  EXPECT_NEAR(mesh->GetPoints()[1].x, 10.0f, 1e-5f);

  ExtrudeObject* other = AddExtrude();
  SceneObject* floor = AllocObject(OBJECT_FLOOR);
  // The floor goes in before the spline is added, so it is the first child and the spline behind
  // it does not count.
  document.InsertObject(floor, other, nullptr, 0);
  AddSpline(other, {Vector(0, 0, 0), Vector(10, 0, 0)});
  EXPECT_EQ(other->MakePolygonObject(other, 2, nullptr), nullptr);
  testing::RecordingView view;
  DisplayInfo display;
  EXPECT_EQ(other->Draw(&view, other, &display, Matrix(), nullptr, nullptr), 1);
  EXPECT_TRUE(view.calls.empty());
  EXPECT_TRUE(view.colours.empty());
}

TEST_F(ExtrudeNurbsTest, IsoparmsAreTheMovedOutlineAndTheConnectingLines) {
  ExtrudeObject* extrude = AddExtrude();
  SceneObject* spline =
      AddSpline(extrude, {Vector(0, 0, 0), Vector(10, 0, 0), Vector(10, 10, 0), Vector(20, 10, 0)});
  spline->SetPosition(1.0f, 0.0f, 0.0f);
  Matrix m;
  MatrixTranslation(m, Vector(0.0f, 0.0f, -50.0f));
  testing::RecordingView view;
  DisplayInfo display;
  display.display = DISPLAY_GOURAUD;  // lines in the shaded modes too
  ASSERT_EQ(extrude->Draw(&view, extrude, &display, m, nullptr, nullptr), 1);
  // Four control points give 4 x 20 = 80 outline lines, and a sub_iso of 5 gives 5 + 1 connecting
  // ones. m shifts by -50 in z, so the moved outline lies at 100 - 50 = 50.
  ASSERT_EQ(view.lines.size(), 86u);
  EXPECT_EQ(view.colour.x, 0.5f);
  // The outline runs from the moved start to the moved end.
  ExpectNear(view.lines[0].first, Vector(1, 0, 50), 1e-5f, "outline start");
  ExpectNear(view.lines[79].second, Vector(21, 10, 50), 1e-4f, "outline end");
  // Connecting lines at t = k / 5: the second starts 3/5 of the way along the first segment.
  ExpectNear(view.lines[80].first, Vector(1, 0, -50), 1e-5f, "first connection");
  ExpectNear(view.lines[80].second, Vector(1, 0, 50), 1e-5f, "first connection");
  // t = 1/5 over three segments is 0.6 of the first one: 6 along x, plus the spline's offset of 1,
  // gives 7.
  ExpectNear(view.lines[81].first, Vector(7, 0, -50), 1e-4f, "second connection");
  ExpectNear(view.lines[85].second, Vector(21, 10, 50), 1e-4f, "last connection");
}

TEST_F(ExtrudeNurbsTest, WithoutIsoparmsTheFormIsDrawnByDisplayAndToolMode) {
  ExtrudeObject* extrude = AddExtrude();
  AddSpline(extrude, kSquare, 1);
  extrude->data.nurbs.show_iso = 0;
  // The shaded modes add the wire for the active object in an element tool mode. In wireframe the
  // tool mode alone changes the wire's last number, even for an inactive object. The first number
  // of a shaded call is 1 for Gouraud and 0 for flat.
  const struct {
    int32_t display, toolMode, active;
    std::vector<std::string> calls;
  } kCases[] = {
      {DISPLAY_GOURAUD, 0, 1, {"shaded 1 0"}},
      {DISPLAY_FLAT, 0, 1, {"shaded 0 0"}},
      {DISPLAY_FLAT, 5, 1, {"shaded 0 0", "wire 0 1"}},
      {DISPLAY_GOURAUD, 8, 0, {"shaded 1 0"}},
      {DISPLAY_WIREFRAME, 0, 1, {"wire 0 0"}},
      {DISPLAY_WIREFRAME, 7, 0, {"wire 0 1"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "display " << c.display << ", tool " << c.toolMode);
    document.SetToolMode(c.toolMode);
    document.SetActiveObject(c.active ? extrude : nullptr);
    testing::RecordingView view;
    DisplayInfo display;
    display.display = c.display;
    EXPECT_EQ(extrude->Draw(&view, extrude, &display, Matrix(), nullptr, nullptr), 1);
    EXPECT_EQ(view.calls, c.calls);
    EXPECT_TRUE(view.lines.empty());
  }
  document.SetToolMode(0);
  testing::RecordingView view;
  DisplayInfo display;
  ASSERT_EQ(extrude->Draw(&view, extrude, &display, Matrix(), nullptr, nullptr), 1);
  ASSERT_NE(view.cameraPoints, nullptr);

  // A broken-off drawing call breaks the redraw off; an invisible form does not.
  view.answer = 0;
  EXPECT_EQ(extrude->Draw(&view, extrude, &display, Matrix(), nullptr, nullptr), 0);
  // The view would still answer 0 to a drawing call, so the 1 below shows that an invisible form
  // is passed over before such a call is made.
  view.visible = 0;
  view.calls.clear();
  EXPECT_EQ(extrude->Draw(&view, extrude, &display, Matrix(), nullptr, nullptr), 1);
  EXPECT_TRUE(view.calls.empty());

  // Out of any document nothing is drawn, and the view goes on.
  ExtrudeObject* loose = static_cast<ExtrudeObject*>(AllocObject(OBJECT_EXTRUDE_NURBS));
  ObjectPtr owner(loose);
  // The smart pointer has to let go of the spline, because it now hangs under the generator that
  // owner holds.
  testing::MakeSpline(kSquare, SPL_LINEAR, 1).release()->InsertUnder(loose);
  testing::RecordingView quiet;
  EXPECT_EQ(loose->Draw(&quiet, loose, &display, Matrix(), nullptr, nullptr), 1);
  EXPECT_TRUE(quiet.calls.empty() && quiet.lines.empty());
}

TEST_F(ExtrudeNurbsTest, HugeOrBrokenValuesGiveNullOrAFormButNeverCrash) {
  ExtrudeObject* extrude = AddExtrude();
  AddSpline(extrude, kSquare, 1);
  // 2e9 points on a closed spline; 1.5e9 edges on an open one.
  EXPECT_EQ(extrude->MakePolygonObject(extrude, 1000000000, nullptr), nullptr);
  ExtrudeObject* open = AddExtrude();
  AddSpline(open, {Vector(0, 0, 0), Vector(10, 0, 0)});
  EXPECT_EQ(open->MakePolygonObject(open, 500000000, nullptr), nullptr);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 3e38 is just below the float limit of about 3.4e38, so doubling or squaring it already gives
  // infinity.
  for (const Vector& e : {Vector(nan, 0, 0), Vector(3e38f, -3e38f, 3e38f)}) {
    extrude->data.extrusion = e;
    ObjectPtr mesh(extrude->MakePolygonObject(extrude, 4, nullptr));
    EXPECT_NE(mesh, nullptr);
    testing::RecordingView view;
    DisplayInfo display;
    EXPECT_EQ(extrude->Draw(&view, extrude, &display, Matrix(), nullptr, nullptr), 1);
  }
  // Counts from a damaged record: no isoparm lines for a negative sub_iso, one for 0.
  for (auto [subIso, lines] : {std::pair{-7, 80}, std::pair{0, 81}}) {
    // The 80 lines are the moved outline, 20 for each of the square's 4 points; only the
    // connecting lines depend on sub_iso. A finite move replaces the broken one left by the loop
    // above.
    extrude->data.nurbs.sub_iso = subIso;
    extrude->data.extrusion = Vector(0, 0, 1);
    testing::RecordingView view;
    DisplayInfo display;
    EXPECT_EQ(extrude->Draw(&view, extrude, &display, Matrix(), nullptr, nullptr), 1);
    EXPECT_EQ(view.lines.size(), size_t(lines)) << subIso;
  }
}

TEST_F(ExtrudeNurbsTest, EveryFailedAllocationGivesNullAndLeavesNothingBehind) {
  ExtrudeObject* extrude = AddExtrude();
  AddSpline(extrude, kSquare, 1);
  ASSERT_EQ(extrude->SetSmoothing(1, 0.5f), 1);
  // The second function tells whether a run succeeded. Null counts as a failed run, and a mesh
  // that does come back has to be complete: subdivision 6 on a closed spline makes 2 x 5 = 10
  // points. The mesh belongs to the caller, so it is deleted here.
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return extrude->MakePolygonObject(extrude, 6, nullptr); },
      [](int32_t, SceneObject* mesh) {
        if (!mesh) return false;
        EXPECT_EQ(mesh->GetPointCount(), 10);
        EXPECT_NE(UVs(mesh), nullptr);
        mesh->Delete(1);
        return true;
      });
  EXPECT_TRUE(runs.succeeded);
  EXPECT_GE(runs.failed, 5) << "the points, the mesh, its tags, the copy and the UV tag each allocate";

  // Drawing the form: a form that cannot be made draws nothing and lets the view
  // go on; only the camera-space block, made last, breaks the redraw off.
  extrude->data.nurbs.show_iso = 0;
  DisplayInfo display;
  // The expected order is 1 while the form cannot be made, then 0 when the last allocation fails,
  // then 1 once the form is drawn. The checks below therefore look at the first answer and the
  // last two.
  std::vector<int32_t> answers;
  std::unique_ptr<testing::RecordingView> view;
  // A new view for each run keeps the calls of an earlier run out of the check for success.
  test::FailEachAllocation(
      [&] { view = std::make_unique<testing::RecordingView>(); },
      [&] { return extrude->Draw(view.get(), extrude, &display, Matrix(), nullptr, nullptr); },
      [&](int32_t, int32_t answer) {
        answers.push_back(answer);
        return !view->calls.empty();
      });
  ASSERT_GE(answers.size(), 3u);
  EXPECT_EQ(answers.back(), 1) << "drawn at last";
  EXPECT_EQ(answers[answers.size() - 2], 0) << "the scratch block";
  EXPECT_EQ(answers.front(), 1) << "no form";
}

}  // namespace extrude_object_test
}  // namespace
}  // namespace vorlan
