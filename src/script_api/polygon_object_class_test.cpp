/*
 * Runs small scripts against real meshes and checks both what the scripts print and what the
 * native arrays hold afterwards. A test typically builds its meshes through the fixture, hands
 * them to a script function as arguments and compares the printed text with the expect comments
 * beside the calls. Many of the expected digits are return values run together, so 1010 can be
 * four answers. The cases lead from record and element access through selections and normals to
 * the modelling steps, and two of them hold results against numpy and assimp.
 */
#include "script_api/polygon_object_class.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

#include "filters/scene_formats.h"
#include "filters/wavefront/wavefront_writer.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/os/text.h"
#include "platform/pictures/outside_tool_support.h"
#include "scene/files/file_context.h"
#include "scene/index_selection.h"
#include "scene/settings/preferences_record.h"
#include "scene/polygon_elements.h"
#include "scene/tags/tag.h"
#include "script_api/script_api_test_support.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace polygon_object_class_test {

using test::Obj;

class PolygonObjectClassTest : public test::ScriptApiTest {
 protected:
  // A mesh with a selection tag, last at the top level.
  PolygonObject* AddMesh(const std::vector<Vector>& points, const std::vector<Triangle>& triangles,
                         const std::vector<Quadrangle>& quadrangles = {}, const std::vector<Edge>& edges = {}) {
    // The creator takes its counts as points, edges, triangles, quadrangles, while this helper
    // lists edges last so that a test can leave them out. The counts must match the lists, since
    // the copies below rely on the arrays having that size.
    PolygonObject* mesh = CreatePolygonObject("M", int32_t(points.size()), int32_t(edges.size()),
                                              int32_t(triangles.size()), int32_t(quadrangles.size()));
    EXPECT_NE(mesh, nullptr);
    std::copy(points.begin(), points.end(), mesh->GetPoints());
    std::copy(edges.begin(), edges.end(), mesh->GetEdges());
    std::copy(triangles.begin(), triangles.end(), mesh->GetTriangles());
    std::copy(quadrangles.begin(), quadrangles.end(), mesh->GetQuadrangles());
    // The selection methods answer 0 on a mesh without this tag, so each test mesh gets one here;
    // the test of that case kills it again.
    mesh->MakeTag(TAG_POINT_SELECTION, 0, nullptr);
    SceneObject* last = document->GetFirstObject();
    while (last && last->GetNext()) last = last->GetNext();
    document->InsertObject(mesh, nullptr, last, 0);
    return mesh;
  }

  // Five points in a row, triangles (0 1 2) and (1 2 3), a quadrangle on all
  // but point 2, edges (0 1) and (3 4).
  PolygonObject* AddStrip() {
    // Point 4 belongs to the quadrangle and to edge 1 but to no triangle, and point 2 belongs to
    // triangles only. The selection and deletion tests lean on these differences, so a changed
    // index here changes their expected digits.
    return AddMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}}, {{0, 1, 2}, {1, 2, 3}},
                   {{0, 1, 3, 4}}, {{0, 1}, {3, 4}});
  }

  // Lists the selected indices below upTo in rising order. upTo may lie beyond the element count,
  // which lets a test see selection entries that outlive their elements.
  static std::vector<int32_t> Selected(const IndexSelection& selection, int32_t upTo) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < upTo; ++i)
      if (selection.IsSelected(i)) out.push_back(i);
    return out;
  }
};

