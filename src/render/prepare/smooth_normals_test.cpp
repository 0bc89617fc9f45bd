/*
 * Checks ComputeSmoothNormals and BuildCornerLists against hand-worked values, a scalar
 * recomputation and a NumPy script. The fixture tests pass a mesh through Smooth, which fills the
 * mesh's plane records first, so a test can read those records only afterwards. With an angle the
 * result holds one packed normal per corner, triangles before quadrangles; with angle zero it
 * holds one per point. A packed normal is three int16 values, a unit component being scaled to
 * 32000.
 */
#include "render/prepare/smooth_normals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "alloc_failure.h"
#include "platform/math/vector.h"
#include "platform/os/memory.h"
#include "render/prepare/face_normals.h"
#include "python_script.h"
#include "render/prepare/prepare_blocks.h"
#include "render/prepare/prepare_test_support.h"
#include "render/prepare/record_block.h"

namespace vorlan {
namespace {
namespace smooth_normals_test {

constexpr float kDegree = 3.14159265f / 180.0f;

class SmoothNormalsTest : public testing::PoolTest {
 protected:
  // Rebuilds the plane records on each call, because the computation reads the face normals from
  // them. Callers use the returned array after `records` has gone out of scope, so its storage has
  // to outlive that object.
  int16_t* Smooth(testing::TestMesh& m, float angle) {
    m.MakePlaneRecords();
    RecordBlock records(pool);
    return ComputeSmoothNormals(records, int32_t(m.points.size()), m.triangles.data(), int32_t(m.triangles.size()),
                                m.quadrangles.data(), int32_t(m.quadrangles.size()), m.triangleRecords.data(),
                                m.quadrangleRecords.data(), 0, angle);
  }

};

int16_t Sign(float v) { return v < 0.0f ? -1 : 1; }

TEST_F(SmoothNormalsTest, CubeCornersJoinAboveNinetyDegreesAndStayApartBelow) {
  testing::TestMesh cube = testing::Cube();
  const int16_t* wide = Smooth(cube, 100.0f * kDegree);
  ASSERT_NE(wide, nullptr);
  for (int32_t j = 0; j < 6; ++j) {
    for (int32_t k = 0; k < 4; ++k) {
      const Vector& p = cube.points[(&cube.quadrangles[j].a)[k]];
      const int16_t* n = wide + (4 * j + k) * 3;
      // At 100 degrees the three perpendicular faces of a corner join, and their sum has
      // components of 1 or -1. Normalised, each is 1 / 1.73205 in size, and 32000 / 1.73205 =
      // 18475.2 truncates to 18475.
      EXPECT_EQ(n[0], Sign(p.x) * 18475);
      EXPECT_EQ(n[1], Sign(p.y) * 18475);
      EXPECT_EQ(n[2], Sign(p.z) * 18475);
    }
  }
  const int16_t* narrow = Smooth(cube, 80.0f * kDegree);
  ASSERT_NE(narrow, nullptr);
  for (int32_t j = 0; j < 6; ++j) {
    const float* face = cube.quadrangleRecords.data() + j * kQuadranglePlaneReals;
    for (int32_t k = 0; k < 4; ++k) {
      const int16_t* n = narrow + (4 * j + k) * 3;
      // At 80 degrees no faces join, so a corner keeps its own face's normal, truncated towards
      // zero by the cast.
      EXPECT_EQ(n[0], int16_t(face[0] * 32000.0f));
      EXPECT_EQ(n[1], int16_t(face[1] * 32000.0f));
      EXPECT_EQ(n[2], int16_t(face[2] * 32000.0f));
    }
  }
}

// Two triangles folded 0.3 out of the plane along their shared edge (1, 2).
testing::TestMesh Fold(bool flipSecond) {
  testing::TestMesh m;
  m.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.3f}};
  // Order 1, 3, 2 gives the unnormalised normal (-0.3, -0.3, 1), about 23 degrees from triangle
  // 0's, so a limit of 30 joins them. Order 1, 2, 3 gives the opposite vector, about 157 degrees
  // away, which joins only when the winding is allowed for.
  m.triangles = {{0, 1, 2}, flipSecond ? Triangle{1, 2, 3} : Triangle{1, 3, 2}};
  return m;
}

TEST_F(SmoothNormalsTest, InconsistentWindingSmoothsWithTheFlippedCornersNegated) {
  testing::TestMesh consistent = Fold(false), flipped = Fold(true);
  const int16_t* good = Smooth(consistent, 30.0f * kDegree);
  const int16_t* bad = Smooth(flipped, 30.0f * kDegree);
  ASSERT_TRUE(good && bad);
  // Corners of the shared points: triangle 0's at 1 and 2 (corners 1, 2);
  // the second triangle's at 1 (corner 3) and 2 (corner 5 consistent, 4 flipped).
  for (int32_t c = 0; c < 3; ++c) {
    EXPECT_EQ(bad[1 * 3 + c], good[1 * 3 + c]);
    EXPECT_EQ(bad[2 * 3 + c], good[2 * 3 + c]);
    EXPECT_EQ(bad[3 * 3 + c], -good[3 * 3 + c]);
    EXPECT_EQ(bad[4 * 3 + c], -good[5 * 3 + c]);
    EXPECT_EQ(good[3 * 3 + c], good[1 * 3 + c]);
  }
  // Joined: the shared corners lean towards the fold, away from triangle 0's (0, 0, 1).
  EXPECT_LT(good[1 * 3 + 2], 32000);
  EXPECT_LT(good[1 * 3 + 0], 0);
  // The flipped face points to its own side.
  EXPECT_LT(bad[4 * 3 + 2], 0);
}

TEST_F(SmoothNormalsTest, AngleZeroGivesPointSumsAndZeroForDegeneratePoints) {
  testing::TestMesh m;
  m.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}};
  m.triangles = {{0, 1, 2}, {0, 3, 1}, {4, 5, 6}};
  const int16_t* n = Smooth(m, 0.0f);
  ASSERT_NE(n, nullptr);
  // Points 0 and 1 belong to both faces, with normals (0, 0, 1) and (0, 1, 0); the sum normalises
  // to 0.7071 twice, packed as 22627. Points 4 to 6 lie on one line, so their triangle adds
  // nothing.
  const int16_t h = int16_t(std::sqrt(0.5f) * 32000.0f);
  const int16_t expected[7][3] = {{0, h, h}, {0, h, h}, {0, 0, 32000}, {0, 32000, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (int32_t i = 0; i < 7; ++i) {
    for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(n[i * 3 + c], expected[i][c]) << "point " << i;
  }
}

TEST_F(SmoothNormalsTest, NanPointsPackAsZeroWithoutCrashing) {
  testing::TestMesh m;
  const float nan = std::nanf("");
  m.points = {{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, nan}};
  m.triangles = {{0, 1, 2}};
  m.quadrangles = {{0, 1, 3, 2}};
  for (float angle : {0.0f, 45.0f * kDegree}) {
    const int16_t* n = Smooth(m, angle);
    ASSERT_NE(n, nullptr);
    // Four points without an angle, else 3 triangle corners plus 4 quadrangle corners.
    const int32_t values = angle == 0.0f ? 4 * 3 : 7 * 3;
    for (int32_t i = 0; i < values; ++i) EXPECT_EQ(n[i], 0) << i;
  }
}

// The per-point normals are, bit for bit, the face normals added one by one
// in the corners' order into a Vector, normalised and packed: on a wobbled
// sphere with tiny faces, a lone degenerate face and an infinite point.
TEST_F(SmoothNormalsTest, AngleZeroNormalsAreTheScalarSumsPacked) {
  std::mt19937 random(145);
  std::uniform_real_distribution<double> wobble(0.999, 1.001);
  testing::TestMesh m = testing::LatitudeSphere(40, 61, [&](int32_t) { return 1e-3 * wobble(random); });
  const int32_t n = int32_t(m.points.size());
  m.points.insert(m.points.end(), {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {std::numeric_limits<float>::infinity(), 0, 0}});
  // `n` was taken before the insert, so it is the first added point. Points n to n + 2 lie on one
  // line; n + 3 is the infinite one, and its triangle brings that face's normal into the sums of
  // sphere points 0 and 1 as well.
  m.triangles.push_back({n, n + 1, n + 2});
  m.triangles.push_back({n + 3, 0, 1});
  const int16_t* packed = Smooth(m, 0.0f);
  ASSERT_NE(packed, nullptr);
  std::vector<Vector> sums(m.points.size());
  // Triangles have to come before quadrangles here: float addition is not associative, so another
  // order could change the last bits, and the comparison below allows no difference.
  for (size_t f = 0; f < m.triangles.size(); ++f) {
    const Triangle& t = m.triangles[f];
    for (const int32_t p : {t.a, t.b, t.c}) {
      sums[size_t(p)].Add(RecordNormal(&m.triangleRecords[f * kTrianglePlaneReals]));
    }
  }
  for (size_t f = 0; f < m.quadrangles.size(); ++f) {
    const Quadrangle& q = m.quadrangles[f];
    for (const int32_t p : {q.a, q.b, q.c, q.d}) {
      sums[size_t(p)].Add(RecordNormal(&m.quadrangleRecords[f * kQuadranglePlaneReals]));
    }
  }
  for (size_t i = 0; i < sums.size(); ++i) {
    NormalizeOrZero(&sums[i], Vector::Length(sums[i]));
    int16_t expected[3];
    PackNormal(sums[i], expected);
    for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(packed[i * 3 + c], expected[c]) << "point " << i << " component " << c;
  }
}

TEST(CornerListTest, EachPointHoldsItsCornersInFallingOrder) {
  // Point 3 has no corner; point 0 has corners in both kinds of face.
  const Triangle triangles[] = {{0, 1, 2}, {2, 1, 4}};
  const Quadrangle quadrangles[] = {{0, 4, 5, 1}};
  int32_t index[6], list[10];
  BuildCornerLists(index, list, 6, triangles, 2, quadrangles, 1);
  // Corners are numbered through the triangles, 0 to 5, then the quadrangle, 6 to 9. Point 1 is
  // thus corner 1, 4 and 9.
  const std::vector<std::vector<int32_t>> expected = {{6, 0}, {9, 4, 1}, {3, 2}, {}, {7, 5}, {8}};
  for (int32_t k = 0; k < 6; ++k) {
    // index[k] is the slot before the point's first entry, so index[k + 1] is its last one. Point
    // 1 has slots 2 to 4; point 3 has index[3] = index[4] = 6 and is empty. The last point has no
    // successor and ends at the list's size, 2 * 3 + 4 = 10.
    const int32_t end = k + 1 < 6 ? index[k + 1] + 1 : 10;
    std::vector<int32_t> got(list + index[k] + 1, list + end);
    EXPECT_EQ(got, expected[k]) << "point " << k;
  }
}

// Every temporary block goes back whichever allocation fails.
TEST_F(SmoothNormalsTest, AllocationFailuresAnswerNullAndFreeTheBlocks) {
  testing::TestMesh cube = testing::Cube();
  // Without an angle the per-point sums and the result are made; with one the
  // point index, the corner list and the flips in one block, and the result.
  const struct {
    float angle;
    int32_t blocks;
  } cases[] = {{0.0f, 2}, {60.0f * kDegree, 2}};
  for (const auto& c : cases) {
    const test::FailureRuns runs = test::FailEachAllocation(
        [&] { return Smooth(cube, c.angle); },
        [](int32_t, const int16_t* result) {
          // Checked after failed and successful runs alike; a successful result is still held
          // here, so it must not count under this tag.
          EXPECT_EQ(MemGetTagUsage(kPrepareBlockTag).blocks, 0);
          return result != nullptr;
        });
    EXPECT_TRUE(runs.succeeded) << c.angle;
    EXPECT_EQ(runs.failed, c.blocks) << c.angle;
  }
}

// Reads the three counts, then the points, triangles and quadrangles, one per line, and prints
// three integers per point. Unit face normals are summed without weighting by area, a quadrangle's
// taken from its first three corners, and np.trunc matches the cast to int16. Exit code 3 means
// NumPy is not installed.
constexpr const char* kNumpyScript = R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)

