// Lathe NURBS: its polygon form, checked against an independent script, and its
// isoparm arcs.
#include "objects/nurbs/lathe_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <tuple>

#include "geometry/polygon/polygon_object.h"
#include "objects/nurbs/nurbs_test_support.h"
#include "scene/display_info.h"
#include "scene/files/file_format_test_support.h"

namespace vorlan {
namespace {
namespace lathe_object_test {

using testing::ExpectNear;
using testing::ObjectPtr;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class LatheNurbsTest : public testing::NurbsTest {};

// Both ends lie on the y axis, where turning moves nothing; the third point has a z, so both terms
// of the rotation are exercised.
const std::vector<Vector> kProfile = {Vector(0, 0, 0), Vector(40, 10, 0), Vector(50, 60, 5), Vector(0, 90, 0)};

// The expected counts follow from the grid. In the first case 30 points per row, open, span 29
// intervals, and 29 joined rows give 29 more: 29 x 29 = 841 quadrangles, and 29 x 29 + 30 x 29 =
// 1711 edges. The angles 0.0009 and 0.002 past 2 pi fall on either side of the full-turn
// tolerance, so the first drops a row and the second keeps it.
TEST_F(LatheNurbsTest, AFullTurnJoinsItsRowsAroundAndOtherAnglesEndOnTheAngle) {
  const double pi = 3.14159265358979323846;
  const struct {
    float angle;
    int32_t subdivision, closedProfile;
    int32_t perRow, rows, along, quadrangles, edges;
  } kCases[] = {
      {kLatheFullTurn, 30, 0, 30, 29, 1, 841, 1711},
      {kLatheFullTurn, 0, 0, 30, 29, 1, 841, 1711},  // sub_ray
      {kLatheFullTurn, 5, 1, 4, 4, 1, 16, 32},
      {float(pi), 4, 0, 4, 4, 0, 9, 24},
      {float(2 * pi + 0.0009), 4, 0, 4, 3, 1, 9, 21},
      {float(2 * pi + 0.002), 4, 0, 4, 4, 0, 9, 24},
      {-1.0f, 1, 0, 2, 2, 0, 1, 4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "angle " << c.angle << ", sub " << c.subdivision << ", closed "
                                      << c.closedProfile);
    LatheObject* lathe = AddLathe();
    lathe->data.angle = c.angle;
    AddSpline(lathe, kProfile, c.closedProfile);
    // ObjectPtr holds the mesh, so a failing assertion that leaves the test early does not leak
    // it.
    ObjectPtr mesh(lathe->MakePolygonObject(lathe, c.subdivision, nullptr));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetPointCount(), c.perRow * c.rows);
    EXPECT_EQ(mesh->GetQuadrangleCount(), c.quadrangles);
    EXPECT_EQ(mesh->GetEdgeCount(), c.edges);
    auto* uv = static_cast<UVTag*>(mesh->GetTag(TAG_UV));
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv->xCyclic, c.closedProfile);
    EXPECT_EQ(uv->yCyclic, c.along);
    // Row j is row 0 turned by j x angle / m about y.
    const int32_t m = (c.subdivision == 0 ? 30 : std::max(c.subdivision, 2)) - 1;
    const Vector* p = mesh->GetPoints();
    const int32_t last = c.rows - 1;
    // For an open lathe last equals m and theta is the whole angle; for a full turn last is m - 1,
    // one step short of closing.
    const double theta = last * double(c.angle) / m;
    // Point 1 is compared because point 0 is on the axis and would match at any angle.
    const Vector& from = p[1];
    const Vector want(float(from.x * std::cos(theta) - from.z * std::sin(theta)), from.y,
                      float(from.x * std::sin(theta) + from.z * std::cos(theta)));
    ExpectNear(p[int64_t(last) * c.perRow + 1], want, 1e-3f, "last row");
  }
}

// Four subdivisions make three steps of 60 degrees. The profile starts at (10, 0, 0), so the first
// point of each row, at index 4 * j, runs along a half circle of radius 10, while v falls from 1
// through 2/3 and 1/3 to 0.
TEST_F(LatheNurbsTest, HalfATurnPlacesFourRowsAtThirdsOfPi) {
  LatheObject* lathe = AddLathe();
  lathe->data.angle = float(M_PI);
  AddSpline(lathe, {Vector(10, 0, 0), Vector(10, 50, 0)});
  ObjectPtr mesh(lathe->MakePolygonObject(lathe, 4, nullptr));
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->GetPointCount(), 16);
  for (int32_t j = 0; j < 4; ++j) {
    const double a = j * M_PI / 3;
    ExpectNear(mesh->GetPoints()[4 * j], Vector(float(10 * std::cos(a)), 0, float(10 * std::sin(a))), 1e-4f,
               "row " + std::to_string(j));
    EXPECT_FLOAT_EQ(UVs(mesh.get())[4 * j].v, 1.0f - float(j) / 3.0f);
  }
}