// The eight corners of the unit cube and its six faces, outward.
const std::vector<Vector> kCubeCorners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                          {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const std::vector<Quadrangle> kCubeFaces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                            {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

// Element indices and point indices are both range checked. With five points and two edges,
// SetEdge(0, 1, 5) fails on the point and SetEdge(2, 1, 2) on the edge; GetEdge(0, e) then still
// gives 0 and 1, so the refused call wrote nothing.
TEST_F(PolygonObjectClassTest, RecordsAndElementAccess) {
  PolygonObject* mesh = AddStrip();
  Expect(R"(
test(o) {
  var e = new(Edge), t = new(Triangle), q = new(Quadrangle);
  println(e->a, e->b, t->a, t->b, t->c, q->a, q->b, q->c, q->d, " ", getclass(o));  // expect: 000000000 [Class-PolygonObject]
  println(o->GetPointCount(), o->GetPointNumber(), o->GetEdgeCount(), o->GetEdgeNumber());  // expect: 5522
  println(o->GetTriangleCount(), o->GetTriangleNumber(), o->GetQuadrangleCount(), o->GetQuadrangleNumber());  // expect: 2211
  println(o->GetPoint(5), o->GetPoint(-1), o->GetPoint(4));  // expect: nilnil[2.000000,2.000000,0.000000]
  println(o->SetEdge(0, 1, 5), o->SetEdge(2, 1, 2), o->SetPoint(5, vector(1)), o->SetPoint(4, vector(3, 3, 3)));  // expect: 0001
  println(o->GetEdge(0, e), e->a, e->b, o->GetEdge(2, e));  // expect: 1010
  t->a = 4; t->b = 3; t->c = 2;
  println(o->SetTriangle(1, t), o->SetTriangle(0, 2, 3, 4), o->SetQuadrangle(0, 4, 3, 2, 1), o->SetQuadrangle(1, q));  // expect: 1110
  println(o->GetTriangle(0, t), t->a, t->b, t->c, o->GetQuadrangle(0, q), q->a, q->d);  // expect: 1234141
}
)", {Obj(mesh)});
  EXPECT_EQ(mesh->GetTriangles()[1].a, 4);
  EXPECT_EQ(mesh->GetQuadrangles()[0].d, 1);
  EXPECT_EQ(mesh->GetPoints()[4].z, 3.0f);
}

// A wrong argument count or type raises an exception, while a bad index only returns 0.
// AddTriangle takes nothing, one argument or three numbers, so two are too few and four too many.
TEST_F(PolygonObjectClassTest, ArgumentCountFamilies) {
  PolygonObject* mesh = AddStrip();
  // Each call, and the error it raises.
  const struct {
    const char* call;
    const char* error;
  } cases[] = {
      {"o->SetEdge(0)", "less"},          {"o->SetEdge(0, 1, 2, 3)", "much"},
      {"o->SetTriangle(0, 1, 2)", "less"}, {"o->SetTriangle(0, 1, 2, 3, 4)", "much"},
      {"o->SetQuadrangle(0, 1, 2, 3)", "less"}, {"o->SetQuadrangle(0, 1, 2, 3, 4, 5)", "much"},
      {"o->AddPoint(1, 2)", "much"},      {"o->AddEdge(1, 2, 3)", "much"},
      {"o->AddTriangle(1, 2)", "less"},   {"o->AddTriangle(1, 2, 3, 4)", "much"},
      {"o->AddQuadrangle(1, 2, 3)", "less"}, {"o->AddQuadrangle(1, 2, 3, 4, 5)", "much"},
      {"o->SetEdge(0, new(Triangle))", "type"}, {"o->SetEdge(0, 1, \"2\")", "type"},
      {"o->GetTriangle(0, new(Edge))", "type"}, {"o->Optimize(1, 1, 1)", "less"},
      {"o->Optimize(1, 1, nil, 1)", "type"}, {"o->SetPoint(0, 1)", "type"},
  };
  std::string source = "test(o) {\n";
  // Each call has a try block of its own, so one exception does not end the run and each case
  // prints one word. A call that raised nothing would print nothing and shift the later words
  // against their expectations.
  for (const auto& c : cases) {
    source += "  try { " + std::string(c.call) +
              "; } catch (ExToLessParameter) { println(\"less\"); } catch (ExToMuchParameter) { "
              "println(\"much\"); } catch (ExBadType) { println(\"type\"); }  // expect: " +
              c.error + "\n";
  }
  source += "}\n";
  Expect(source, {Obj(mesh)});
  EXPECT_EQ(mesh->GetPointCount(), 5);
  EXPECT_EQ(mesh->GetTriangleCount(), 2);
  EXPECT_EQ(mesh->GetEdges()[0].b, 1);
}

TEST_F(PolygonObjectClassTest, AddingElements) {
  PolygonObject* mesh = AddStrip();
  PolygonObject* bare = AddMesh({}, {});
  PolygonObject* noEdges = AddMesh({{0, 0, 0}, {1, 0, 0}}, {});
  // AddEdge must answer 0 on a mesh that has lost its edge tag and, as checked after the script,
  // must not make the tag anew.
  noEdges->KillTag(TAG_EDGE, 0);
  // Two AddPoint calls take the strip from five points to seven, so 6 is the highest valid index:
  // AddEdge(2, 6) works and AddEdge(2, 7) does not. The bare mesh refuses a triangle while it has
  // no points. Three of the four AddEdge calls on the strip succeed, which gives 2 + 3 = 5 edges.
  Expect(R"(
test(o, bare, noedges) {
  println(noedges->AddEdge(), bare->AddTriangle(), bare->AddPoint(vector(1, 2, 3)), bare->GetPointCount());  // expect: 0011
  println(o->AddPoint(), o->GetPointCount(), o->GetPoint(5), o->AddPoint("x"));  // expect: 16[0.000000,0.000000,0.000000]1
  var t = new(Triangle);
  println(o->GetTriangle(1, t), t->a, t->b, t->c);  // expect: 1123
  var q = new(Quadrangle);
  q->a = 5; q->b = 6; q->c = 1; q->d = 0;
  println(o->AddEdge(), o->AddEdge(2, 6), o->AddEdge(2, 7), o->AddTriangle(6, 5, 4), o->AddQuadrangle(q));  // expect: 11011
  println(o->AddTriangle(t), o->AddTriangle(1, "2", 3), o->AddEdge(vector(1, 2, 3)), o->AddQuadrangle(1, 2, 3, -1));  // expect: 1110
  println(o->GetEdgeCount(), o->GetTriangleCount(), o->GetQuadrangleCount());  // expect: 552
}
)", {Obj(mesh), Obj(bare), Obj(noEdges)});
  EXPECT_EQ(noEdges->GetTag(TAG_EDGE), nullptr);
  const Edge* edges = mesh->GetEdges();
  EXPECT_EQ(edges[3].b, 6);
  const Triangle* triangles = mesh->GetTriangles();
  EXPECT_EQ(triangles[2].a, 6);
  EXPECT_EQ(triangles[4].b, 0);  // "2" reads as 0
  EXPECT_EQ(mesh->GetQuadrangles()[1].b, 6);
  EXPECT_EQ(bare->GetPoints()[0].z, 3.0f);
}

// After DelPoint(2) the old point 3, which was selected, is found at index 2 and is still
// selected. Polygons are not renumbered: triangle (1 2 3) keeps its 3, which now names old point
// 4. A script that wants the old shape has to rewrite the indices itself.
TEST_F(PolygonObjectClassTest, DeletingKeepsPolygonIndicesAndMovesThePointSelection) {
  PolygonObject* mesh = AddStrip();
  ElementSelections* selections = mesh->GetElementSelections();
  selections->points.Select(3);
  selections->triangles.Select(0);
  selections->triangles.Select(1);
  Expect(R"(
test(o) {
  println(o->DelPoint(5), o->DelPoint(2), o->GetPointCount(), o->GetPoint(2), o->IsPointSelected(2));  // expect: 014[1.000000,1.000000,0.000000]1
  println(o->DelTriangle(2), o->DelTriangle(0), o->GetTriangleCount(), o->DelEdge(1), o->DelQuadrangle(0));  // expect: 01111
}
)", {Obj(mesh)});
  EXPECT_EQ(mesh->GetTriangles()[0].c, 3);
  EXPECT_EQ(mesh->GetEdgeCount(), 1);
  EXPECT_EQ(mesh->GetQuadrangleCount(), 0);
  // DelTriangle leaves the triangle selection alone: one triangle remains, but entries 0 and 1 are
  // both still set.
  EXPECT_EQ(Selected(selections->triangles, 4), (std::vector<int32_t>{0, 1}));
}

TEST_F(PolygonObjectClassTest, SelectionsOfElementsSelectTheirPoints) {
  PolygonObject* mesh = AddStrip();
  // Each line starts from the state the one before left. Deselecting triangle 1 clears points 1, 2
  // and 3, so edge 1 (3 4) loses an end and no longer counts as selected, while point 4 stays on
  // from the quadrangle. SelectAllTriangles replaces the point selection instead of adding to it:
  // all five points were on, yet point 4, which no triangle uses, is off afterwards.
  Expect(R"(
test(o) {
  println(o->SelectTriangle(1), o->IsTriangleSelected(1), o->IsPointSelected(3), o->IsPointSelected(0));  // expect: 1110
  println(o->SelectQuadrangle(0), o->SelectEdge(1), o->IsAnyEdgeSelected(), o->DeselectTriangle(1));  // expect: 1111
  println(o->IsAnyEdgeSelected(), o->IsPointSelected(2), o->IsPointSelected(4), o->IsAnyTriangleSelected());  // expect: 0010
  println(o->DeselectQuadrangle(0), o->IsQuadrangleSelected(0), o->IsAnyPointSelected());  // expect: 100
  println(o->SelectAllEdges(), o->IsPointSelected(4), o->IsPointSelected(2), o->DeselectAllEdges(), o->IsAnyPointSelected());  // expect: 11010
  println(o->SelectAllPoints(), o->IsPointSelected(4), o->DeselectPoint(4), o->IsPointSelected(4), o->SelectPoint(4));  // expect: 11101
  println(o->SelectAllTriangles(), o->IsPointSelected(4), o->SelectAllQuadrangles(), o->IsPointSelected(4));  // expect: 1011
  println(o->DeselectAllQuadrangles(), o->IsAnyQuadrangleSelected(), o->DeselectAllTriangles(), o->DeselectAllPoints());  // expect: 1011
  println(o->SelectTriangle(2), o->IsTriangleSelected(2), o->SelectEdge(-1), o->IsEdgeSelected(5));  // expect: 0000
}
)", {Obj(mesh)});
  EXPECT_EQ(mesh->GetElementSelections()->points.GetCount(), 0);
  EXPECT_EQ(mesh->GetElementSelections()->triangles.GetCount(), 0);
}

TEST_F(PolygonObjectClassTest, WithoutSelectionTagEverySelectionMethodAnswersZero) {
  PolygonObject* mesh = AddStrip();
  mesh->KillTag(TAG_POINT_SELECTION, 0);
  std::string calls;
  // The method names are put together from the kind, so Point gives SelectPoint and
  // SelectAllPoints. Six calls for each of four kinds make the 24 zeros expected below.
  for (const char* kind : {"Point", "Edge", "Triangle", "Quadrangle"}) {
    const std::string k = kind;
    calls += "o->Is" + k + "Selected(0), o->IsAny" + k + "Selected(), o->Select" + k + "(0), o->Deselect" + k +
             "(0), o->SelectAll" + k + "s(), o->DeselectAll" + k + "s(), ";
  }
  Expect("test(o) {\n  println(" + calls + "\"\");  // expect: " + std::string(24, '0') + "\n}\n", {Obj(mesh)});
}

// The normal follows the corner order: (0 1 2) points to +z and (0 2 1) to -z. Triangle (3 3 3)
// has no area and gets the zero vector. Nil is the answer to a polygon index out of range and,
// after DelPoint(3), to a corner that lies past the last point.
TEST_F(PolygonObjectClassTest, NormalsOfTrianglesAndQuadrangles) {
  PolygonObject* mesh = AddMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}, {3, 3, 3}, {0, 2, 1}},
                                {{0, 1, 3, 2}});
  Expect(R"(
test(o) {
  println(o->GetTriangleNormal(0), o->GetTriangleNormal(1), o->GetTriangleNormal(2));  // expect: [0.000000,0.000000,1.000000][0.000000,0.000000,0.000000][0.000000,0.000000,-1.000000]
  var n = o->GetQuadrangleNormal(0);
  println(o->GetTriangleNormal(3), o->GetQuadrangleNormal(1), n.z > 0);  // expect: nilnil1
  o->DelPoint(3);
  println(o->GetTriangleNormal(1), o->GetTriangleNormal(0));  // expect: nil[0.000000,0.000000,1.000000]
}
)", {Obj(mesh)});
}

