/*
 * Checks linear subdivision on three levels: single steps on small meshes, the arithmetic that
 * holds element counts against the bound, and the command that walks an object tree. The mesh
 * tests supply edges along with the polygons, because SubdivideOnce answers 0 when a polygon side
 * has no edge. ExpectEdgesAreTheSides then checks the edges a step leaves behind, since a further
 * step depends on them. The command tests share the subdivideSettings record and either answer the
 * value dialog through a callback or switch dialogs off.
 */
#include "geometry/functions/subdivide.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <set>

#include "alloc_failure.h"
#include "geometry/functions/functions_test_support.h"
#include "geometry/functions/modelling_commands.h"
#include "geometry/mesh/mesh_test_support.h"
#include "geometry/primitives/solid_commands.h"
#include "platform/os/memory.h"
#include "resources/dialog_ids.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {
namespace {
namespace subdivide_test {

using namespace dialog_ids::ModellingDialogs;

using testing::ObjectPtr;

// Plain vectors can be compared and printed as a whole. Triangle and corner order are kept, so a
// comparison pins the numbering and the winding too.
std::vector<std::vector<int32_t>> TrianglesOf(SceneObject* object) {
  std::vector<std::vector<int32_t>> out;
  for (int32_t i = 0; i < object->GetTriangleCount(); ++i) {
    const Triangle& t = object->GetTriangles()[i];
    out.push_back({t.a, t.b, t.c});
  }
  return out;
}

// The edges are exactly the polygons' sides, each once, smaller index first.
void ExpectEdgesAreTheSides(SceneObject* object) {
  std::set<std::pair<int32_t, int32_t>> sides, edges;
  for (const auto& p : testing::PolygonsOf(object)) {
    for (size_t k = 0; k < p.size(); ++k) {
      // The modulo closes the polygon: in a triangle k = 2 pairs the last corner with the first.
      const int32_t a = p[k], b = p[(k + 1) % p.size()];
      // Neighbouring polygons may run along a shared side in opposite directions, so (3, 1) and
      // (1, 3) have to become one entry.
      sides.insert({std::min(a, b), std::max(a, b)});
    }
  }
  for (int32_t i = 0; i < object->GetEdgeCount(); ++i) {
    const Edge& e = object->GetEdges()[i];
    EXPECT_LT(e.a, e.b);
    edges.insert({e.a, e.b});
  }
  EXPECT_EQ(edges.size(), size_t(object->GetEdgeCount())) << "no edge twice";
  EXPECT_EQ(edges, sides);
}

// New points follow the old ones in edge order: edge (0, 1) gives point 3, (1, 2) gives 4 and (0,
// 2) gives 5. Reordering this edge list would change the indices expected below.
TEST(SubdivideOnceTest, ATriangleBecomesFourAroundItsEdgeMidpoints) {
  ObjectPtr mesh = testing::MeshWithEdges({{0, 0, 0}, {4, 0, 0}, {0, 8, 0}}, {{0, 1, 2}}, {}, {{0, 1}, {1, 2}, {0, 2}});
  ASSERT_EQ(SubdivideOnce(mesh.get()), 1);
  EXPECT_EQ(mesh->GetPointCount(), 6);
  EXPECT_EQ(mesh->GetEdgeCount(), 9);
  // A corner triangle starts at its old corner, then takes the midpoint of the side that leaves it
  // and the midpoint of the side that arrives: corner 1 gives 1, 4, 3. The middle triangle comes
  // last.
  EXPECT_EQ(TrianglesOf(mesh.get()),
            (std::vector<std::vector<int32_t>>{{0, 3, 5}, {1, 4, 3}, {2, 5, 4}, {3, 4, 5}}));
  testing::ExpectVectorNear(mesh->GetPoints()[3], Vector(2, 0, 0), 0);
  testing::ExpectVectorNear(mesh->GetPoints()[4], Vector(2, 4, 0), 0);
  testing::ExpectVectorNear(mesh->GetPoints()[5], Vector(0, 4, 0), 0);
  ExpectEdgesAreTheSides(mesh.get());
}

// One step gives 4 corners + 4 midpoints + 1 centre = 9 points and 2 * 4 halves + 4 inner sides =
// 12 edges. The next gives 9 + 12 + 4 = 25 points and 4 * 4 = 16 quadrangles.
TEST(SubdivideOnceTest, AQuadrangleGetsItsCentreLastAndTwoStepsMakeSixteen) {
  ObjectPtr mesh = testing::MeshWithEdges({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, {}, {{0, 1, 2, 3}},
                                          {{0, 1}, {1, 2}, {2, 3}, {0, 3}});
  ASSERT_EQ(SubdivideOnce(mesh.get()), 1);
  EXPECT_EQ(mesh->GetPointCount(), 9);
  EXPECT_EQ(mesh->GetEdgeCount(), 12);
  EXPECT_EQ(mesh->GetQuadrangleCount(), 4);
  testing::ExpectVectorNear(mesh->GetPoints()[8], Vector(5, 0, 5), 0);
  // Each corner keeps its place in its quadrangle, so the orientation stays.
  const Quadrangle& first = mesh->GetQuadrangles()[0];
  EXPECT_EQ(std::vector<int32_t>({first.a, first.b, first.c, first.d}), std::vector<int32_t>({0, 4, 8, 7}));
  ExpectEdgesAreTheSides(mesh.get());
  ASSERT_EQ(SubdivideOnce(mesh.get()), 1);
  EXPECT_EQ(mesh->GetPointCount(), 25);
  EXPECT_EQ(mesh->GetQuadrangleCount(), 16);
  ExpectEdgesAreTheSides(mesh.get());
  EXPECT_TRUE(testing::IsConsistent(mesh.get()));
}

TEST(SubdivideOnceTest, AClosedCubeStaysClosedWithItsVolume) {
  testing::RegisterPolygonTestTypes();
  ObjectPtr cube(BuildSolid(SOLID_HEXAHEDRON, "Cube", 200.0f));
  for (int32_t step = 0; step < 3; ++step) ASSERT_EQ(SubdivideOnce(cube.get()), 1);
  EXPECT_EQ(cube->GetQuadrangleCount(), 6 * 64);
  // Euler's formula for a closed surface without handles: after three steps 386 points - 768 edges
  // + 384 quadrangles = 2. A midpoint made twice for a shared edge would break the sum.
  EXPECT_EQ(cube->GetPointCount() - cube->GetEdgeCount() + cube->GetQuadrangleCount(), 2);
  EXPECT_TRUE(testing::IsClosedAndConsistent(cube.get()));
  ExpectEdgesAreTheSides(cube.get());
  EXPECT_NEAR(testing::EnclosedVolume(cube.get()), 8e6, 1.0);
}

// An uncleaned quadrangle with a repeated corner has a side from a point to
// itself, which BuildEdges records; its two halves are one edge.
TEST(SubdivideOnceTest, AnEdgeFromAPointToItselfGivesOneHalf) {
  // The sides are (1, 3), (2, 3) and (1, 2) of the triangle and (0, 1), (1, 2), (2, 2) and (0, 2)
  // of the quadrangle. The shared (1, 2) counts once, which leaves six edges.
  ObjectPtr mesh = testing::MakeMesh({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 0, 0}}, {{1, 3, 2}}, {{0, 1, 2, 2}});
  ASSERT_EQ(BuildEdges(mesh.get()), 1);
  ASSERT_EQ(mesh->GetEdgeCount(), 6);
  ASSERT_EQ(SubdivideOnce(mesh.get()), 1);
  EXPECT_EQ(mesh->GetPointCount(), 4 + 6 + 1);
  // Six edges give twelve halves less the doubled one, then three inner sides for the triangle and
  // four for the quadrangle: 18.
  EXPECT_EQ(mesh->GetEdgeCount(), 2 * 6 - 1 + 3 + 4);
  ExpectEdgesAreTheSides(mesh.get());
}

TEST(SubdivideOnceTest, AMatchingUVTagIsAveragedAndAShortOneIsDropped) {
  auto quad = [] {
    return testing::MeshWithEdges({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, {}, {{0, 1, 2, 3}},
                                  {{0, 1}, {1, 2}, {2, 3}, {0, 3}});
  };
  ObjectPtr matching = quad();
  auto* uv = dynamic_cast<UVTag*>(matching->MakeTag(TAG_UV, 4, nullptr));
  ASSERT_NE(uv, nullptr);
  // Set so that the check further down shows whether the tag's settings are carried over along
  // with its elements.
  uv->xCyclic = 1;
  // Corners 0 and 1 average to (0, 0.5), expected at point 4; the four corners together average to
  // (0.5, 0.5), expected at the centre, point 8.
  const UVCoord corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  std::copy(corners, corners + 4, static_cast<UVCoord*>(uv->GetData()));
  ASSERT_EQ(SubdivideOnce(matching.get()), 1);
  auto* made = dynamic_cast<UVTag*>(matching->GetTag(TAG_UV));
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->GetCount(), 9);
  EXPECT_EQ(made->xCyclic, 1);
  const auto* values = static_cast<const UVCoord*>(made->GetData());
  EXPECT_FLOAT_EQ(values[4].u, 0.0f);  // edge (0, 1)
  EXPECT_FLOAT_EQ(values[4].v, 0.5f);
  EXPECT_FLOAT_EQ(values[8].u, 0.5f);  // the centre
  EXPECT_FLOAT_EQ(values[8].v, 0.5f);

  ObjectPtr shortTag = quad();
  // Three elements cannot be matched to four points. Both tags go, yet the subdivision itself
  // still answers 1.
  ASSERT_NE(shortTag->MakeTag(TAG_UV, 3, nullptr), nullptr);
  ASSERT_NE(shortTag->MakeTag(TAG_UVW, 3, nullptr), nullptr);
  ASSERT_EQ(SubdivideOnce(shortTag.get()), 1);
  EXPECT_EQ(shortTag->GetTag(TAG_UV), nullptr);
  EXPECT_EQ(shortTag->GetTag(TAG_UVW), nullptr);
  EXPECT_EQ(shortTag->GetPointCount(), 9);
}

TEST(SubdivideOnceTest, WhatCannotBeSubdividedStaysAsItWas) {
  struct Case {
    const char* what;
    std::vector<Edge> edges;
    int32_t answer;
  };
  const Case cases[] = {
      {"a side missing from the edges", {{0, 1}, {1, 2}}, 0},
      {"no edges at all", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectPtr mesh = testing::MeshWithEdges({{0, 0, 0}, {4, 0, 0}, {0, 8, 0}}, {{0, 1, 2}}, {}, c.edges);
    ASSERT_NE(mesh->MakeTag(TAG_UV, 3, nullptr), nullptr);
    const std::string before = testing::TagSnapshot(mesh.get());
    EXPECT_EQ(SubdivideOnce(mesh.get()), c.answer);
    EXPECT_EQ(testing::TagSnapshot(mesh.get()), before);
  }
  // Every allocation that fails part way leaves the object as it was.
  ObjectPtr cube(BuildSolid(SOLID_HEXAHEDRON, "Cube", 200.0f));
  ASSERT_NE(cube->MakeTag(TAG_UV, 8, nullptr), nullptr);
  const std::string before = testing::TagSnapshot(cube.get());
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return SubdivideOnce(cube.get()); },
      [&](int32_t n, int32_t result) {
        // An answer of 1 means that this run got through and changed the cube as it should. After
        // a 0 the cube must match the snapshot, also because the next run works on the same cube.
        if (result) return true;
        EXPECT_EQ(testing::TagSnapshot(cube.get()), before) << n;
        return false;
      });
  EXPECT_TRUE(runs.succeeded);
  // Without a lower limit the test would also pass if no allocation had been made to fail.
  EXPECT_GE(runs.failed, 5);
  EXPECT_EQ(cube->GetPointCount(), 8 + 12 + 6);
}

// The counts are held against 1,000,000,000 in 64 bits, step by step: a
// count of 2^31 or 2^32 that 32 bits would wrap to a small one is refused.
TEST(SubdivisionSizeTest, CountsAroundTheBoundAndTheWordSize) {
  struct Case {
    ElementCounts counts;
    int32_t steps;
    bool fits;
  };
  // One step makes points + edges + quadrangles points, 2 * edges + 3 * triangles + 4 *
  // quadrangles edges and four times the polygons. For 3,906,250 triangles the edges grow to
  // 11,718,750, 70,312,500, 328,125,000 and 1,406,250,000, so step 4 fails on them although the
  // triangles land exactly on the bound.
  const Case cases[] = {
      {{4, 4, 0, 1}, 8, true},                      // one quadrangle: 263,169 points
      {{1000000000, 0, 0, 0}, 8, true},             // nothing to split
      {{1000000000, 1, 0, 0}, 1, false},            // a midpoint too many
      {{0, 0, 250000000, 0}, 1, true},              // exactly 1e9 triangles, 7.5e8 edges
      {{0, 0, 250000001, 0}, 1, false},
      {{0, 0, 3906250, 0}, 4, false},               // 1e9 triangles, but 1,406,250,000 edges
      {{0, 0, 0, 536870912}, 1, false},             // 2^31 quadrangles: negative in 32 bits
      {{0, 0, 1073741824, 0}, 2, false},            // 2^32 triangles: 0 in 32 bits
      {{0, 1073741823, 0, 0}, 1, false},            // 2^31 - 2 edges
      {{2147483647, 0, 0, 0}, 0, true},             // no step, nothing made
      {{16000, 32000, 0, 16000}, 8, false},         // a grid of 16,000 quadrangles
      {{500, 1000, 0, 500}, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.counts.points << " " << c.counts.edges << " " << c.counts.triangles << " "
                                      << c.counts.quadrangles << " x" << c.steps);
    EXPECT_EQ(SubdivisionsFit(c.counts, c.steps), c.fits);
  }
  const ElementCounts once = SubdividedCounts({3, 3, 1, 0});
  EXPECT_EQ(once.points, 6);
  EXPECT_EQ(once.edges, 9);
  EXPECT_EQ(once.triangles, 4);
}

// ---------------------------------------------------------------- the command

using SubdivideCommandTest = testing::ModellingCommandTest;

TEST_F(SubdivideCommandTest, TheDialogsNumberSubdividesEveryPolygonObjectOfTheTree) {
  SceneObject* parent = Insert(testing::GridPlane(1, 1, 10, 10));
  // A spline-like object without polygons in the middle still has its child visited.
  SceneObject* middle = Insert(testing::MakeMesh({{0, 0, 0}}, {}), parent);
  SceneObject* child = Insert(testing::GridPlane(2, 1, 10, 10), middle);
  SceneObject* sibling = Insert(testing::GridPlane(1, 1, 10, 10), parent, middle);
  // Set before the command runs, because CmdSubdivide returns once the dialog is answered. Command
  // 1 confirms the dialog, 2 cancels it.
  WhenValueDialogShown([](ValueDialog* d) {
    auto* field = static_cast<QLineEdit*>(d->GetControl(kSubdivisions));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text().toStdString(), "1");
    field->setText("2");
    d->SendCommand(1);
  });
  ASSERT_EQ(CmdSubdivide(&document, nullptr), 1);
  EXPECT_EQ(subdivideSettings.subdivisions, 2);
  // Two steps multiply by 4 * 4: one quadrangle becomes 16, the child's two become 32.
  EXPECT_EQ(parent->GetQuadrangleCount(), 16);
  EXPECT_EQ(middle->GetPointCount(), 1);
  EXPECT_EQ(child->GetQuadrangleCount(), 32);
  EXPECT_EQ(sibling->GetQuadrangleCount(), 16);