TEST_F(LatheNurbsTest, PointsOnTheAxisStayAndTheSplinesPlacementCounts) {
  LatheObject* lathe = AddLathe();
  SceneObject* spline = AddSpline(lathe, {Vector(0, 0, 0), Vector(0, 10, 0), Vector(20, 10, 0)});
  // The offset belongs to the spline, not the lathe, so it shows up in the mesh only if the
  // profile goes through the spline's local matrix: y = 10 becomes 15.
  spline->SetPosition(0.0f, 5.0f, 0.0f);
  ObjectPtr mesh(lathe->MakePolygonObject(lathe, 3, nullptr));
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->GetPointCount(), 6) << "3 points, 2 rows of a full turn";
  for (int32_t row = 0; row < 2; ++row) {
    // The tolerance is zero because x and z are both 0, and rotating them gives exactly 0.
    ExpectNear(mesh->GetPoints()[3 * row], Vector(0, 5, 0), 0.0f, "on the axis");
    ExpectNear(mesh->GetPoints()[3 * row + 1], Vector(0, 15, 0), 0.0f, "on the axis");
  }
  // Index 5 is the third point of row 1. With n = 3 there are two steps per turn, so that row
  // stands at 180 degrees and x = 20 becomes -20.
  ExpectNear(mesh->GetPoints()[5], Vector(-20, 15, 0), 1e-5f, "half a turn on");
}

// Covers an open, a closed and a negative-angle lathe, with the spline both rotated and moved. The
// file starts with the angle, the interval count, the rows, the points per row and the closed
// flag, followed by x, y, z and u for each point; the script must read them in that order.
TEST_F(LatheNurbsTest, PointsAndUVAgreeWithAnIndependentScript) {
  testing::TempFolder folder;
  for (auto [angle, subdivision, closed] : {std::tuple{2.0f, 12, 0}, std::tuple{kLatheFullTurn, 9, 1},
                                            std::tuple{-4.5f, 7, 0}}) {
    LatheObject* lathe = AddLathe();
    lathe->data.angle = angle;
    SceneObject* spline = AddSpline(lathe, kProfile, closed);
    spline->SetRotation(0.0f, 0.0f, 0.3f);
    spline->SetPosition(20.0f, 0.0f, -7.0f);
    ObjectPtr mesh(lathe->MakePolygonObject(lathe, subdivision, nullptr));
    ASSERT_NE(mesh, nullptr);
    const int32_t perRow = closed ? subdivision - 1 : subdivision;
    const int32_t rows = mesh->GetPointCount() / perRow;
    const std::string path = folder.Path("lathe.txt");
    {
      // The inner block ends the stream's life, which flushes and closes the file before the
      // script opens it.
      std::ofstream out(path);
      // Nine significant digits are enough to carry a 32-bit float through text unchanged.
      out.precision(9);
      out << angle << " " << subdivision - 1 << " " << rows << " " << perRow << " " << closed << "\n";
      for (int32_t i = 0; i < mesh->GetPointCount(); ++i) {
        const Vector& p = mesh->GetPoints()[i];
        out << p.x << " " << p.y << " " << p.z << " " << UVs(mesh.get())[i].u << "\n";
      }
    }
    const std::string command =
        "python3 " VORLAN_SOURCE_DIR "/src/objects/nurbs/lathe_check.py " + path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    double pointError = 1, uError = 1;
    const int read = std::fscanf(pipe, "%lf %lf", &pointError, &uError);
    // Closed before the assertion, so a script that printed nothing usable does not leave the pipe
    // open.
    pclose(pipe);
    ASSERT_EQ(read, 2) << "angle " << angle;
    EXPECT_LT(pointError, 1e-4) << "angle " << angle;
    EXPECT_LT(uError, 1e-5) << "angle " << angle;
  }
}

