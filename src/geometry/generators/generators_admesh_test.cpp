// The generated bodies and their caps and roundings written as one ASCII STL
// and read back by admesh: one closed part of the expected volume.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/generators/extrude_object.h"
#include "geometry/generators/generator_settings.h"
#include "geometry/generators/generator_test_support.h"
#include "geometry/generators/lathe_object.h"
#include "geometry/generators/loft_object.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/primitives/primitive_test_support.h"
#include "geometry/spline/spline_test_support.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace generators_admesh_test {

// The normal is written as zeros, so only the order of a, b and c tells which way the facet faces.
// Coordinates are rounded to three decimals, well inside the 0.01 tolerance that the tests hand to
// admesh for joining points.
void WriteFacet(std::ofstream& out, const Vector& a, const Vector& b, const Vector& c) {
  char line[160];
  out << "  facet normal 0 0 0\n    outer loop\n";
  for (const Vector* v : {&a, &b, &c}) {
    std::snprintf(line, sizeof(line), "      vertex %.3f %.3f %.3f\n", v->x, v->y, v->z);
    out << line;
  }
  out << "    endloop\n  endfacet\n";
}

// Writes the object's own faces and then calls itself for each child, so caps and roundings
// hanging under a body land in the same solid. The points are first moved to world space, because
// each object has its own matrix and the pieces would not meet in local coordinates.
void WriteTree(std::ofstream& out, SceneObject* o) {
  Matrix m;
  o->GetGlobalMatrix(m);
  std::vector<Vector> p;
  for (int32_t i = 0; i < o->GetPointCount(); ++i) {
    Vector v = o->GetPoints()[i];
    v.MulMatrix(m);
    p.push_back(v);
  }
  for (int32_t i = 0; i < o->GetTriangleCount(); ++i) {
    const Triangle& t = o->GetTriangles()[i];
    WriteFacet(out, p[t.a], p[t.b], p[t.c]);
  }
  for (int32_t i = 0; i < o->GetQuadrangleCount(); ++i) {
    const Quadrangle& q = o->GetQuadrangles()[i];
    WriteFacet(out, p[q.a], p[q.b], p[q.c]);
    // A quadrangle is cut along its a-c diagonal, and both halves keep its turn. One with c equal
    // to d is really a triangle; its second half would have no area and is left out.
    if (q.c != q.d) WriteFacet(out, p[q.a], p[q.c], p[q.d]);
  }
  for (SceneObject* child = o->GetDown(); child; child = child->GetNext()) WriteTree(out, child);
}

// The fields start at -1, a value the checks do not accept, so a run that printed no matching line
// fails instead of passing for a good body.
struct AdmeshReport {
  int32_t parts = -1;
  double volume = -1.0;
  int32_t disconnected = -1;  // facets with open edges, as read
  int32_t reversed = -1;      // facets admesh turned to agree with their neighbours
};

// Runs the tool through the shell and picks the figures out of its text by the words a line begins
// with. The error stream is merged in, and lines that match nothing are passed over.
AdmeshReport RunAdmesh(const std::string& path, const std::string& options = "") {
  AdmeshReport report;
  const std::string command = "admesh " + options + " '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return report;
  char line[512];
  while (std::fgets(line, sizeof(line), pipe)) {
    const std::string s(line);
    if (s.rfind("Number of parts", 0) == 0) {
      const size_t colon = s.find(':');
      report.parts = std::atoi(s.c_str() + colon + 1);
      const size_t vol = s.find("Volume");
      // The volume stands on the same line as the part count, so the search for its colon starts
      // at the word itself. The line's first colon belongs to the parts.
      if (vol != std::string::npos) report.volume = std::atof(s.c_str() + s.find(':', vol) + 1);
    } else if (s.rfind("Facets reversed", 0) == 0) {
      report.reversed = std::atoi(s.c_str() + s.find(':') + 1);
    } else if (s.rfind("Total disconnected facets", 0) == 0) {
      // Original and final counts: the last one read is the final.
      int32_t original = -1, final = -1;
      // With two numbers the second is taken; with a single one, sscanf answers 1 and the first is
      // used.
      const int32_t n = std::sscanf(s.c_str() + s.find(':') + 1, "%d %d", &original, &final);
      report.disconnected = n == 2 ? final : original;
    }
  }
  pclose(pipe);
  return report;
}

// The tree's faces in world space as one ASCII STL, read by admesh.
AdmeshReport AdmeshOfTree(SceneObject* tree, const std::string& options = "") {
  const test::TempFolder folder("admesh");
  const std::string path = folder.Path("tree.stl");
  {
    // The inner block closes the stream, and so flushes it, before admesh opens the file.
    std::ofstream out(path);
    out << "solid tree\n";
    WriteTree(out, tree);
    out << "endsolid tree\n";
  }
  return RunAdmesh(path, options);
}

// Joins points that agree only to rounding; the named checks then need the
// normals and parts asked for too. Without the other checks admesh keeps the
// facets' common turn as found (so the volume's sign is the body's), and the
// facets it reverses are those turned against their neighbours.
const char* const kJoinNearby = "--exact --nearby --tolerance=0.01 --normal-directions --normal-values";

// One part, no open edge, no facet turned against the rest (a cap facing
// against the body would be).
void ExpectOneClosedPartTurnedAlike(const AdmeshReport& r, const char* what) {
  EXPECT_EQ(r.parts, 1) << what;
  EXPECT_EQ(r.disconnected, 0) << what;
  EXPECT_EQ(r.reversed, 0) << what;
}

using ExtrudeAdmeshTest = testing::GeneratorCommandTest;

