// The NURBS generators' grid: its topology, its UV tag and what the finished
// polygon form carries over from the generator.
#include "objects/nurbs/nurbs_mesh.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "geometry/polygon/polygon_object.h"
#include "objects/nurbs/nurbs_test_support.h"
#include "scene/deformer_list.h"
#include "scene/tags/tag.h"

namespace vorlan {
namespace {
namespace nurbs_mesh_test {

using testing::ObjectPtr;

class NurbsMeshTest : public testing::NurbsTest {};

// Each point holds its column in x and its row in y, so a test can tell from a coordinate which
// grid place a point came from.
std::vector<Vector> GridPoints(int32_t perRow, int32_t rows) {
  std::vector<Vector> points;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t j = 0; j < perRow; ++j) points.emplace_back(float(j), float(r), 0.0f);
  }
  return points;
}

TEST_F(NurbsMeshTest, GridCountsEdgesAndQuadranglesFollowTheClosedFlags) {
  // The expected counts follow from the flags. For 3 by 4 closed along, 2 segments in each of 4
  // rows and 4 steps in each of 3 columns make 8 + 12 = 20 edges, and 2 * 4 = 8 quadrangles. The
  // last quadrangle spans rows 3 and 0, hence 11, 2, 1, 10.
  const struct {
    int32_t perRow, rows, across, along;
    int32_t edges, quadrangles;
    Quadrangle last;  // the last quadrangle, where the closing shows
  } kGrids[] = {
      {3, 2, 0, 0, 7, 2, {2, 5, 4, 1}},    // a ribbon: one row of quadrangles
      {3, 2, 1, 0, 9, 3, {0, 3, 5, 2}},    // the last column joins column 0
      {3, 4, 0, 1, 20, 8, {11, 2, 1, 10}},  // the last row joins row 0
      {4, 3, 1, 1, 24, 12, {8, 0, 3, 11}},
      {2, 2, 0, 0, 4, 1, {1, 3, 2, 0}},
  };
  for (const auto& g : kGrids) {
    SCOPED_TRACE(::testing::Message() << g.perRow << " x " << g.rows << " closed " << g.across << g.along);
    const std::vector<Vector> points = GridPoints(g.perRow, g.rows);
    ObjectPtr mesh(MakeGridMesh(g.perRow, g.rows, points.data(), g.across, g.along));
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), "-");
    ASSERT_EQ(mesh->GetPointCount(), g.perRow * g.rows);
    ASSERT_EQ(mesh->GetEdgeCount(), g.edges);
    ASSERT_EQ(mesh->GetQuadrangleCount(), g.quadrangles);
    EXPECT_EQ(mesh->GetTriangleCount(), 0);
    // Index perRow + 1 is row 1, column 1, so a y of 1 shows that the points were copied row after
    // row.
    EXPECT_EQ(mesh->GetPoints()[g.perRow + 1].y, 1.0f);
    // The first quadrangle is (P[0][1], P[1][1], P[1][0], P[0][0]).
    const Quadrangle& first = mesh->GetQuadrangles()[0];
    EXPECT_EQ(std::vector<int32_t>({first.a, first.b, first.c, first.d}),
              std::vector<int32_t>({1, g.perRow + 1, g.perRow, 0}));
    const Quadrangle& last = mesh->GetQuadrangles()[g.quadrangles - 1];
    EXPECT_EQ(std::vector<int32_t>({last.a, last.b, last.c, last.d}),
              std::vector<int32_t>({g.last.a, g.last.b, g.last.c, g.last.d}));
    // Every edge is unique, smaller index first, and every quadrangle side is one.
    std::set<std::pair<int32_t, int32_t>> edges;
    for (int32_t i = 0; i < g.edges; ++i) {
      const Edge& e = mesh->GetEdges()[i];
      // Closing edges are handed over with the larger index first, such as 2 and 0 in a closed row
      // of three, so this covers the swap as well.
      EXPECT_LT(e.a, e.b);
      // The insertion reports false for a pair already in the set, which is how a repeated edge is
      // caught.
      EXPECT_TRUE(edges.emplace(e.a, e.b).second) << e.a << "-" << e.b;
    }
    for (int32_t i = 0; i < g.quadrangles; ++i) {
      const Quadrangle& q = mesh->GetQuadrangles()[i];
      const int32_t v[4] = {q.a, q.b, q.c, q.d};
      // The fourth side runs from d back to a. Corners in a crossed order would make a diagonal
      // into a side, and no diagonal is in the edge set.
      for (int32_t k = 0; k < 4; ++k) {
        const int32_t a = v[k], b = v[(k + 1) % 4];
        EXPECT_TRUE(edges.count({std::min(a, b), std::max(a, b)})) << a << "-" << b;
      }
    }
  }
}

