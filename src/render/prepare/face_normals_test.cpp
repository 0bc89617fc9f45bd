/*
 * Checks face normals, plane records, packed normals and point normals against values worked out
 * by hand, then checks the one-pass plane records against the two-pass ones. The hand-made cases
 * use small axis-aligned faces so that each expected number can be traced. The last test builds
 * many awkward faces instead and compares raw bytes, so it pins agreement between the two routes
 * rather than particular values.
 */
#include "render/prepare/face_normals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/os/memory.h"
#include "render/prepare/prepare_blocks.h"
#include "render/prepare/prepare_test_support.h"

namespace vorlan {
namespace {
namespace face_normals_test {

// The tolerance is absolute and applies to each component separately, which suits the unit normals
// compared here.
void ExpectVector(const Vector& v, float x, float y, float z, float tolerance = 1e-6f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// Each dominant axis picks its own pair of coordinates and sign: the ray-face
// tests read exactly these values.
TEST(FacePlaneTest, TrianglePlaneRecordsPerDominantAxis) {
  // In the second case u = (2, 0, 0) and v = (0, 3, 0), so the area along z is 0 * 0 - 2 * 3 = -6
  // although the normal is +z, and d = 1 * 2 = 2. Along x and y the area has the sign of the
  // normal's component instead: the fourth case has normal -x and area 0 * 0 - 1 * 1 = -1.
  struct Case {
    Vector p0, p1, p2;
    Vector normal;
    float d, area;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.0f, -1.0f},
      {{0, 0, 2}, {2, 0, 2}, {0, 3, 2}, {0, 0, 1}, 2.0f, -6.0f},
      {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0.0f, 1.0f},
      {{5, 0, 0}, {5, 0, 1}, {5, 1, 0}, {-1, 0, 0}, -5.0f, -1.0f},
      {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 0.0f, 1.0f},
      {{0, -4, 0}, {1, -4, 0}, {0, -4, 2}, {0, -1, 0}, 4.0f, -2.0f},
  };
  for (const Case& c : cases) {
    testing::TestMesh m;
    m.points = {c.p0, c.p1, c.p2};
    m.triangles = {{0, 1, 2}};
    m.MakePlaneRecords();
    float* r = m.triangleRecords.data();
    CompleteTrianglePlane(c.p0, c.p1, c.p2, r);
    ExpectVector(RecordNormal(r), c.normal.x, c.normal.y, c.normal.z);
    EXPECT_FLOAT_EQ(r[3], c.d);
    EXPECT_FLOAT_EQ(r[4], c.area);
  }
}

TEST(FacePlaneTest, QuadrangleRecordsAndTheSmallFirstTriangleFallback) {
  testing::TestMesh m;
  // A unit square in z = 1, and one whose P0 = P1 takes its normal from (0, 2, 3).
  m.points = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Index 4 appears twice, so the second face's first edge is zero and its first triangle has no
  // area. The fallback crosses (0, 1, 0) with (0, 0, 1) and gets (1, 0, 0).
  m.quadrangles = {{0, 1, 2, 3}, {4, 4, 5, 6}};
  m.MakePlaneRecords();
  float* square = m.quadrangleRecords.data();
  CompleteQuadranglePlane(m.points[0], m.points[1], m.points[2], m.points[3], square);
  ExpectVector(RecordNormal(square), 0, 0, 1);
  EXPECT_FLOAT_EQ(square[3], 1.0f);
  EXPECT_FLOAT_EQ(square[4], -1.0f);  // f(P1 - P0, P2 - P0)
  EXPECT_FLOAT_EQ(square[5], 1.0f);   // f(P3 - P0, P2 - P0)
  ExpectVector(RecordNormal(square + kQuadranglePlaneReals), 1, 0, 0);

  // Compact records are bare normals; a zero-area face gets (0, 0, 0).
  m.points.push_back({2, 2, 2});
  // Naming point 7 three times makes every edge zero, the plainest degenerate triangle.
  m.triangles = {{0, 1, 2}, {7, 7, 7}};
  // Two faces of three reals each fill these arrays exactly; the final argument 1 below selects
  // that stride, and the longer plane strides would write past the end.
  float compactTriangles[6], compactQuadrangles[6];
  ComputeFaceNormals(m.points.data(), m.triangles.data(), 2, m.quadrangles.data(), 2, compactTriangles,
                     compactQuadrangles, 1);
  ExpectVector(RecordNormal(compactTriangles), 0, 0, 1);
  ExpectVector(RecordNormal(compactTriangles + 3), 0, 0, 0);
  ExpectVector(RecordNormal(compactQuadrangles + 3), 1, 0, 0);
}

TEST(FacePlaneTest, PackedNormalsTruncateTowardZeroAndMendNonFiniteOnes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float third = 1.0f / std::sqrt(3.0f);
  // 1 / sqrt(3) times 32000 is about 18475.2. Truncation gives 18475 and, for the negative
  // component, -18475, where rounding down would give -18476. One component that is NaN or
  // infinite clears all three, even beside a valid 1.
  struct Case {
    Vector n;
    int16_t x, y, z;
  } cases[] = {
      {{1, 0, 0}, 32000, 0, 0},
      {{third, -third, third}, 18475, -18475, 18475},
      {{0.6f, -0.8f, 0}, 19200, -25600, 0},
      {{nan, 0, 1}, 0, 0, 0},
      {{0, inf, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The non-zero start value shows that the zeros expected for the last two cases were really
    // written.
    int16_t packed[3] = {7, 7, 7};
    PackNormal(c.n, packed);
    EXPECT_EQ(packed[0], c.x);
    EXPECT_EQ(packed[1], c.y);
    EXPECT_EQ(packed[2], c.z);
  }
  Vector zero(0, 0, 0);
  NormalizeOrZero(&zero, 0.0f);
  ExpectVector(zero, 0, 0, 0);
}

// Unweighted: a tiny face counts as much as a large one; a point of only
// degenerate faces stays zero.
TEST(FacePlaneTest, AveragePointNormalsAreUnweightedUnitSums) {
  testing::TestMesh m;
  m.points = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 0.01f}, {5, 5, 5}, {6, 6, 6}, {7, 7, 7}};
  // The first triangle has a cross of length 10000 along z, the second one of length 1 along y.
  // Points 0 and 1 belong to both and still get equal parts of y and z, whereas area weighting
  // would leave them almost at z. Points 4, 5 and 6 lie on one line, so their only face adds
  // nothing.
  m.triangles = {{0, 1, 2}, {0, 3, 1}, {4, 5, 6}};
  // A quadrangle's normal is the sum of both triangles' crosses.
  m.points.push_back({0, 0, 10});
  m.points.push_back({0, 1, 10});
  m.points.push_back({1, 1, 10});
  m.points.push_back({1, 0, 10});
  // Both halves have the cross (0, 0, -1), so the sum (0, 0, -2) normalises to (0, 0, -1).
  m.quadrangles = {{7, 8, 9, 10}};
  // The block count under the tag is compared again after the free, so a block left behind by the
  // function would show.
  const MemUsage before = MemGetTagUsage(kPrepareBlockTag);
  Vector* n = AveragePointNormals(m.points.data(), int32_t(m.points.size()), m.triangles.data(), 3,
                                  m.quadrangles.data(), 1);
  ASSERT_NE(n, nullptr);
  const float h = std::sqrt(0.5f);
  ExpectVector(n[0], 0, h, h);
  ExpectVector(n[1], 0, h, h);
  ExpectVector(n[2], 0, 0, 1);
  ExpectVector(n[3], 0, 1, 0);
  ExpectVector(n[5], 0, 0, 0);
  ExpectVector(n[9], 0, 0, -1);
  MemFreeBlock(&n);
  EXPECT_EQ(MemGetTagUsage(kPrepareBlockTag).blocks, before.blocks);

  // Makes the next allocation fail to reach the null return. The countdown is set back to 0
  // afterwards so that later tests can allocate.
  SetAllocFailureCountdown(1);
  EXPECT_EQ(AveragePointNormals(m.points.data(), int32_t(m.points.size()), m.triangles.data(), 3, nullptr, 0),
            nullptr);
  SetAllocFailureCountdown(0);
}

// The one-pass records are the two-pass ones bit for bit: faces facing each
// axis both ways, far from the origin (rounded corners), a quadrangle whose
// first triangle is tiny (normal from the second), one wholly tiny, and
// degenerate faces with zero normals.
TEST(FacePlaneTest, OnePassPlaneRecordsAreTheTwoPassOnes) {
  std::vector<Vector> points;
  std::vector<Triangle> triangles;
  std::vector<Quadrangle> quadrangles;
  auto quadrangle = [&](const Vector& a, const Vector& b, const Vector& c, const Vector& d) {
    const int32_t n = int32_t(points.size());
    points.insert(points.end(), {a, b, c, d});
    quadrangles.push_back({n, n + 1, n + 2, n + 3});
    // The second triangle runs d, c, a, against the winding of the first, so a flat quadrangle
    // yields normals towards both sides.
    triangles.push_back({n, n + 1, n + 2});
    triangles.push_back({n + 3, n + 2, n});
  };
  // Larger offsets coarsen the coordinates: near -98765 neighbouring floats are about 0.008 apart,
  // so the 1e-4 edges below vanish there and those faces become degenerate.
  for (const float far : {0.0f, 1234.567f, -98765.4f}) {
    for (int32_t k = 0; k < 8; ++k) {
      const float s = 0.37f + float(k), o = far + 0.1f * float(k);
      quadrangle({o, o, o}, {o + s, o + 0.01f, o}, {o + s, o + s, o + 0.2f * s}, {o, o + s, o - 0.1f});
      quadrangle({o, o, o}, {o, o + s, o + 0.3f}, {o + 0.1f, o + s, o + s}, {o, o, o + s});
      // The first cross has a length of about 0.0001, below the 0.001 bound, while the second
      // triangle's is about 1. This is the third face of each group, hence index 2 in the last
      // check.
      quadrangle({o, o, o}, {o + 0.0001f, o, o}, {o + 1, o + 1, o}, {o, o + 1, o});
      quadrangle({o, o, o}, {o + 1e-4f, o, o}, {o, o + 1e-4f, o}, {o - 1e-4f, o, o + 1e-5f});
      quadrangle({o, o, o}, {o, o, o}, {o, o, o}, {o + 1, o, o});
    }
  }
  const int32_t tc = int32_t(triangles.size()), qc = int32_t(quadrangles.size());
  std::vector<float> twoPassT(size_t(tc) * kTrianglePlaneReals), twoPassQ(size_t(qc) * kQuadranglePlaneReals);
  ComputeFaceNormals(points.data(), triangles.data(), tc, quadrangles.data(), qc, twoPassT.data(), twoPassQ.data(),
                     0);
  for (int32_t i = 0; i < tc; ++i) {
    const Triangle& t = triangles[size_t(i)];
    CompleteTrianglePlane(points[t.a], points[t.b], points[t.c], twoPassT.data() + i * kTrianglePlaneReals);
  }
  for (int32_t i = 0; i < qc; ++i) {
    const Quadrangle& q = quadrangles[size_t(i)];
    CompleteQuadranglePlane(points[q.a], points[q.b], points[q.c], points[q.d],
                            twoPassQ.data() + i * kQuadranglePlaneReals);
  }
  // The filler -7 exposes any slot that the one-pass function leaves unwritten.
  std::vector<float> onePassT(twoPassT.size(), -7.0f), onePassQ(twoPassQ.size(), -7.0f);
  ComputePlaneRecords(points.data(), triangles.data(), tc, quadrangles.data(), qc, onePassT.data(),
                      onePassQ.data());
  // Comparing bytes is stricter than comparing floats: it tells -0 from 0, and it accepts a NaN
  // only with identical bits.
  ASSERT_EQ(std::memcmp(onePassT.data(), twoPassT.data(), twoPassT.size() * sizeof(float)), 0);
  ASSERT_EQ(std::memcmp(onePassQ.data(), twoPassQ.data(), twoPassQ.size() * sizeof(float)), 0);
  // The tiny first triangle's quadrangle took its normal from the second.
  EXPECT_NE(onePassQ[2 * kQuadranglePlaneReals + 2], 0.0f);
}

}  // namespace face_normals_test
}  // namespace
}  // namespace vorlan
