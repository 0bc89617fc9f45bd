// Checks against what we did not write: admesh reads a subdivided cube, and
// numpy computes Deform and Wrap from their formulas in double precision.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "geometry/functions/functions_test_support.h"
#include "geometry/functions/modelling_commands.h"
#include "geometry/functions/subdivide.h"
#include "geometry/mesh/stl_test_support.h"
#include "geometry/primitives/solid_commands.h"
#include "platform/pictures/outside_tool_support.h"
#include "python_script.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace modelling_outside_test {

// Three subdivisions of a cube must still give a closed surface, judged once by counting its
// elements and once by admesh from an STL file.
TEST(ModellingOutsideTest, AdmeshReadsACubeSubdividedThreeTimesAsOneClosedPart) {
  // A machine without the tool skips the test instead of failing it.
  if (!HaveTool("admesh")) GTEST_SKIP() << "admesh missing";
  testing::RegisterPolygonTestTypes();
  testing::ObjectPtr cube(BuildSolid(SOLID_HEXAHEDRON, "Cube", 200.0f));
  for (int32_t step = 0; step < 3; ++step) ASSERT_EQ(SubdivideOnce(cube.get()), 1);
  // Euler's formula for a closed surface without holes. The plain cube gives 8 - 12 + 6 = 2; after
  // three steps it is 386 - 768 + 384 = 2. A point doubled along a shared edge would break the
  // sum.
  EXPECT_EQ(cube->GetPointCount() - cube->GetEdgeCount() + cube->GetQuadrangleCount(), 2) << "V - E + F";
  const test::TempFolder folder("subdivide");
  testing::WriteStl(cube.get(), folder.Path("cube.stl"));
  // The quotes keep a folder name with spaces in one piece, and 2>&1 puts error output into the
  // report, which the checks below print when they fail.
  ASSERT_EQ(RunTool("admesh '" + folder.Path("cube.stl") + "' > '" + folder.Path("report.txt") + "' 2>&1"), 0);
  const std::string text = ReadFileText(folder.Path("report.txt"));
  EXPECT_EQ(testing::StatFrom(text, "Number of parts"), 1.0) << text;
  // These are the counts of what admesh had to repair. One above 0 means that the file had a gap,
  // a degenerate facet or a facet turned the wrong way.
  for (const char* fix : {"Degenerate facets", "Edges fixed", "Facets removed", "Facets added", "Facets reversed",
                          "Backwards edges", "Normals fixed"}) {
    EXPECT_EQ(testing::StatFrom(text, fix), 0.0) << fix << "\n" << text;
  }
  // The 6 sides become 6 * 4 * 4 * 4 = 384 quadrangles, and each is written as two triangles: 768
  // facets.
  EXPECT_EQ(testing::StatFrom(text, "Number of facets"), 2.0 * 6 * 64) << text;
  // An edge of 200 gives 200 * 200 * 200 = 8e6, and subdividing flat sides must not change it. The
  // tolerance of 800 leaves room for float rounding.
  EXPECT_NEAR(testing::StatFrom(text, "Volume"), 8e6, 8e6 * 1e-4) << text;
}

// The formulas of Deform and Wrap as numpy evaluates them in double precision.
const char* kModelScript = R"(import sys, math
try:
    import numpy as np
except ImportError as e:
    print(e, file=sys.stderr); sys.exit(3)
lines = sys.stdin.read().strip().split('\n')
n = int(lines[0])
P = np.array([[float(t) for t in lines[1 + i].split()] for i in range(n)])
g = [float(t) for t in lines[1 + n].split()]
G = np.identity(4)
G[:3, 3] = g[0:3]; G[:3, 0] = g[3:6]; G[:3, 1] = g[6:9]; G[:3, 2] = g[9:12]
Gi = np.linalg.inv(G)
lo, hi = P.min(axis=0), P.max(axis=0)
centre, half = (lo + hi) / 2, (hi - lo) / 2
half[half < 0.001] = 1.0
B = G.copy()
B[:3, :3] = G[:3, :3] * half
B[:3, 3] = (G @ np.append(centre, 1))[:3]
Bi = np.linalg.inv(B)
U = B.copy()
U[:3, :3] = B[:3, :3] / np.linalg.norm(B[:3, :3], axis=0)
Ui = np.linalg.inv(U)
c = U[:3, 3]

def F(kind, f, ph, t):
    d = t - ph; x = d * f
    return [lambda: 1.0, lambda: x, lambda: abs(x), lambda: x * x, lambda: x ** 3,
            lambda: 1.0 if x == 0 else max(-1.0, min(1.0, 1 / x)),
            lambda: 1.0 if x == 0 else min(1.0, 1 / (x * x)),
            lambda: math.cos(2 * math.pi * x),
            lambda: math.cos(20 * math.pi * d) * math.sin(2 * math.pi * x),
            lambda: math.cos(20 * math.pi * d) * math.exp(-x),
            lambda: math.sqrt(abs(x)), lambda: math.exp(x), lambda: math.exp(-x),
            lambda: math.exp(abs(x)), lambda: x - math.floor(x)][kind]()