  // Cancel changes nothing; the record keeps its value.
  WhenValueDialogShown([](ValueDialog* d) { d->SendCommand(2); });
  EXPECT_EQ(CmdSubdivide(&document, nullptr), 0);
  EXPECT_EQ(parent->GetQuadrangleCount(), 16);
  EXPECT_EQ(subdivideSettings.subdivisions, 2);
}

TEST_F(SubdivideCommandTest, TheDialogRefusesCountsOutsideOneToEightAndTooManyElements) {
  Insert(testing::GridPlane(160, 100, 10, 10));
  // The grid has 160 * 100 = 16,000 quadrangles. 0 and 9 are out of range and 8 would make 16,000
  // * 65,536 = 1,048,576,000. A refusal leaves the dialog open for the next text, until 1 is
  // accepted.
  std::vector<std::string> typed = {"0", "9", "8", "1"};
  WhenValueDialogShown([&typed](ValueDialog* d) {
    auto* field = static_cast<QLineEdit*>(d->GetControl(kSubdivisions));
    for (const std::string& text : typed) {
      field->setText(QString::fromStdString(text));
      d->SendCommand(1);
    }
  });
  EXPECT_EQ(CmdSubdivide(&document, nullptr), 1);
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[2], "Too many subdivisions");
  EXPECT_EQ(subdivideSettings.subdivisions, 1);
  EXPECT_EQ(document.GetActiveObject()->GetQuadrangleCount(), 16000 * 4);
}