// Random triangles' normals against numpy's normalised cross product.
TEST_F(PolygonObjectClassTest, NormalsAgreeWithNumpy) {
  std::mt19937 random(135);
  std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
  std::vector<Vector> points;
  std::vector<Triangle> triangles;
  for (int32_t i = 0; i < 50; ++i) {
    for (int k = 0; k < 3; ++k) points.push_back({coordinate(random), coordinate(random), coordinate(random)});
    // Triangle i owns points 3i to 3i + 2, which lets the Python side take the first, second and
    // third corners as every third row.
    triangles.push_back({3 * i, 3 * i + 1, 3 * i + 2});
  }
  PolygonObject* mesh = AddMesh(points, triangles);
  ASSERT_EQ(Compile("test(o) { var i; for (i = 0; i < o->GetTriangleCount(); i++) { var n = "
                    "o->GetTriangleNormal(i); println(n.x, \" \", n.y, \" \", n.z); } }\n"),
            1);
  // Normals print with six decimals: the comparison allows that rounding.
  const std::string ours = Call("test", {Obj(mesh)});
  std::ostringstream input;
  // Nine significant digits bring a float back exactly, so both sides compute from the same
  // coordinates.
  input.precision(9);
  for (const Vector& p : points) input << p.x << " " << p.y << " " << p.z << "\n";
  input << "---\n" << ours;
  const test::PythonResult numpy = test::RunPythonScript(R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)
points, ours = sys.stdin.read().split("---\n")
p = np.array([[float(v) for v in l.split()] for l in points.splitlines()], dtype=np.float32).astype(np.float64)
ours = np.array([[float(v) for v in l.split()] for l in ours.splitlines()])
a, b, c = p[0::3], p[1::3], p[2::3]
n = np.cross(b - a, c - a)
n /= np.linalg.norm(n, axis=1)[:, None]
print(int(np.abs(n - ours).max() <= 1e-6 + 5e-7), len(ours))
)", input.str());
  ASSERT_TRUE(numpy.ran) << numpy.problem;
  // The 1 says that the largest difference is within 1e-6 plus the 5e-7 that rounding to six
  // decimals can add; the 50 says that no normal is missing.
  EXPECT_EQ(numpy.output, "1 50\n");
}