TEST_F(ExtrudeAdmeshTest, ClosedBodiesReadAsOnePart) {
  if (std::system("command -v admesh >/dev/null 2>&1") != 0) GTEST_SKIP() << "admesh is not installed";
  // The plain prism is 100 x 100 x 20 = 200000. With roundings of radius 2 the body grows to 104 x
  // 104 x 20 = 216320, and each rounding adds a layer 2 high whose section lies between 100 x 100
  // and 104 x 104. Two layers add 40000 to 43264, which gives the bounds 256320 and 259584.
  const struct {
    const char* what;
    int32_t round;
    double minVolume, maxVolume;
  } cases[] = {
      {"caps", 0, 200000.0 * 0.9999, 200000.0 * 1.0001},
      {"caps and roundings", 1, 256320.0, 259584.0},
  };
  for (const auto& c : cases) {
    FillGeneratorDefaults();
    // The reference stays good over the resets, because the global record is assigned in place.
    CapsSettings& caps = extrudeSettings.caps;
    caps.closeStart = caps.closeEnd = 1;
    caps.roundStart = caps.roundEnd = c.round;
    caps.stepsStart = caps.stepsEnd = 3;
    SplineObject* s = testing::MakeSpline({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, SPL_LINEAR, 1)
                          .release();
    SplineData data = s->data;
    // With INT_NONE the contour is just the four corners, as the worked volumes require.
    data.inter = INT_NONE;
    SetSplineData(s, data);
    document.InsertObject(s, nullptr, nullptr, 0);
    document.SetActiveObject(s);
    ASSERT_EQ(CmdExtrudeObject(&document, nullptr), 1) << c.what;
    const AdmeshReport r = AdmeshOfTree(document.GetActiveObject(), kJoinNearby);
    ExpectOneClosedPartTurnedAlike(r, c.what);
    // The square runs counter-clockwise and its body faces inwards, which makes the volume
    // negative, so only the size is compared.
    EXPECT_GE(std::fabs(r.volume), c.minVolume) << c.what;
    EXPECT_LE(std::fabs(r.volume), c.maxVolume) << c.what;
  }
}

TEST_F(ExtrudeAdmeshTest, LatheTurnsReadAsOneClosedPart) {
  if (std::system("command -v admesh >/dev/null 2>&1") != 0) GTEST_SKIP() << "admesh is not installed";
  // Each of the 24 wedges has the area 1/2 sin(angle) x (200^2 - 100^2) and the height 100. Wedges
  // of 15 degrees give 9317485.6 and wedges of 7.5 degrees 4698942.9. The full turn closes on
  // itself, while the half turn needs its two caps to be a closed part.
  const struct {
    const char* what;
    float rotation;
    int32_t caps;
    double volume;
  } cases[] = {
      {"full turn", 6.28318531f, 0, 9317485.6},
      {"half turn with caps", 3.14159265f, 1, 4698942.9},
  };
  for (const auto& c : cases) {
    FillGeneratorDefaults();
    latheSettings.rotation = c.rotation;
    latheSettings.caps.closeStart = latheSettings.caps.closeEnd = c.caps;
    SplineObject* s =
        testing::MakeSpline({{100, 0, 0}, {200, 0, 0}, {200, 100, 0}, {100, 100, 0}}, SPL_LINEAR, 1).release();
    SplineData data = s->data;
    data.inter = INT_NONE;
    SetSplineData(s, data);
    document.InsertObject(s, nullptr, nullptr, 0);
    document.SetActiveObject(s);
    ASSERT_EQ(CmdLatheObject(&document, nullptr), 1) << c.what;
    const AdmeshReport r = AdmeshOfTree(document.GetActiveObject(), kJoinNearby);
    ExpectOneClosedPartTurnedAlike(r, c.what);
    // The signed check is LatheTest's.
    EXPECT_NEAR(std::fabs(r.volume), c.volume, c.volume * 0.0001) << c.what;
  }
}

TEST_F(ExtrudeAdmeshTest, ClosedLoftOfThreeCirclesReadsAsOneClosedPart) {
  if (std::system("command -v admesh >/dev/null 2>&1") != 0) GTEST_SKIP() << "admesh is not installed";
  loftSettings.caps.closeStart = loftSettings.caps.closeEnd = 1;
  SceneObject* holder = CreatePolygonObject("Holder", 0, 0, 0, 0);
  document.InsertObject(holder, nullptr, nullptr, 0);
  SceneObject* previous = nullptr;
  // The layers have the radii 100, 120 and 140 and stand at z = 0, 100 and 200. Each is inserted
  // after the one before it, so their order under the holder is their order along z.
  for (int32_t i = 0; i < 3; ++i) {
    std::vector<Vector> circle;
    for (int32_t k = 0; k < 8; ++k) {
      const float a = 6.28318531f * float(k) / 8.0f;
      circle.push_back({(100.0f + 20.0f * float(i)) * std::cos(a), (100.0f + 20.0f * float(i)) * std::sin(a), 0});
    }
    SplineObject* s = testing::MakeSpline(circle, SPL_LINEAR, 1).release();
    SplineData data = s->data;
    data.inter = INT_NONE;
    SetSplineData(s, data);
    s->SetPosition(0, 0, 100.0f * float(i));
    if (previous) {
      s->InsertAfter(previous);
    } else {
      s->InsertUnder(holder);
    }
    previous = s;
  }
  document.SetActiveObject(holder);
  ASSERT_EQ(CmdLoftObject(&document, nullptr), 1);
  ExpectOneClosedPartTurnedAlike(AdmeshOfTree(document.GetActiveObject(), kJoinNearby), "loft");
}

}  // namespace generators_admesh_test
}  // namespace
}  // namespace vorlan
