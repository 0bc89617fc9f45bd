// Loft NURBS: the skin across its sections, its curves and how it draws.
#include "objects/nurbs/loft_object.h"

#include <gtest/gtest.h>

#include "geometry/polygon/polygon_object.h"
#include "objects/light_object.h"
#include "objects/nurbs/nurbs_test_support.h"
#include "scene/display_info.h"

namespace vorlan {
namespace {
namespace loft_object_test {

using testing::ExpectNear;
using testing::ObjectPtr;

// Builds lofts and their spline sections for the tests below. MakePolygonObject hands out a new
// object on each call, so the tests keep it in an ObjectPtr.
class LoftNurbsTest : public testing::NurbsTest {
 protected:
  LoftObject* AddLoft() { return AddGenerator<LoftObject>(OBJECT_LOFT_NURBS); }
  // A square of side 10 at height z, its closed flag as given.
  SceneObject* AddSquare(SceneObject* loft, float z, int32_t closed) {
    return AddSpline(loft, {Vector(0, 0, z), Vector(10, 0, z), Vector(10, 10, z), Vector(0, 10, z)}, closed);
  }
};

// A subdivision n gives n rows from the first section to the last. A row has n points when a
// section is open and one less when all are closed, as its last quadrangle wraps to the first
// point. So three closed sections at n = 5 make 5 x 4 = 20 points and 4 x 4 = 16 quadrangles,
// while one open section among them makes 5 x 5 = 25 points with the same 16.
TEST_F(LoftNurbsTest, TheSectionsClosedFlagsDecideTheRowsAndTheSubdivisionTheirCount) {
  const struct {
    const char* what;
    std::vector<int32_t> closed;  // one section each; -1 a closed section of 2 points
    int32_t subdivision;
    int32_t points, quadrangles, closedAcross;
  } kCases[] = {
      {"two open", {0, 0}, 2, 4, 1, 0},
      {"three closed", {1, 1, 1}, 5, 20, 16, 1},
      {"one open among closed", {1, 0, 1}, 5, 25, 16, 0},
      {"flagged closed with 2 points", {-1, 1}, 5, 20, 16, 1},
      {"sub_ray", {0, 0, 0}, 0, 900, 841, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    LoftObject* loft = AddLoft();
    float z = 0.0f;
    for (int32_t closed : c.closed) {
      if (closed < 0) {
        // Two points are enough for the closed flag to count: beside a closed square this still
        // gives 5 rows of 4 points.
        AddSpline(loft, {Vector(0, 0, z), Vector(10, 0, z)}, 1);
      } else {
        AddSquare(loft, z, closed);
      }
      z += 20.0f;
    }
    // Starts at -1, which no case expects, so a call that leaves it unset fails the comparison.
    int32_t allClosed = -1;
    EXPECT_EQ(CountSectionSplines(loft, &allClosed), int32_t(c.closed.size()));
    EXPECT_EQ(allClosed, c.closedAcross);
    ObjectPtr mesh(loft->MakePolygonObject(loft, c.subdivision, nullptr));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetPointCount(), c.points);
    EXPECT_EQ(mesh->GetQuadrangleCount(), c.quadrangles);
    auto* uv = static_cast<UVTag*>(mesh->GetTag(TAG_UV));
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv->xCyclic, c.closedAcross);
    EXPECT_EQ(uv->yCyclic, 0) << "never closed along";
    // Row 0 on the first section, the last row on the last.
    const int32_t n = c.subdivision == 0 ? 30 : c.subdivision;
    // 25 points at n = 5 are 5 a row, so the last row starts at index 20.
    const int32_t perRow = c.points / n;
    EXPECT_EQ(mesh->GetPoints()[0].z, 0.0f);
    // z has already moved past the last section: three sections stand at 0, 20 and 40 and leave z
    // at 60.
    EXPECT_EQ(mesh->GetPoints()[int64_t(n - 1) * perRow].z, z - 20.0f);
  }
}

TEST_F(LoftNurbsTest, OtherChildrenAreSkippedAndTheChildOrderIsTheSectionOrder) {
  LoftObject* loft = AddLoft();
  SceneObject* low = AddSpline(loft, {Vector(0, 0, 0), Vector(10, 0, 0)});
  SceneObject* light = AllocObject(OBJECT_LIGHT);
  // The light goes between the two splines, so skipping it must not end the search for sections.
  document.InsertObject(light, loft, low, 0);
  SceneObject* high = AddSpline(loft, {Vector(0, 0, 50), Vector(20, 0, 50)});
  high->SetPosition(0.0f, 5.0f, 0.0f);  // sections stand where their objects stand
  ObjectPtr mesh(loft->MakePolygonObject(loft, 2, nullptr));
  ASSERT_NE(mesh, nullptr);
  // Two rows of two points: indices 1 and 3 are the far ends of the first and the last section.
  ASSERT_EQ(mesh->GetPointCount(), 4);
  ExpectNear(mesh->GetPoints()[1], Vector(10, 0, 0), 1e-4f, "first section");
  ExpectNear(mesh->GetPoints()[3], Vector(20, 5, 50), 1e-4f, "last section");

  // The same children in the other order: the skin runs the other way.
  high->Unlink();
  high->InsertUnder(loft);
  mesh.reset(loft->MakePolygonObject(loft, 2, nullptr));
  ASSERT_NE(mesh, nullptr);
  ExpectNear(mesh->GetPoints()[1], Vector(20, 5, 50), 1e-4f, "first section now");
  ExpectNear(mesh->GetPoints()[3], Vector(10, 0, 0), 1e-4f, "last section now");
}

// The missing neighbour differs at the two ends: before the first section it is that section
// itself, after the last it is the section before it. For the last interval, 0.5 Q1 + 0.5 Q2 =
// (1.5, 1), and 0.125 times the near tangent (1, 1) brings that to (1.625, 1.125).
TEST_F(LoftNurbsTest, TheCurveThroughTheSectionsIsCatmullRomWithTheEndsAsTheirOwnNeighbours) {
  const Vector q[3] = {Vector(0, 0, 0), Vector(1, 0, 0), Vector(2, 2, 0)};
  // x = 0.25: f = 0.5 in the first interval, P0 = P1 = Q0:
  // 0.5 Q0 + 0.5 Q1 + 0.125 (Q1 - Q0) / 2 - 0.125 (Q2 - Q0) / 2.
  ExpectNear(InterpolateSections(q, 3, 0.25f), Vector(0.4375f, -0.125f, 0.0f), 1e-6f, "first interval");
  // x = 0.75: f = 0.5 in the last interval, P3 = P1 = Q1, so the far tangent is 0.
  ExpectNear(InterpolateSections(q, 3, 0.75f), Vector(1.625f, 1.125f, 0.0f), 1e-6f, "last interval");
  for (const float x : {0.0f, 0.5f, 1.0f}) {
    const Vector p = InterpolateSections(q, 3, x);
    const Vector& expected = q[int32_t(x * 2.0f)];
    EXPECT_TRUE(p.x == expected.x && p.y == expected.y && p.z == expected.z) << "exactly on section at " << x;
  }
  // Values of very different size, most without an exact binary form, would show rounding if the
  // end were blended and not returned exactly.
  const Vector odd[2] = {Vector(0.1f, 0.7f, 1e-7f), Vector(3.3f, -9.1f, 1e30f)};
  const Vector last = InterpolateSections(odd, 2, 1.0f);
  EXPECT_TRUE(last.x == odd[1].x && last.y == odd[1].y && last.z == odd[1].z);
}

// The form has three rows of three points. u is the length run so far over the row's own length: 1
// / 10 at index 1 in the first row, 9 / 10 at index 7 in the last. v falls from 1 on the first
// section to 0 on the last.
TEST_F(LoftNurbsTest, EveryRowMeasuresItsOwnLengthAndVRunsFromTheFirstSection) {
  LoftObject* loft = AddLoft();
  AddSpline(loft, {Vector(0, 0, 0), Vector(1, 0, 0), Vector(10, 0, 0)});
  AddSpline(loft, {Vector(0, 0, 5), Vector(9, 0, 5), Vector(10, 0, 5)});
  ObjectPtr mesh(loft->MakePolygonObject(loft, 3, nullptr));
  ASSERT_NE(mesh, nullptr);
  const UVCoord* uv = UVs(mesh.get());
  ASSERT_NE(uv, nullptr);
  EXPECT_NEAR(uv[1].u, 0.1f, 1e-6f);
  EXPECT_NEAR(uv[7].u, 0.9f, 1e-6f);
  EXPECT_EQ(uv[2].u, 1.0f);
  EXPECT_EQ(uv[0].v, 1.0f);
  EXPECT_EQ(uv[3].v, 0.5f);
  EXPECT_EQ(uv[8].v, 0.0f);
}

TEST_F(LoftNurbsTest, FewerThanTwoUsableSectionsGiveNoFormAndDrawNothing) {
  LoftObject* loft = AddLoft();
  EXPECT_EQ(loft->MakePolygonObject(loft, 4, nullptr), nullptr) << "no child";
  AddSquare(loft, 0.0f, 1);
  SceneObject* light = AllocObject(OBJECT_LIGHT);
  document.InsertObject(light, loft, nullptr, 0);
  EXPECT_EQ(loft->MakePolygonObject(loft, 4, nullptr), nullptr) << "one spline child";
  // Covers both drawing branches, the isoparm lines and the polygon form.
  for (int32_t iso : {1, 0}) {
    loft->data.nurbs.show_iso = iso;
    testing::RecordingView view;
    DisplayInfo display;
    EXPECT_EQ(loft->Draw(&view, loft, &display, Matrix(), nullptr, nullptr), 1);
    EXPECT_TRUE(view.calls.empty());
  }
  // Sections without points or with one point give no form either.
  for (const std::vector<Vector>& points : {std::vector<Vector>{}, std::vector<Vector>{Vector(3, 4, 5)}}) {
    LoftObject* thin = AddLoft();
    // The first section is usable here, so the second one alone decides the result.
    AddSpline(thin, {Vector(0, 0, 0), Vector(10, 0, 0)});
    AddSpline(thin, points);
    EXPECT_EQ(thin->MakePolygonObject(thin, 3, nullptr), nullptr);
    testing::RecordingView view;
    DisplayInfo display;
    EXPECT_EQ(thin->Draw(&view, thin, &display, Matrix(), nullptr, nullptr), 1);
    EXPECT_TRUE(view.calls.empty());
  }
}

TEST_F(LoftNurbsTest, IsoparmsAreTheCurvesAcrossTheSectionsThroughTheCallsMatrix) {
  LoftObject* loft = AddLoft();
  AddSpline(loft, {Vector(0, 0, 0), Vector(10, 0, 0)});
  AddSpline(loft, {Vector(0, 0, 10), Vector(10, 0, 10)});
  AddSpline(loft, {Vector(0, 0, 20), Vector(10, 0, 20)});
  loft->data.nurbs.sub_iso = 2;
  Matrix m;
  MatrixTranslation(m, Vector(0.0f, 100.0f, 0.0f));
  testing::RecordingView view;
  DisplayInfo display;
  // A shaded mode, to show that the lines take the place of the form there too.
  display.display = DISPLAY_FLAT;
  ASSERT_EQ(loft->Draw(&view, loft, &display, m, nullptr, nullptr), 1);
  // Three curves (t = 0, 0.5, 1) of 40 lines each.
  ASSERT_EQ(view.lines.size(), 120u);
  ExpectNear(view.lines[0].first, Vector(0, 100, 0), 1e-5f, "first curve start");
  ExpectNear(view.lines[39].second, Vector(0, 100, 20), 1e-5f, "first curve end");
  ExpectNear(view.lines[40].first, Vector(5, 100, 0), 1e-5f, "second curve start");
  ExpectNear(view.lines[119].second, Vector(10, 100, 20), 1e-5f, "last curve end");
}

}  // namespace loft_object_test
}  // namespace
}  // namespace vorlan