TEST_F(PolygonObjectClassTest, OptimizeRunsTheRequestedSteps) {
  std::vector<Vector> points;
  std::vector<Quadrangle> faces;
  for (const Quadrangle& f : kCubeFaces) {
    const int32_t base = int32_t(points.size());
    for (int32_t corner : {f.a, f.b, f.c, f.d}) points.push_back(kCubeCorners[corner]);
    faces.push_back({base, base + 1, base + 2, base + 3});
  }
  PolygonObject* cube = AddMesh(points, {}, faces);
  // Each face came with four points of its own, 6 * 4 = 24. With all arguments 0 they stay; with
  // all of them 1 the three points at each cube corner become one, 24 / 3 = 8, and the six
  // quadrangles remain.
  Expect(R"(
test(o) {
  println(o->Optimize(0, 0, 0, 0), o->GetPointCount(), o->GetEdgeCount());  // expect: 1240
  println(o->Optimize(1, 1, 1, 1), o->GetPointCount(), o->GetQuadrangleCount());  // expect: 186
}
)", {Obj(cube)});
}

// The views draw polygon objects by their edges: a mesh a script built from
// points and polygons gets the edges a mesh made from the menus has, and its
// box. Edges a script set stay; a mesh without polygons gets none.
TEST_F(PolygonObjectClassTest, UpdateObjectGivesAScriptBuiltMeshTheEdgesOfItsPolygonSides) {
  std::vector<Vector> moved = kCubeCorners;
  // Stretched and moved so that centre and size differ on each axis: x runs from 1 to 5, y from 0
  // to 2, z from -3 to -2.
  for (Vector& p : moved) p = Vector(p.x * 4 + 1, p.y * 2, p.z - 3);
  PolygonObject* built = AddMesh(moved, {}, kCubeFaces);
  PolygonObject* menu = AddMesh(moved, {}, kCubeFaces);
  // This mesh is the reference: UpdateObject has to give the script-built one the same 12 edges in
  // the same order, which the loop below compares end by end.
  ASSERT_EQ(BuildEdges(menu), 1);
  PolygonObject* ownEdges = AddStrip();
  PolygonObject* pointsOnly = AddMesh(moved, {});
  Expect(R"(
test(a, b, c) {
  println(a->GetEdgeCount(), " ", a->UpdateObject(), " ", a->GetEdgeCount());  // expect: 0 1 12
  println(b->UpdateObject(), " ", b->GetEdgeCount());  // expect: 1 2
  println(c->UpdateObject(), " ", c->GetEdgeCount());  // expect: 1 0
}
)", {Obj(built), Obj(ownEdges), Obj(pointsOnly)});
  ASSERT_EQ(built->GetEdgeCount(), menu->GetEdgeCount());
  for (int32_t i = 0; i < built->GetEdgeCount(); ++i) {
    EXPECT_EQ(built->GetEdges()[i].a, menu->GetEdges()[i].a) << i;
    EXPECT_EQ(built->GetEdges()[i].b, menu->GetEdges()[i].b) << i;
  }
  EXPECT_EQ(ownEdges->GetEdges()[1].a, 3);
  EXPECT_EQ(ownEdges->GetEdges()[1].b, 4);
  Vector centre, size;
  built->GetBoxCenter(centre);
  built->GetBoxSize(size);
  // The box size is half the extent: x from 1 to 5 gives centre 3 and size 2, z from -3 to -2
  // gives -2.5 and 0.5.
  EXPECT_FLOAT_EQ(centre.x, 3.0f);
  EXPECT_FLOAT_EQ(centre.y, 1.0f);
  EXPECT_FLOAT_EQ(centre.z, -2.5f);
  EXPECT_FLOAT_EQ(size.x, 2.0f);
  EXPECT_FLOAT_EQ(size.y, 1.0f);
  EXPECT_FLOAT_EQ(size.z, 0.5f);
}

