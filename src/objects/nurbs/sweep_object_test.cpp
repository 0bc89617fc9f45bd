// Sweep NURBS: the contour carried along the path, with and without a rail.
#include "objects/nurbs/sweep_object.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/polygon/polygon_object.h"
#include "objects/light_object.h"
#include "objects/nurbs/nurbs_test_support.h"
#include "scene/display_info.h"

namespace vorlan {
namespace {
namespace sweep_object_test {

using testing::ExpectNear;
using testing::ObjectPtr;

// Centred on the path's axis: its middle sample stays on the path and its ends lie 10 away on
// either side.
const std::vector<Vector> kBar = {Vector(-10, 0, 0), Vector(10, 0, 0)};
const std::vector<Vector> kStraightPath = {Vector(0, 0, 0), Vector(0, 0, 100)};

class SweepNurbsTest : public testing::NurbsTest {
 protected:
  SweepObject* AddSweep() { return AddGenerator<SweepObject>(OBJECT_SWEEP_NURBS); }
  // A sweep of the contour along the path, both linear.
  SweepObject* AddSweep(const std::vector<Vector>& contour, const std::vector<Vector>& path,
                        int32_t contourClosed = 0, int32_t pathClosed = 0) {
    // The sweep reads its first child as the contour and its second as the path, so the contour
    // has to be appended first.
    SweepObject* sweep = AddSweep();
    AddSpline(sweep, contour, contourClosed);
    AddSpline(sweep, path, pathClosed);
    return sweep;
  }
  // Copies the points, so a reference taken from one mesh survives the reset that frees it.
  static std::vector<Vector> Points(SceneObject* mesh) {
    return std::vector<Vector>(mesh->GetPoints(), mesh->GetPoints() + mesh->GetPointCount());
  }
};

// At subdivision 12 an open direction has 12 positions and a closed one 11, because its last
// position would repeat the first. That gives 12 * 12 = 144, 11 * 12 = 132 or 11 * 11 = 121
// points. The quadrangles stay at 11 * 11 = 121: 12 open positions span 11 strips, and 11 closed
// ones also make 11 by wrapping round.
TEST_F(SweepNurbsTest, RowsAndColumnsFollowTheClosingOfPathAndContour) {
  std::vector<Vector> ring;
  // The polygon's y goes to z, which lays the closed path in the xz plane.
  for (const Vector& p : testing::RegularPolygon(8)) ring.push_back(Vector(100 * p.x, 0, 100 * p.y));
  const std::vector<Vector> square = {Vector(-5, -5, 0), Vector(5, -5, 0), Vector(5, 5, 0), Vector(-5, 5, 0)};
  const struct {
    int32_t contourClosed, pathClosed;
    int32_t points, quadrangles;
  } kCases[] = {
      {0, 0, 144, 121},
      {1, 1, 121, 121},
      {0, 1, 132, 121},
      {1, 0, 132, 121},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "contour closed " << c.contourClosed << ", path " << c.pathClosed);
    SweepObject* sweep = AddSweep(c.contourClosed ? square : kBar, c.pathClosed ? ring : kStraightPath,
                                  c.contourClosed, c.pathClosed);
    ObjectPtr mesh(sweep->MakePolygonObject(sweep, 12, nullptr));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetPointCount(), c.points);
    EXPECT_EQ(mesh->GetQuadrangleCount(), c.quadrangles);
    auto* uv = static_cast<UVTag*>(mesh->GetTag(TAG_UV));
    ASSERT_NE(uv, nullptr);
    // x of the UV tag belongs to the contour's direction and y to the path's.
    EXPECT_EQ(uv->xCyclic, c.contourClosed);
    EXPECT_EQ(uv->yCyclic, c.pathClosed);
  }
}

// Subdivision 5 samples both curves at 0, 0.25, 0.5, 0.75 and 1, so rows are 25 apart on the path
// of length 100 and column 2 is the middle of the bar.
TEST_F(SweepNurbsTest, TheContourRidesAcrossThePathWithItsOwnScaleButNotItsPlaceOrTurn) {
  SweepObject* sweep = AddSweep(kBar, kStraightPath);
  ObjectPtr mesh(sweep->MakePolygonObject(sweep, 5, nullptr));
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->GetPointCount(), 25);
  // Row j lies across the path at z = 25 j, its ends 10 from the path.
  for (int32_t j = 0; j < 5; ++j) {
    const Vector* row = mesh->GetPoints() + 5 * j;
    for (int32_t i : {0, 4}) {
      EXPECT_NEAR(row[i].z, 25.0f * j, 1e-3f);
      // Only the distance from the z axis is compared, so the check holds whichever way the path
      // frame turns the bar about it.
      EXPECT_NEAR(std::hypot(row[i].x, row[i].y), 10.0f, 1e-3f);
    }
    ExpectNear(row[2], Vector(0, 0, 25.0f * j), 1e-3f, "middle on the path");
  }
  const std::vector<Vector> reference = Points(mesh.get());