lines = sys.stdin.read().split("\n")
n, t, q = map(int, lines[0].split())
pts = np.array([list(map(float, l.split())) for l in lines[1:1 + n]], dtype=np.float64)
tris = [list(map(int, l.split())) for l in lines[1 + n:1 + n + t]]
quads = [list(map(int, l.split())) for l in lines[1 + n + t:1 + n + t + q]]
sums = np.zeros((n, 3))
def unit(v):
    l = np.linalg.norm(v)
    return v / l if l > 0 else v
for f in tris + quads:
    nrm = unit(np.cross(pts[f[1]] - pts[f[0]], pts[f[2]] - pts[f[0]]))
    for i in f:
        sums[i] += nrm
for s in sums:
    u = unit(s)
    print(" ".join(str(int(np.trunc(c * 32000.0))) for c in u))
)";

TEST_F(SmoothNormalsTest, AngleZeroNormalsMatchNumpyOnARandomClosedMesh) {
  std::mt19937 random(64);
  std::uniform_real_distribution<double> wobble(0.7, 1.3);
  testing::TestMesh m = testing::LatitudeSphere(9, 13, [&](int32_t) { return 10.0 * wobble(random); });
  const int16_t* n = Smooth(m, 0.0f);
  ASSERT_NE(n, nullptr);
  std::ostringstream input;
  // Nine significant digits carry a float through text unchanged, so the script works on the same
  // points.
  input.precision(9);
  input << m.points.size() << " " << m.triangles.size() << " " << m.quadrangles.size() << "\n";
  for (const Vector& p : m.points) input << p.x << " " << p.y << " " << p.z << "\n";
  for (const Triangle& t : m.triangles) input << t.a << " " << t.b << " " << t.c << "\n";
  for (const Quadrangle& q : m.quadrangles) input << q.a << " " << q.b << " " << q.c << " " << q.d << "\n";
  const test::PythonResult result = test::RunPythonScript(kNumpyScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream lines(result.output);
  for (size_t i = 0; i < m.points.size(); ++i) {
    for (int32_t c = 0; c < 3; ++c) {
      int32_t expected = 0;
      ASSERT_TRUE(lines >> expected) << "point " << i;
      // The script sums in double precision, so a component close to a whole number can truncate
      // to its neighbour; a difference of one is accepted.
      EXPECT_LE(std::abs(n[i * 3 + c] - expected), 1) << "point " << i << " component " << c;
    }
  }
}

}  // namespace smooth_normals_test
}  // namespace
}  // namespace vorlan