def deform(s, p):
    mode, k1, k2, amp, f1, f2, p1, p2 = int(s[0]), int(s[1]), int(s[2]), *s[3:8]
    F1 = lambda t: F(k1, f1, p1, t)
    F2 = lambda t: F(k2, f2, p2, t)
    gp = (G @ np.append(p, 1))[:3]
    nx, ny, nz = (Bi @ np.append(gp, 1))[:3]
    axes = U[:3, :3]
    if mode <= 2:
        a, b, axis = [(nx, ny, 2), (nz, ny, 0), (nx, nz, 1)][mode]
        D = F1((a + 1) / 2) * F2((b + 1) / 2) * axes[:, axis]
    elif mode <= 5:
        a, b, axis = [(nx, ny, 2), (nz, ny, 0), (nx, nz, 1)][mode - 3]
        rho = math.hypot(a, b)
        if rho == 0:
            D = np.zeros(3)
        else:
            frac = math.acos(max(-1.0, min(1.0, a / rho))) / (2 * math.pi)
            if b < 0: frac = 1 - frac
            D = F1(frac) * F2(rho) * axes[:, axis]
    else:
        lon = (math.atan2(nz, nx) / (2 * math.pi)) % 1.0
        r = gp - c
        if mode == 6:
            s2 = nx * nx + nz * nz
            second = (1.0 if ny > 0 else 0.0) if s2 == 0 else 0.5 + math.atan(ny / s2) / math.pi
        else:
            local = Ui[:3, :3] @ r
            local[1] = 0
            r = U[:3, :3] @ local
            second = (ny + 1) / 2
        length = np.linalg.norm(r)
        D = np.zeros(3) if length == 0 else r / length * F1(lon) * F2(second)
    return p + amp * (Gi[:3, :3] @ D)

def wrap(s, p):
    lat0, lat1, lon0, lon1, radius, mx, my, mz, mode = s
    gp = np.append((G @ np.append(p, 1))[:3], 1)
    nx, ny, nz = (Bi @ gp)[:3]
    l = (Ui @ gp)[:3]
    f = (nx + 1) / 2
    r = radius - l[2]
    lam = lon0 + (lon1 - lon0) * f + math.pi
    if int(mode) == 1:
        q = [r * math.cos(lam), l[1], r * math.sin(lam)]
    else:
        th = lat0 + (ny + 1) / 2 * (lat1 - lat0)
        q = [r * math.cos(lam) * math.cos(th), r * math.sin(th), r * math.sin(lam) * math.cos(th)]
    q = np.array(q) + f * np.array([mx, my, mz])
    return (Gi @ U @ np.append(q, 1))[:3]

for job in lines[2 + n:]:
    words = job.split()
    s = [float(t) for t in words[1:]]
    for p in P:
        print(*((deform if words[0] == 'deform' else wrap)(s, p)))
)";

class ModellingModelTest : public testing::ModellingCommandTest {
 protected:
  void SetUp() override {
    ModellingCommandTest::SetUp();
    // With option dialogs off, the commands run the record as the test stored it and need no
    // window, so nullptr will do as parent.
    GetApplication()->optionDialogs = 0;
  }
};