TEST_F(NurbsMeshTest, UVRunsByArcLengthAlongRowsAndFromOneDownAcrossThem) {
  // Row 0 has segments 1 and 2; row 1 coincides in one point.
  std::vector<Vector> points = {Vector(0, 0, 0), Vector(1, 0, 0), Vector(3, 0, 0),
                                Vector(5, 5, 5), Vector(5, 5, 5), Vector(5, 5, 5)};
  ObjectPtr open(MakeGridMesh(3, 2, points.data(), 0, 0));
  ASSERT_NE(open, nullptr);
  MakeGridUVTag(open.get(), 3, 2, 0, 0, NURBS_UV_ARC, nullptr);
  const UVCoord* uv = UVs(open.get());
  ASSERT_NE(uv, nullptr);
  // Row 0 is 3 long, so its u values are 0, 1/3 and 3/3. Row 1 has length 0, which counts as 1,
  // and its u stays 0 with no division by zero. One span between two rows gives v 1 and 0.
  const float want[6][2] = {{0, 1}, {1.0f / 3, 1}, {1, 1}, {0, 0}, {0, 0}, {0, 0}};
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(uv[i].u, want[i][0]) << i;
    EXPECT_FLOAT_EQ(uv[i].v, want[i][1]) << i;
  }
  auto* tag = static_cast<UVTag*>(open->GetTag(TAG_UV));
  EXPECT_EQ(tag->xCyclic, 0);
  EXPECT_EQ(tag->yCyclic, 0);

  // Closed both ways: a unit square row ends short of 1, v steps by 1 / rows,
  // and mode 3 hands row 0's u to the bigger rows.
  points.clear();
  for (int32_t r = 0; r < 4; ++r) {
    const float s = float(r + 1);
    for (const Vector& p : {Vector(0, 0, 0), Vector(s, 0, 0), Vector(s, 3 * s, 0), Vector(0, 3 * s, 0)}) {
      points.push_back(p);
    }
  }
  ObjectPtr closed(MakeGridMesh(4, 4, points.data(), 1, 1));
  ASSERT_NE(closed, nullptr);
  MakeGridUVTag(closed.get(), 4, 4, 1, 1, NURBS_UV_ARC | NURBS_UV_FIRST_ROW, nullptr);
  uv = UVs(closed.get());
  ASSERT_NE(uv, nullptr);
  // Row 0 is a rectangle with sides 1, 3, 1 and 3, 8 in all, so u is 0, 1/8, 4/8 and 5/8. The
  // closing side of 3 covers the rest up to 1.
  const float u[4] = {0.0f, 0.125f, 0.5f, 0.625f};
  for (int32_t r = 0; r < 4; ++r) {
    for (int32_t j = 0; j < 4; ++j) {
      EXPECT_FLOAT_EQ(uv[4 * r + j].u, u[j]) << r << " " << j;
      EXPECT_FLOAT_EQ(uv[4 * r + j].v, 1.0f - 0.25f * float(r)) << r << " " << j;
    }
  }
  tag = static_cast<UVTag*>(closed->GetTag(TAG_UV));
  EXPECT_EQ(tag->xCyclic, 1);
  EXPECT_EQ(tag->yCyclic, 1);

  // Along a path v grows from 0 by chord length.
  const testing::SplinePtr path = testing::MakeSpline({Vector(0, 0, 0), Vector(0, 0, 10)}, SPL_LINEAR);
  // Three open rows sample the path of length 10 at 0, 5 and 10. The chords are 5 and 5, so v is
  // 0, 0.5 and 1.
  const std::vector<Vector> three = GridPoints(2, 3);
  ObjectPtr swept(MakeGridMesh(2, 3, three.data(), 0, 0));
  ASSERT_NE(swept, nullptr);
  MakeGridUVTag(swept.get(), 2, 3, 0, 0, NURBS_UV_ARC | NURBS_UV_FIRST_ROW, path.get());
  uv = UVs(swept.get());
  ASSERT_NE(uv, nullptr);
  // Reading column 1 shows that v is written across the row and not just at its first point.
  for (int32_t r = 0; r < 3; ++r) EXPECT_FLOAT_EQ(uv[2 * r + 1].v, 0.5f * float(r)) << r;
}