TEST_F(SubdivideCommandTest, WithoutTheDialogTooManySubdivisionsChangeNothing) {
  GetApplication()->optionDialogs = 0;
  SceneObject* plane = Insert(testing::GridPlane(160, 100, 10, 10));
  const std::string before = testing::TagSnapshot(plane);
  // No dialog checks this 8, so the command has to hold it against the bound itself.
  subdivideSettings.subdivisions = 8;
  EXPECT_EQ(CmdSubdivide(&document, nullptr), 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Too many subdivisions"});
  EXPECT_EQ(testing::TagSnapshot(plane), before);

  EXPECT_EQ(CmdSubdivide(nullptr, nullptr), 0);
}

// A failure stops the walk. The command answers 1 only when an object was
// subdivided before it (the undo step restores all), so that a tree in which
// nothing could be subdivided keeps no undo step and reports no success.
TEST_F(SubdivideCommandTest, SuccessOnlyWhenSomethingWasSubdivided) {
  GetApplication()->optionDialogs = 0;
  subdivideSettings.subdivisions = 1;
  auto broken = [] { return testing::MeshWithEdges({{0, 0, 0}, {4, 0, 0}, {0, 8, 0}}, {{0, 1, 2}}, {}, {{0, 1}}); };
  auto edgeless = [] { return testing::MakeMesh({{0, 0, 0}, {4, 0, 0}, {0, 8, 0}}, {{0, 1, 2}}); };
  const struct {
    const char* what;
    // Both lambdas capture nothing and so convert to one plain pointer type.
    ObjectPtr (*make)();
  } firsts[] = {{"a side without its edge", broken}, {"no edges at all", edgeless}};
  for (const auto& c : firsts) {
    SCOPED_TRACE(c.what);
    SceneObject* first = Insert(c.make());
    // A sound plane under the failing object; its quadrangle count staying at 1 shows that the
    // walk stopped before it.
    SceneObject* after = Insert(testing::GridPlane(1, 1, 10, 10), first);
    const std::string before = testing::TagSnapshot(first);
    EXPECT_EQ(CmdSubdivide(&document, nullptr), 0);
    EXPECT_EQ(testing::TagSnapshot(first), before);
    EXPECT_EQ(after->GetQuadrangleCount(), 1);
  }
  // Nothing with polygons below the active object: nothing changed either.
  Insert(testing::MakeMesh({{0, 0, 0}}, {}));
  EXPECT_EQ(CmdSubdivide(&document, nullptr), 0);

  SceneObject* plane = Insert(testing::GridPlane(1, 1, 10, 10));
  // The plane is subdivided before the failure below it, which is enough for an answer of 1.
  SceneObject* below = Insert(broken(), plane);
  EXPECT_EQ(CmdSubdivide(&document, nullptr), 1);
  EXPECT_EQ(plane->GetQuadrangleCount(), 4);
  EXPECT_EQ(below->GetTriangleCount(), 1);
}

}  // namespace subdivide_test
}  // namespace
}  // namespace vorlan