// The script prints one line per point and job, in the order of the jobs: 10 jobs with 1000 points
// each. The commands below must therefore run in the order in which their jobs are written, first
// all deforms, then all wraps.
TEST_F(ModellingModelTest, NumpyMovesAThousandPointsOfABoxAsDeformAndWrapDo) {
  // The fixed seed gives the same points on each run, so a failure can be repeated.
  std::mt19937 random(80);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::vector<Vector> points;
  // The half sizes 100, 50 and 200 differ, so a mix-up of two axes shows in the result.
  for (int32_t i = 0; i < 1000; ++i) points.emplace_back(100 * unit(random), 50 * unit(random), 200 * unit(random));
  // The commands move the points in place, so each job needs a fresh object. All get the same
  // placement, which lets one global matrix serve the whole script. The commands work on the
  // active object, so this relies on Insert making the new one active.
  auto placed = [&] {
    SceneObject* object = Insert(testing::MakeMesh(points, {}));
    object->SetPosition(30, -40, 50);
    object->SetRotation(0.7f, -0.4f, 0.25f);
    object->SetScale(1.5f, 0.8f, 1.2f);
    return object;
  };
  // Each of the eight modes occurs once, and the sixteen function slots cover all fifteen
  // functions, T twice. The values are positional: mode, two functions, amplitude, two
  // frequencies, two phases.
  const DeformSettings deforms[] = {
      {DEFORM_XY_PLANE, DEFORM_COS, DEFORM_SAWTOOTH, 50, 1, 2, 0, 0.1f},
      {DEFORM_ZY_PLANE, DEFORM_T, DEFORM_SQUARE, 30, 1.5f, 1, 0.2f, 0},
      {DEFORM_XZ_PLANE, DEFORM_WOBBLE, DEFORM_DECREASING, 20, 2, 1, 0, 0.3f},
      {DEFORM_XY_RADIAL, DEFORM_INVERSE, DEFORM_SQRT, 40, 3, 1, 0.5f, 0},
      {DEFORM_ZY_RADIAL, DEFORM_ABS, DEFORM_CUBE, 25, 1, 2, 0.1f, 0.5f},
      {DEFORM_XZ_RADIAL, DEFORM_EXP, DEFORM_EXP_NEGATIVE, 10, 1, 1, 0, 0},
      {DEFORM_SPHERICAL, DEFORM_INVERSE_SQUARE, DEFORM_T, 35, 2, 1, 0.3f, 0},
      {DEFORM_CYLINDRICAL, DEFORM_EXP_ABS, DEFORM_ONE, 15, 1, 1, 0.5f, 0},
  };
  // Latitudes come before longitudes, all in radians. The cylinder's equal latitudes would be
  // refused by the dialog, but the stored record runs unchecked, and the cylinder formula does not
  // use them.
  const WrapSettings wraps[] = {
      {-0.5f, 1.0f, 0.2f, 4.4f, 300, Vector(10, 20, -30), WRAP_SPHERICAL},
      {0, 0, -1.5f, 1.5f, 150, Vector(0, 50, 0), WRAP_CYLINDRICAL},
  };
  std::ostringstream input;
  // Nine significant digits are enough to bring any float back exactly, so both sides start from
  // the same numbers.
  input.precision(9);
  input << points.size() << "\n";
  for (const Vector& p : points) input << p.x << " " << p.y << " " << p.z << "\n";
  Matrix g;
  // This object is placed only to read its matrix; no command runs on it.
  placed()->GetGlobalMatrix(g);
  // The script takes these twelve numbers by position: the offset first, then the three axes as
  // the columns of its matrix.
  for (const Vector& v : {g.offset, g.v1, g.v2, g.v3}) input << v.x << " " << v.y << " " << v.z << " ";
  input << "\n";
  for (const DeformSettings& s : deforms) {
    // The order must match the unpacking in the script's deform, which has the mode first; wrap
    // expects it last.
    input << "deform " << s.mode << " " << s.firstFunction << " " << s.secondFunction << " " << s.amplitude << " "
          << s.firstFrequency << " " << s.secondFrequency << " " << s.firstPhase << " " << s.secondPhase << "\n";
  }
  for (const WrapSettings& s : wraps) {
    input << "wrap " << s.latitudeStart << " " << s.latitudeEnd << " " << s.longitudeStart << " " << s.longitudeEnd
          << " " << s.radius << " " << s.movement.x << " " << s.movement.y << " " << s.movement.z << " " << s.mode
          << "\n";
  }
  test::PythonResult py = test::RunPythonScript(kModelScript, input.str());
  ASSERT_TRUE(py.ran) << py.problem;
  std::istringstream lines(py.output);
  auto compare = [&](SceneObject* object, const std::string& what) {
    int32_t far = 0;
    for (int32_t i = 0; i < object->GetPointCount(); ++i) {
      double x, y, z;
      // A fatal assertion inside a lambda leaves only the lambda, so the loops below would go on
      // to the next job after missing output.
      ASSERT_TRUE(lines >> x >> y >> z) << what;
      const Vector& p = object->GetPoints()[i];
      far += std::abs(p.x - x) > 1e-3 || std::abs(p.y - y) > 1e-3 || std::abs(p.z - z) > 1e-3;
      // Only the first point that is off is shown with its values; further ones are just counted,
      // so a wrong formula does not print a thousand failures.
      if (far == 1) testing::ExpectVectorNear(p, Vector(float(x), float(y), float(z)), 1e-3, what + " " + std::to_string(i));
    }
    EXPECT_EQ(far, 0) << what;
  };
  for (const DeformSettings& s : deforms) {
    deformSettings = s;
    SceneObject* object = placed();
    ASSERT_EQ(CmdDeform(&document, nullptr), 1);
    compare(object, "deform mode " + std::to_string(s.mode));
  }
  for (const WrapSettings& s : wraps) {
    wrapSettings = s;
    SceneObject* object = placed();
    ASSERT_EQ(CmdWrap(&document, nullptr), 1);
    compare(object, "wrap mode " + std::to_string(s.mode));
  }
}

}  // namespace modelling_outside_test
}  // namespace
}  // namespace vorlan