// A point deleted under its polygons: every modelling method reads only inside
// the point array, and the sound polygons come out as without the others.
TEST_F(PolygonObjectClassTest, ModellingAfterDeletingAUsedPoint) {
  // Point 4 lies on point 0, so the mesh has a coinciding pair. Point 5 is the last one, so
  // deleting it shifts no other index and only the polygons that name 5 go stale.
  const std::vector<Vector> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {9, 9, 9}};
  PolygonObject* stale = AddMesh(points, {{0, 1, 2}, {1, 2, 5}}, {{0, 1, 2, 3}, {5, 2, 3, 4}});
  PolygonObject* sound = AddMesh({points.begin(), points.end() - 1}, {{0, 1, 2}}, {{0, 1, 2, 3}});
  Expect(R"(
test(a, b) {
  println(a->DelPoint(5), a->GetTriangleNormal(1), a->GetQuadrangleNormal(1));  // expect: 1nilnil
  println(a->Optimize(1, 1, 1, 1), b->Optimize(1, 1, 1, 1));  // expect: 11
}
)", {Obj(stale), Obj(sound)});
  ASSERT_EQ(stale->GetPointCount(), sound->GetPointCount());
  ASSERT_EQ(stale->GetTriangleCount(), sound->GetTriangleCount());
  ASSERT_EQ(stale->GetQuadrangleCount(), sound->GetQuadrangleCount());
  ASSERT_EQ(stale->GetEdgeCount(), sound->GetEdgeCount());
  for (int32_t i = 0; i < stale->GetTriangleCount(); ++i)
    EXPECT_EQ(stale->GetTriangles()[i].c, sound->GetTriangles()[i].c);
  for (int32_t i = 0; i < stale->GetEdgeCount(); ++i) EXPECT_EQ(stale->GetEdges()[i].b, sound->GetEdges()[i].b);

  // Here index 5 is the last corner of the quadrangle, not the first as above. The methods run one
  // after another on the same mesh, so each works on what the one before left.
  PolygonObject* other = AddMesh(points, {{0, 1, 2}, {1, 2, 5}}, {{0, 1, 2, 3}, {2, 3, 4, 5}});
  Expect(R"(
test(o) {
  println(o->DelPoint(5), o->Triangulate(), o->Separate(), o->AlignNormals(1));  // expect: 1111
}
)", {Obj(other)});
}

