/*
 * Runs the create commands on the fixture's document and checks the resulting meshes by counts,
 * geometry and hierarchy, and the document by names, active object and undo. The tests set fields
 * in the shared defaults records, call a command with a null parent and read the result as the
 * first top-level object. Shapes are mostly verified by properties such as enclosed volume, area
 * or distance from an axis, so they hold for any point order, with exact indices checked in a few
 * places. The last test repeats the commands with failing allocations.
 */
#include "geometry/primitives/primitive_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "geometry/primitives/primitive_meshes.h"
#include "geometry/primitives/primitive_test_support.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/text.h"
#include "scene/tags/smoothing_tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {
namespace {
namespace primitive_commands_test {

using testing::Counts;
using testing::CreateCommandTest;
using testing::EdgeList;
using testing::EnclosedVolume;

using Command = int32_t (*)(Document*, DialogWindow*);

// The object inserted beforehand makes the position visible: the cube must come before it, and
// undo must give the active state back to it.
TEST_F(CreateCommandTest, CubeIsInsertedFirstActiveAndUndoneInOneStep) {
  SceneObject* existing = CreatePolygonObject("Existing", 0, 0, 0, 0);
  document.InsertObject(existing, nullptr, nullptr, 0);
  document.SetActiveObject(existing);
  ASSERT_EQ(CmdCube(&document, nullptr), 1);
  SceneObject* cube = document.GetFirstObject();
  EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Cube", "Existing"}));
  EXPECT_EQ(document.GetActiveObject(), cube);
  // Counts lists points, edges, triangles and quadrangles, in this order.
  EXPECT_EQ(Counts(cube), (std::vector<int32_t>{8, 12, 0, 6}));
  const Vector& p0 = cube->GetPoints()[0];
  EXPECT_EQ(std::vector<float>({p0.x, p0.y, p0.z}), std::vector<float>({-100, -100, -100}));
  for (int32_t i = 0; i < 8; ++i) {
    for (float c : {cube->GetPoints()[i].x, cube->GetPoints()[i].y, cube->GetPoints()[i].z}) {
      // The default edge length is 200 and the cube is centred on its origin, so each coordinate
      // is half of it with either sign.
      EXPECT_EQ(std::fabs(c), 100.0f);
    }
  }
  const Quadrangle& q = cube->GetQuadrangles()[0];
  EXPECT_EQ(std::vector<int32_t>({q.a, q.b, q.c, q.d}), std::vector<int32_t>({0, 1, 2, 3}));
  EXPECT_EQ(EdgeList(cube), (std::vector<std::pair<int32_t, int32_t>>{
                                {0, 1}, {1, 2}, {2, 3}, {0, 3}, {4, 5}, {5, 6}, {6, 7}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}));
  // A second cube gets a unique name.
  ASSERT_EQ(CmdCube(&document, nullptr), 1);
  EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Cube.1", "Cube", "Existing"}));

  // Each cube is one undo step, so two calls remove both.
  document.GetUndoBuffer()->Undo();
  document.GetUndoBuffer()->Undo();
  EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Existing"}));
  EXPECT_EQ(document.GetActiveObject(), document.GetFirstObject());
}

// The faces, taken to world coordinates, as sets of corners with the way they turn.
std::set<std::vector<int32_t>> WorldFaces(SceneObject* object) {
  std::set<std::vector<int32_t>> faces;
  Matrix global;
  object->GetGlobalMatrix(global);
  for (int32_t i = 0; i < object->GetQuadrangleCount(); ++i) {
    const Quadrangle& q = object->GetQuadrangles()[i];
    Vector corners[4];
    const int32_t index[4] = {q.a, q.b, q.c, q.d};
    // The separate faces have coordinate systems of their own. In world coordinates their corners
    // can be compared with those of a single box.
    for (int32_t k = 0; k < 4; ++k) Vector::MulMatrixTo(corners[k], object->GetPoints()[index[k]], global);
    Vector e1, e2, normal, centre;
    VectorCross(normal, VectorSub(e1, corners[1], corners[0]), VectorSub(e2, corners[2], corners[0]));
    // The sum of the corners is enough here, since just the sign of its dot product with the
    // normal is used and dividing by 4 would not change that.
    for (const Vector& c : corners) centre.Add(c);
    std::vector<int32_t> face;
    for (const Vector& c : corners) {
      // Rounding to whole units removes small errors from the matrix product, so the keys can be
      // compared exactly.
      for (float v : {c.x, c.y, c.z}) face.push_back(int32_t(std::lround(v)));
    }
    // Sort the corners, keeping only whether the face looks out of the box.
    std::vector<std::vector<int32_t>> sorted;
    for (int32_t k = 0; k < 4; ++k) sorted.push_back({face[3 * k], face[3 * k + 1], face[3 * k + 2]});
    // Sorting makes the key independent of the corner a face starts with, but it also loses the
    // turning direction, which is therefore appended below as a sign.
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> key;
    for (const auto& c : sorted) key.insert(key.end(), c.begin(), c.end());
    // For a box centred on the origin the corner sum points outwards, so the sign tells whether
    // the normal does too. A key has 4 * 3 + 1 = 13 numbers. The test would not work for a box
    // away from the origin.
    key.push_back(VectorDot(normal, centre) > 0 ? 1 : -1);
    faces.insert(key);
  }
  return faces;
}

TEST_F(CreateCommandTest, SeparateSurfacesCoverTheFacesOfTheSameBox) {
  cubeDefaults.separateSurfaces = 1;
  ASSERT_EQ(CmdCube(&document, nullptr), 1);
  SceneObject* parent = document.GetFirstObject();
  EXPECT_EQ(parent->GetPointCount(), 0);
  EXPECT_EQ(document.GetActiveObject(), parent);
  EXPECT_EQ(ChildNames(parent),
            (std::vector<std::string>{"Face 1", "Face 2", "Face 3", "Face 4", "Face 5", "Face 6"}));
  std::set<std::vector<int32_t>> faces;
  for (SceneObject* face = parent->GetDown(); face; face = face->GetNext()) {
    for (const auto& f : WorldFaces(face)) faces.insert(f);
  }
  // The reference box has the cube's default edge of 200. It never enters the document, so
  // ObjectPtr holds it.
  testing::ObjectPtr box(MakeBoxMesh("Box", 200, 200, 200));
  EXPECT_EQ(faces, WorldFaces(box.get()));
}

// EnclosedVolume is signed. A face turned the wrong way would subtract its share and miss the
// expected volume, and a solid turned inside out as a whole would show in the sign.
TEST_F(CreateCommandTest, ClosedSolidsEncloseTheirVolumeWithEveryFaceTurnedAlike) {
  cuboidDefaults.x = 10;
  cuboidDefaults.y = 20;
  cuboidDefaults.z = 30;
  pyramidDefaults.width = 60;
  pyramidDefaults.height = 90;
  const struct {
    Command command;
    double volume;
  } cases[] = {{&CmdCube, 200.0 * 200 * 200}, {&CmdCuboid, 10.0 * 20 * 30}, {&CmdPyramid, 60.0 * 60 * 90 / 3}};
  double sign = 0;
  for (const auto& c : cases) {
    ASSERT_EQ(c.command(&document, nullptr), 1);
    const double v = EnclosedVolume(document.GetFirstObject());
    EXPECT_NEAR(std::fabs(v), c.volume, c.volume * 1e-6) << document.GetFirstObject()->GetName();
    // The first solid sets the reference sign, and the others have to agree with it. Which sign
    // that is does not matter.
    if (sign == 0) sign = v;
    EXPECT_GT(v * sign, 0) << document.GetFirstObject()->GetName();
  }
}

TEST_F(CreateCommandTest, PlaneQuadranglesTileItsRectangle) {
  planeDefaults.widthSegments = 1;
  planeDefaults.depthSegments = 1;
  ASSERT_EQ(CmdPlane(&document, nullptr), 1);
  SceneObject* unit = document.GetFirstObject();
  EXPECT_EQ(Counts(unit), (std::vector<int32_t>{4, 4, 0, 1}));
  const Quadrangle& q = unit->GetQuadrangles()[0];
  EXPECT_EQ(std::vector<int32_t>({q.a, q.b, q.c, q.d}), std::vector<int32_t>({1, 3, 2, 0}));

  // The one by one grid set above has to be cleared before the record is filled and changed again.
  planeDefaults = {};
  FillPlaneDefaults(&planeDefaults);
  planeDefaults.width = 600;
  planeDefaults.depth = 400;
  planeDefaults.widthSegments = 3;
  planeDefaults.depthSegments = 5;
  ASSERT_EQ(CmdPlane(&document, nullptr), 1);
  SceneObject* plane = document.GetFirstObject();
  // With 3 by 5 segments there are 4 * 6 = 24 points, 3 * 6 + 5 * 4 = 38 edges and 3 * 5 = 15
  // quadrangles.
  EXPECT_EQ(Counts(plane), (std::vector<int32_t>{24, 38, 0, 15}));
  ASSERT_NE(plane->GetTag(TAG_UV), nullptr);
  double area = 0;
  const Vector* p = plane->GetPoints();
  for (int32_t i = 0; i < plane->GetQuadrangleCount(); ++i) {
    const Quadrangle& f = plane->GetQuadrangles()[i];
    const int32_t c[4] = {f.a, f.b, f.c, f.d};
    double twice = 0;  // shoelace in the x-z plane
    // The sum is twice the signed area, so its sign gives the turning direction. Each of the 15
    // cells measures 200 by 80, or 16000, and together they make the 240000 expected below.
    for (int32_t k = 0; k < 4; ++k) twice += double(p[c[k]].x) * p[c[(k + 1) % 4]].z - double(p[c[(k + 1) % 4]].x) * p[c[k]].z;
    EXPECT_LT(twice, 0) << "quadrangle " << i << " turns the other way";
    area += std::fabs(twice) / 2;
  }
  for (int32_t i = 0; i < plane->GetPointCount(); ++i) {
    EXPECT_LE(std::fabs(p[i].x), 300.0f);
    EXPECT_LE(std::fabs(p[i].z), 200.0f);
    EXPECT_EQ(p[i].y, 0.0f);
  }
  // The area alone could also be reached by cells reaching outside the rectangle, which the bounds
  // checked in the loop above rule out.
  EXPECT_NEAR(area, 600.0 * 400, 1e-3);
}

TEST_F(CreateCommandTest, TorusPointsLieOnItsPipe) {
  torusDefaults.ringSegments = 3;
  torusDefaults.pipeSegments = 3;
  ASSERT_EQ(CmdTorus(&document, nullptr), 1);
  // The grid closes in both directions, so no extra row of points is needed: 3 * 3 = 9 points, as
  // many quadrangles and twice as many edges.
  EXPECT_EQ(Counts(document.GetFirstObject()), (std::vector<int32_t>{9, 18, 0, 9}));

  FillTorusDefaults(&torusDefaults);
  ASSERT_EQ(CmdTorus(&document, nullptr), 1);
  SceneObject* torus = document.GetFirstObject();
  EXPECT_EQ(Counts(torus), (std::vector<int32_t>{288, 576, 0, 288}));
  for (int32_t i = 0; i < torus->GetPointCount(); ++i) {
    const Vector& p = torus->GetPoints()[i];
    // This is the distance from the ring's centre line, measured in the plane through the y axis:
    // the ring radius of 200 is taken off the distance from that axis. Together with y it must
    // give the pipe radius of 50, as for the point (250, 0, 0).
    const double fromAxis = std::hypot(double(p.x), double(p.z)) - 200.0;
    EXPECT_NEAR(std::hypot(fromAxis, double(p.y)), 50.0, 1e-3) << i;
  }
  auto* uv = static_cast<UVTag*>(torus->GetTag(TAG_UV));
  ASSERT_NE(uv, nullptr);
  EXPECT_EQ(uv->xCyclic + uv->yCyclic, 2);
  // Every edge is a side of exactly two quadrangles: the surface is closed.
  std::set<std::pair<int32_t, int32_t>> edges;
  for (const auto& e : EdgeList(torus)) edges.insert(e);
  // 288 quadrangles have 1152 sides, and if each edge is shared by two of them, 576 different
  // edges remain. The set would drop duplicates and so fall short of that.
  EXPECT_EQ(edges.size(), 576u);
  // The edges stored by the command were copied to a set before this call, because the list is
  // read from the same object again afterwards. Both must hold the same pairs, in whatever order.
  ASSERT_EQ(BuildEdges(torus), 1);
  std::set<std::pair<int32_t, int32_t>> built;
  for (const auto& e : EdgeList(torus)) built.insert(e);
  EXPECT_EQ(edges, built);
}

TEST_F(CreateCommandTest, CylinderCapsAndConeBaseAreChildrenOfTheMantle) {
  ASSERT_EQ(CmdCylinder(&document, nullptr), 1);
  SceneObject* cylinder = document.GetFirstObject();
  EXPECT_EQ(document.GetActiveObject(), cylinder);
  EXPECT_EQ(ChildNames(cylinder), (std::vector<std::string>{"Cap 1", "Cap 2"}));
  EXPECT_EQ(cylinder->GetDown()->GetPosition().y, -100.0f);
  // 24 segments give two rings of 24 points, 24 edges in each ring plus 24 along the side, and 24
  // quadrangles. The caps have their own points and are not counted here.
  EXPECT_EQ(Counts(cylinder), (std::vector<int32_t>{48, 72, 0, 24}));
  auto* uv = static_cast<UVTag*>(cylinder->GetTag(TAG_UV));
  ASSERT_NE(uv, nullptr);
  // The mapping wraps around the circumference but not along the height.
  EXPECT_EQ(uv->xCyclic, 1);
  EXPECT_EQ(uv->yCyclic, 0);
  auto* smoothing = static_cast<SmoothingTag*>(cylinder->GetTag(TAG_SMOOTHING));
  ASSERT_NE(smoothing, nullptr);
  EXPECT_EQ(smoothing->angle, 0.0f);
  // Closed with its caps: the caps face away from the mantle.
  double volume = EnclosedVolume(cylinder);
  for (SceneObject* cap = cylinder->GetDown(); cap; cap = cap->GetNext()) {
    testing::ObjectPtr moved(cap->Clone(0, nullptr, 0));
    // The points of a cap are relative to its own position, so a copy is shifted to where the cap
    // sits on the mantle. The cap in the document stays unchanged.
    for (int32_t i = 0; i < moved->GetPointCount(); ++i) moved->GetPoints()[i].y += cap->GetPosition().y;
    volume += EnclosedVolume(moved.get());
  }
  // The exact value is that of a prism over 24 triangles and not of a round cylinder: 24 * 0.5 *
  // 50 * 50 * sin(15 degrees) * 200 is about 1552914, against 1570796 for the circle.
  const double exact = 24 * 0.5 * 50.0 * 50.0 * std::sin(2 * 3.141592653589793 / 24) * 200.0;
  EXPECT_NEAR(std::fabs(volume), exact, exact * 1e-5);

  cylinderDefaults.caps = 0;
  ASSERT_EQ(CmdCylinder(&document, nullptr), 1);
  EXPECT_EQ(document.GetFirstObject()->GetDown(), nullptr);

  ASSERT_EQ(CmdCone(&document, nullptr), 1);
  SceneObject* cone = document.GetFirstObject();
  EXPECT_EQ(ChildNames(cone), (std::vector<std::string>{"Base"}));
  // 24 rim points and the apex, 24 rim edges and 24 edges to the apex. The apex is stored last, at
  // index 24, which the next checks rely on.
  EXPECT_EQ(Counts(cone), (std::vector<int32_t>{25, 48, 24, 0}));
  EXPECT_EQ(cone->GetPoints()[24].y, 100.0f);
  EXPECT_EQ(cone->GetPoints()[0].y, -100.0f);
}

TEST_F(CreateCommandTest, FlatShapesAndTheSurfaceSphere) {
  const struct {
    Command command;
    std::string name;
    std::vector<int32_t> counts;
  } cases[] = {
      {&CmdDisc, "Disc", {25, 48, 24, 0}},
      {&CmdTriangle, "Triangle", {3, 3, 1, 0}},
      {&CmdRectangle, "Rectangle", {4, 4, 0, 1}},
      {&CmdEmptyObject, "Empty", {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.command(&document, nullptr), 1) << c.name;
    EXPECT_EQ(document.GetFirstObject()->GetName(), c.name);
    EXPECT_EQ(Counts(document.GetFirstObject()), c.counts) << c.name;
  }
  sphereDefaults.segments = 7;
  StrCopyBounded(sphereDefaults.name, "Ball", kCommandNameLength);
  ASSERT_EQ(CmdSurfaceSphere(&document, nullptr), 1);
  SceneObject* sphere = document.GetFirstObject();
  EXPECT_STREQ(sphere->GetName(), "Ball");
  // The counts are those of a sphere with 8 segments although 7 were set: 3 rings of 8 points and
  // 2 poles make 26, 24 ring edges and 32 between the rings and poles make 56, with 16 triangles
  // at the poles and 16 quadrangles between the rings.
  EXPECT_EQ(Counts(sphere), (std::vector<int32_t>{26, 56, 16, 16}));
  EXPECT_EQ(document.GetActiveObject(), sphere);
}

// Every create command, failing at each allocation in turn, answers 0 and leaves
// the document, its active object and its undo list as they were.
TEST_F(CreateCommandTest, FailedAllocationsLeaveTheDocumentUnchanged) {
  const struct {
    Command command;
    const char* name;
  } commands[] = {
      {&CmdEmptyObject, "Empty"}, {&CmdCube, "Cube"},     {&CmdCuboid, "Cuboid"},     {&CmdPyramid, "Pyramid"},
      {&CmdCylinder, "Cylinder"}, {&CmdCone, "Cone"},     {&CmdDisc, "Disc"},         {&CmdTorus, "Torus"},
      {&CmdPlane, "Plane"},       {&CmdSurfaceSphere, "Sphere"}, {&CmdTriangle, "Triangle"},
      {&CmdRectangle, "Rectangle"}, {&CmdFractal, "Fractal"},
  };
  // With separate surfaces the cube consists of a parent and six children, so an allocation can
  // also fail when part of the hierarchy already exists.
  cubeDefaults.separateSurfaces = 1;
  // The command runs again for each allocation that fails, so the fractal is kept small.
  fractalDefaults.subdivisions = 2;
  SceneObject* existing = CreatePolygonObject("Existing", 0, 0, 0, 0);
  document.InsertObject(existing, nullptr, nullptr, 0);
  document.SetActiveObject(existing);
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    // The result is the number of runs that failed. Requiring two or more shows that failures were
    // really provoked and the command did not simply succeed at once.
    EXPECT_GE(FailedRunsChangeNothing(c.command), 2);
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{c.name, "Existing"})) << c.name;
    // The helper ends with a successful run whose object is still in the document. Undoing it
    // gives the next command the same starting state, with Existing alone and active.
    document.GetUndoBuffer()->Undo();
    EXPECT_EQ(document.GetActiveObject(), existing) << c.name;
  }
}

}  // namespace primitive_commands_test
}  // namespace
}  // namespace vorlan