TEST_F(NurbsMeshTest, TheFormCarriesTheGeneratorsPlaceButItsOwnUVAndSmoothing) {
  ExtrudeObject* generator = AddExtrude();
  generator->SetName("Ribbon");
  generator->SetPosition(10.0f, 20.0f, 30.0f);
  generator->SetRotation(0.5f, 0.25f, 0.125f);
  generator->SetScale(2.0f, 1.0f, 1.0f);
  // The generator gets a smoothing limit of 0.5, so the 0 expected on the form further down cannot
  // be the copied value.
  ASSERT_EQ(generator->SetSmoothing(1, 0.5f), 1);
  // Five entries and a set cyclic flag differ from what the 3 by 2 open grid needs, so a copied
  // tag left on the form would show in either check.
  auto* ownUV = static_cast<UVTag*>(generator->MakeTag(TAG_UV, 5, nullptr));
  ASSERT_NE(ownUV, nullptr);
  ownUV->xCyclic = 1;

  std::vector<Vector> points = GridPoints(3, 2);
  ObjectPtr mesh(BuildNurbsMesh(points.data(), 3, 2, 0, 0, NURBS_UV_ARC | NURBS_UV_FIRST_ROW, nullptr, generator,
                                nullptr));
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetType(), OBJECT_POLYGON);
  EXPECT_STREQ(mesh->GetName(), "Ribbon");
  Matrix want, got;
  generator->GetLocalMatrix(want);
  mesh->GetLocalMatrix(got);
  // The placement is compared bit for bit: it is expected to be carried over, not worked out again
  // with rounding.
  EXPECT_TRUE(MatrixSameBits(want, got));
  // Index 1 asks for a second tag of the type; finding none means the copied one was removed
  // before the new one was made.
  ASSERT_EQ(mesh->GetTag(TAG_UV, 1), nullptr) << "one UV tag";
  auto* uv = static_cast<UVTag*>(mesh->GetTag(TAG_UV));
  ASSERT_NE(uv, nullptr);
  EXPECT_EQ(uv->GetCount(), 6);
  EXPECT_EQ(uv->xCyclic, 0);
  // Entry 2 is the end of open row 0, where the arc length reaches the whole length.
  EXPECT_FLOAT_EQ(static_cast<const UVCoord*>(uv->GetData())[2].u, 1.0f);
  ASSERT_NE(mesh->GetTag(TAG_SMOOTHING), nullptr);
  EXPECT_EQ(mesh->GetTag(TAG_SMOOTHING, 1), nullptr);
  EXPECT_EQ(*static_cast<float*>(mesh->GetTag(TAG_SMOOTHING)->GetData()), 0.0f);
  // The box is that of the grid.
  Vector centre, size;
  mesh->GetBoxCenter(centre);
  mesh->GetBoxSize(size);
  // x runs from 0 to 2, so the centre is 1. y runs from 0 to 1, and the expected 0.5 shows that
  // the size is half the extent.
  EXPECT_FLOAT_EQ(centre.x, 1.0f);
  EXPECT_FLOAT_EQ(size.y, 0.5f);
}