  SceneObject* contour = sweep->GetDown();
  SceneObject* path = contour->GetNext();
  const struct {
    const char* what;
    SceneObject* object;
    Vector position, rotation;
  } kMoves[] = {
      {"contour moved and turned", contour, Vector(5, 7, 9), Vector(0.3f, 0.2f, 0.1f)},
      {"sweep moved and turned", sweep, Vector(-40, 3, 8), Vector(1.0f, -0.5f, 0.25f)},
  };
  // The contour's move drops out because its shape matrix is taken relative to its own orthonormal
  // frame. The sweep's move drops out because the world points are brought back through the
  // inverse of its matrix.
  for (const auto& move : kMoves) {
    SCOPED_TRACE(move.what);
    move.object->SetPosition(move.position.x, move.position.y, move.position.z);
    move.object->SetRotation(move.rotation.x, move.rotation.y, move.rotation.z);
    mesh.reset(sweep->MakePolygonObject(sweep, 5, nullptr));
    ASSERT_NE(mesh, nullptr);
    for (int32_t i = 0; i < 25; ++i) ExpectNear(mesh->GetPoints()[i], reference[i], 2e-3f, "unmoved");
    // Back to the start pose, so that the next case and the scaling below begin from the
    // reference.
    move.object->SetPosition(0, 0, 0);
    move.object->SetRotation(0, 0, 0);
  }
  // Scale, unlike place and turn, stays in the shape matrix: the ends move from 10 to 20 away from
  // the path. The path's own position does count and lifts the rows to y = 50.
  contour->SetScale(2.0f, 1.0f, 1.0f);
  path->SetPosition(0.0f, 50.0f, 0.0f);
  mesh.reset(sweep->MakePolygonObject(sweep, 5, nullptr));
  ASSERT_NE(mesh, nullptr);
  for (int32_t j = 0; j < 5; ++j) {
    const Vector* row = mesh->GetPoints() + 5 * j;
    EXPECT_NEAR(std::hypot(row[0].x, row[0].y - 50.0f), 20.0f, 1e-3f) << "scaled contour, moved path";
    ExpectNear(row[2], Vector(0, 50, 25.0f * j), 1e-3f, "on the moved path");
  }
}

// The contour's x runs from 0 to 10 and the rail lies 30 from the path, so the scale is 3. It
// applies to y as well, which takes the middle point (5, 2) to (15, 6).
TEST_F(SweepNurbsTest, ARailTurnsAndScalesTheContourToReachFromThePathToIt) {
  const std::vector<Vector> rail = {Vector(30, 0, 0), Vector(30, 0, 100)};
  SweepObject* sweep = AddSweep({Vector(0, 0, 0), Vector(5, 2, 0), Vector(10, 0, 0)}, kStraightPath);
  AddSpline(sweep, rail);
  ObjectPtr mesh(sweep->MakePolygonObject(sweep, 3, nullptr));
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->GetPointCount(), 9);
  for (int32_t j = 0; j < 3; ++j) {
    const float z = 50.0f * j;
    const Vector* row = mesh->GetPoints() + 3 * j;
    ExpectNear(row[0], Vector(0, 0, z), 1e-3f, "on the path");
    ExpectNear(row[1], Vector(15, 6, z), 1e-3f, "scaled by 30 / 10");
    ExpectNear(row[2], Vector(30, 0, z), 1e-3f, "on the rail");
  }

  // A contour without x extent divides by 0.001.
  SweepObject* upright = AddSweep({Vector(0, 0, 0), Vector(0, 10, 0)}, kStraightPath);
  AddSpline(upright, rail);
  mesh.reset(upright->MakePolygonObject(upright, 2, nullptr));
  ASSERT_NE(mesh, nullptr);
  // 30 / 0.001 gives a scale of 30000, which takes the contour's y of 10 to 300000.
  EXPECT_NEAR(mesh->GetPoints()[1].y, 300000.0f, 1.0f);

  // A third child that is not a spline is no rail.
  SweepObject* plain = AddSweep(kBar, kStraightPath);
  ObjectPtr withoutRail(plain->MakePolygonObject(plain, 4, nullptr));
  SceneObject* light = AllocObject(OBJECT_LIGHT);
  // Inserted after the path, the light becomes the third child, the place where a rail is looked
  // for.
  document.InsertObject(light, plain, plain->GetDown()->GetNext(), 0);
  ObjectPtr withLight(plain->MakePolygonObject(plain, 4, nullptr));
  ASSERT_NE(withoutRail, nullptr);
  ASSERT_NE(withLight, nullptr);
  ASSERT_EQ(withLight->GetPointCount(), withoutRail->GetPointCount());
  for (int32_t i = 0; i < withLight->GetPointCount(); ++i) {
    // A tolerance of 0 demands identical points, since the light must not influence the
    // calculation.
    ExpectNear(withLight->GetPoints()[i], withoutRail->GetPoints()[i], 0.0f, "as without the light");
  }
}