TEST_F(LatheNurbsTest, ArcsStepByTenDegreesUpToOneFullTurn) {
  const struct {
    float angle;
    size_t lines;
  } kCases[] = {
      {kLatheFullTurn, 36},
      {float(M_PI / 4), 4},  // 40 degrees
      {0.0f, 0},
      {-1.0f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {1e30f, 36},  // further steps would only retrace the circle
  };
  Matrix m;
  // Moving the arc 100 along z tells the order of the steps apart: the point must be turned about
  // the generator's axis first and mapped afterwards. The other order would swing the offset round
  // as well.
  MatrixTranslation(m, Vector(0.0f, 0.0f, 100.0f));
  for (const auto& c : kCases) {
    testing::RecordingView view;
    DrawLatheArc(&view, Vector(10, 3, 0), c.angle, m);
    ASSERT_EQ(view.lines.size(), c.lines) << c.angle;
    if (c.lines == 0) continue;
    ExpectNear(view.lines[0].first, Vector(10, 3, 100), 0.0f, "start");
    ExpectNear(view.lines[0].second,
               Vector(10 * 0.9848077f, 3, 100 + 10 * 0.17364818f), 1e-5f, "first step");
    // The thirty-sixth step must come back to the start; the tolerance absorbs the rounding of 36
    // repeated single-precision rotations.
    if (c.lines == 36) ExpectNear(view.lines[35].second, Vector(10, 3, 100), 1e-4f, "closes");
  }

  // The isoparms: an arc from each of sub_iso + 1 spline points, none for a negative angle.
  LatheObject* lathe = AddLathe();
  AddSpline(lathe, kProfile);
  testing::RecordingView view;
  DisplayInfo display;
  ASSERT_EQ(lathe->Draw(&view, lathe, &display, Matrix(), nullptr, nullptr), 1);
  // Six arcs of 36 lines each, so sub_iso is 5 on a new lathe.
  EXPECT_EQ(view.lines.size(), 6u * 36u);
  lathe->data.angle = -2.0f;
  testing::RecordingView none;
  // Draw still reports 1 for a negative angle, although no line is drawn.
  ASSERT_EQ(lathe->Draw(&none, lathe, &display, Matrix(), nullptr, nullptr), 1);
  EXPECT_TRUE(none.lines.empty());
}

// The counts are refused for a closed and an open turn alike, up to the largest int32_t. A NaN
// angle is different: it is no full turn, so an open grid is built and a mesh comes back; its
// coordinates are not checked.
TEST_F(LatheNurbsTest, AMillionSubdivisionsGiveNullWithoutAllocating) {
  LatheObject* lathe = AddLathe();
  AddSpline(lathe, kProfile);
  EXPECT_EQ(lathe->MakePolygonObject(lathe, 1000000, nullptr), nullptr);
  lathe->data.angle = 1.0f;
  EXPECT_EQ(lathe->MakePolygonObject(lathe, 1000000, nullptr), nullptr);
  EXPECT_EQ(lathe->MakePolygonObject(lathe, std::numeric_limits<int32_t>::max(), nullptr), nullptr);
  lathe->data.angle = std::numeric_limits<float>::quiet_NaN();
  ObjectPtr mesh(lathe->MakePolygonObject(lathe, 5, nullptr));
  EXPECT_NE(mesh, nullptr);
}

}  // namespace lathe_object_test
}  // namespace
}  // namespace vorlan