// Moves every point by 7 along z and notes the object it was told of.
class ShiftDeformer : public SceneObject {
 public:
  int32_t GetType() override { return 5199; }
  void DeformPoints(Vector* points, int32_t count, SceneObject* object, SceneObject*) override {
    for (int32_t i = 0; i < count; ++i) points[i].z += 7.0f;
    told = object;
  }
  SceneObject* told = nullptr;
};

TEST_F(NurbsMeshTest, DeformersMoveTheGridInTheGeneratorsFrame) {
  LatheObject* generator = AddLathe();
  // Declared before the list, so it is destroyed after it and the list never outlives the deformer
  // added to it.
  ShiftDeformer shift;
  DeformerList deformers;
  ASSERT_EQ(deformers.Init(nullptr), 1);
  std::vector<Vector> points = GridPoints(3, 2);
  ObjectPtr plain(BuildNurbsMesh(points.data(), 3, 2, 0, 0, NURBS_UV_ARC, nullptr, generator, &deformers));
  ASSERT_NE(plain, nullptr);
  // BuildNurbsMesh asks HasAny first, so with an empty list the caller's points are not touched.
  EXPECT_EQ(plain->GetPoints()[5].z, 0.0f) << "an empty list changes nothing";
  deformers.AddDeformer(&shift);
  // The same array is used again, still at z 0 after the first build. Deforming works in place, so
  // one more build from it would start at 7 and end at 14.
  ObjectPtr moved(BuildNurbsMesh(points.data(), 3, 2, 0, 0, NURBS_UV_ARC, nullptr, generator, &deformers));
  ASSERT_NE(moved, nullptr);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(moved->GetPoints()[i].z, 7.0f) << i;
  // The deformer is told of the generator because the mesh does not exist yet when the points are
  // moved.
  EXPECT_EQ(shift.told, generator);
}

TEST_F(NurbsMeshTest, CountsPastTheBoundAreRefusedBeforeAnythingIsAllocated) {
  // The cases reach the bound by different counts. In the largest one the product of the two sizes
  // is about 4.6e18, which still fits 64 bits, so it is refused by comparison and not by a wrapped
  // value.
  const struct {
    int32_t perRow, rows, across, along;
    bool fits;
  } kCases[] = {
      {1000, 1000, 1, 1, true},
      {999999999, 2, 1, 0, false},  // 2e9 points
      {500000000, 2, 0, 0, false},  // 1e9 points fit, 1.5e9 edges do not
      {1000000, 999999, 0, 1, false},
      {2147483647, 2147483647, 1, 1, false},
      {0, 5, 0, 0, false},
      {5, -1, 0, 0, false},
  };
  for (const auto& c : kCases) {
    NurbsGridCounts counts;
    EXPECT_EQ(CountNurbsGrid(c.perRow, c.rows, c.across, c.along, &counts), c.fits) << c.perRow << " " << c.rows;
    // Only refused sizes are passed to the allocation, so nothing has to be freed here.
    Vector* points = c.fits ? nullptr : AllocGridPoints(c.perRow, c.rows, c.across, c.along);
    EXPECT_EQ(points, nullptr);
  }
  NurbsGridCounts counts;
  ASSERT_TRUE(CountNurbsGrid(1000, 1000, 1, 1, &counts));
  // Closed both ways, each point starts one edge along its row and one to the next row: 2 * 1000 *
  // 1000.
  EXPECT_EQ(counts.edges, 2000000);
}

}  // namespace nurbs_mesh_test
}  // namespace
}  // namespace vorlan