// A cube built point by point from a script, written by the Wavefront writer
// and read by assimp.
TEST_F(PolygonObjectClassTest, ScriptBuiltCubeReadsInAssimp) {
  PolygonObject* cube = AddMesh({}, {});
  std::string source = "test(o) {\n  var q = new(Quadrangle), n = 0;\n";
  // The corners hold just 0 and 1, so the conversion to int loses nothing. Each call adds its
  // answer to n, and 8 points and 6 quadrangles give the 14 expected. Points must come first, as a
  // quadrangle is refused while its corners do not exist.
  for (const Vector& p : kCubeCorners)
    source += "  n += o->AddPoint(vector(" + std::to_string(int(p.x)) + ", " + std::to_string(int(p.y)) + ", " +
              std::to_string(int(p.z)) + "));\n";
  for (const Quadrangle& f : kCubeFaces)
    source += "  q->a = " + std::to_string(f.a) + "; q->b = " + std::to_string(f.b) + "; q->c = " +
              std::to_string(f.c) + "; q->d = " + std::to_string(f.d) + "; n += o->AddQuadrangle(q);\n";
  source += "  println(n, \" \", o->UpdateObject());  // expect: 14 1\n}\n";
  Expect(source, {Obj(cube)});

  // The writer names its objects through the filters' export-name tags.
  static const bool filters = RegisterFilterFileTypes() && RegisterSceneFormats();
  ASSERT_TRUE(filters);
  const std::string path = dir + "/cube.obj";
  FileContext context;
  FilterSettings settings;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  context.document = document;
  context.settings = &settings;
  ASSERT_EQ(SaveWavefront(&context), 0);
  std::istringstream lines(ReadFileText(path));
  std::string line;
  int32_t faces = 0;
  while (std::getline(lines, line)) faces += line.rfind("f ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(faces, 6);

  // The checks above need no outside tool and still count where assimp is not installed; only the
  // comparison below is skipped.
  if (!HaveTool("assimp")) GTEST_SKIP() << "assimp-utils missing";
  const std::string info = dir + "/info.txt";
  ASSERT_EQ(RunTool("assimp info '" + path + "' > '" + info + "' 2>/dev/null"), 0);
  std::istringstream report(ReadFileText(info));
  // Starting at -1 makes a report without these lines fail the checks.
  int32_t vertices = -1, triangles = -1;
  while (std::getline(report, line)) {
    if (line.rfind("Vertices:", 0) == 0) vertices = std::stoi(line.substr(9));
    if (line.rfind("Faces:", 0) == 0) triangles = std::stoi(line.substr(6));
  }
  EXPECT_EQ(vertices, 8);
  // The 6 quadrangles are reported as two triangles each, 6 * 2 = 12.
  EXPECT_EQ(triangles, 12);
}

}  // namespace polygon_object_class_test
}  // namespace
}  // namespace vorlan