// The middle row falls on the path's second point, 10 along a total length of 100. Its v is
// therefore 10 / 100 = 0.1, where counting rows would give 0.5.
TEST_F(SweepNurbsTest, VRunsAlongThePathByChordLengthFromItsStart) {
  SweepObject* sweep = AddSweep(kBar, {Vector(0, 0, 0), Vector(0, 0, 10), Vector(0, 0, 100)});
  ObjectPtr mesh(sweep->MakePolygonObject(sweep, 3, nullptr));
  ASSERT_NE(mesh, nullptr);
  const UVCoord* uv = UVs(mesh.get());
  ASSERT_NE(uv, nullptr);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(uv[i].v, 0.0f);
    EXPECT_NEAR(uv[3 + i].v, 0.1f, 1e-6f);
    EXPECT_EQ(uv[6 + i].v, 1.0f);
  }
  // Across the contour u is 0.5 at the middle column, checked in the first row (index 1) and the
  // last (index 7).
  EXPECT_NEAR(uv[1].u, 0.5f, 1e-6f);
  EXPECT_NEAR(uv[7].u, 0.5f, 1e-6f);
}

TEST_F(SweepNurbsTest, IsoparmsAreContourCopiesAlongThePathInWorldCoordinates) {
  SweepObject* sweep = AddSweep(kBar, kStraightPath);
  sweep->SetPosition(0.0f, 0.0f, 500.0f);
  sweep->data.nurbs.sub_iso = 2;
  Matrix ignored;
  // A shift of 1000 in x that must not show up: the isoparms take the sweep's global matrix, so
  // the ends still measure 10 from the z axis.
  MatrixTranslation(ignored, Vector(1000.0f, 0.0f, 0.0f));
  testing::RecordingView view;
  DisplayInfo display;
  ASSERT_EQ(sweep->Draw(&view, sweep, &display, ignored, nullptr, nullptr), 1);
  // Three copies of 19 lines at z = 500, 550, 600.
  ASSERT_EQ(view.lines.size(), 57u);
  for (int32_t k = 0; k < 3; ++k) {
    const auto& first = view.lines[19 * k];
    const auto& last = view.lines[19 * k + 18];
    EXPECT_NEAR(first.first.z, 500.0f + 50.0f * k, 1e-3f);
    EXPECT_NEAR(std::hypot(first.first.x, first.first.y), 10.0f, 1e-3f);
    EXPECT_NEAR(std::hypot(last.second.x, last.second.y), 10.0f, 1e-3f);
  }
}

// Covers a sweep without a path, then a path or contour of one point or none, all short of the 2
// points a curve needs.
TEST_F(SweepNurbsTest, MissingOrShortChildrenGiveNoFormAndTheViewGoesOn) {
  SweepObject* alone = AddSweep();
  AddSpline(alone, kBar);
  const std::vector<Vector> one = {Vector(1, 2, 3)};
  SweepObject* sweeps[] = {alone, AddSweep(kBar, one), AddSweep(one, kStraightPath), AddSweep(kBar, {}),
                           AddSweep({}, kStraightPath)};
  for (SweepObject* sweep : sweeps) {
    EXPECT_EQ(sweep->MakePolygonObject(sweep, 6, nullptr), nullptr);
    // With isoparms shown or not, Draw has to return 1 and leave the pane without a recorded call.
    for (int32_t iso : {1, 0}) {
      sweep->data.nurbs.show_iso = iso;
      testing::RecordingView view;
      DisplayInfo display;
      EXPECT_EQ(sweep->Draw(&view, sweep, &display, Matrix(), nullptr, nullptr), 1);
      EXPECT_TRUE(view.calls.empty());
    }
  }
}

}  // namespace sweep_object_test
}  // namespace
}  // namespace vorlan
