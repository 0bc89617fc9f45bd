/*
 * Checks the sweep mesh, the contour groups, the cap and rounding helpers and the generator
 * commands against counts, positions and signed volumes worked out by hand. A command test sets
 * fields of a global record, puts splines into the fixture's document, makes an object active,
 * runs the command and takes the new active object as the result. The records are shared between
 * tests; the fixture resets them around each test, but inside one test a setting stays until it is
 * overwritten. Points and faces are compared in world space, since a result can have an origin of
 * its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "geometry/boolean/boolean_test_support.h"
#include "geometry/generators/caps_rounding.h"
#include "geometry/generators/contour_groups.h"
#include "geometry/generators/extrude_object.h"
#include "geometry/generators/generator_settings.h"
#include "geometry/generators/generator_test_support.h"
#include "geometry/generators/lathe_object.h"
#include "geometry/generators/loft_object.h"
#include "geometry/generators/path_object.h"
#include "geometry/generators/skin_object.h"
#include "geometry/generators/sweep_mesh.h"
#include "geometry/outline_normal.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_test_support.h"
#include "geometry/spline/spline_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/prompt.h"
#include "platform/os/res_string.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {
namespace {
namespace generators_test {

using testing::MakeSpline;

// Runs counter-clockwise in x-y, so bodies swept from it face inwards and have a negative signed
// volume. Reversed gives the opposite turn.
const std::vector<Vector> kSquare = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};

// Hands back a spline that nothing owns yet: release() gives up the smart pointer, and the caller
// has to insert the spline into the document or under another object. INT_NONE keeps the contour
// to the given points, which is why the expected counts below are plain multiples of the point
// count.
SplineObject* NewSpline(const std::vector<Vector>& points, int32_t closed, const char* name = "Spline") {
  SplineObject* s = MakeSpline(points, SPL_LINEAR, closed).release();
  SplineData data = s->data;
  data.inter = INT_NONE;
  SetSplineData(s, data);
  s->SetName(name);
  return s;
}

// One entry per contour: the points with fractions l / count.
struct GroupFixture {
  ContourGroup* group = nullptr;
  // Lays the group out by hand, without a spline or a document. Nothing sets count before it is
  // incremented, nor the array pointers that are not filled, so this relies on MemAlloc returning
  // zeroed memory.
  explicit GroupFixture(const std::vector<std::vector<Vector>>& contours, bool fractions = true) {
    group = static_cast<ContourGroup*>(MemAlloc(int32_t(sizeof(ContourGroup)), kGroupTag));
    for (const auto& c : contours) {
      ContourEntry& e = group->entries[group->count++];
      e.count = int32_t(c.size());
      e.points = static_cast<Vector*>(MemAllocArray(e.count, int32_t(sizeof(Vector)), kPointsTag));
      for (int32_t i = 0; i < e.count; ++i) e.points[i] = c[i];
      // Without fractions the pointer stays null, which lets a test see how the mesh builder copes
      // with their absence. With them, four points get 0, 0.25, 0.5 and 0.75; 1 is not reached,
      // because it would be the first point again.
      if (fractions) {
        e.fractions = static_cast<float*>(MemAllocArray(e.count, int32_t(sizeof(float)), kValuesTag));
        for (int32_t i = 0; i < e.count; ++i) e.fractions[i] = float(i) / float(e.count);
      }
    }
  }
  ~GroupFixture() { FreeContourGroups(&group); }
};

// Keeps the order of the object's points, so in a swept body point l of ring k is found at k *
// (points per ring) + l.
std::vector<Vector> GlobalPoints(SceneObject* o) {
  Matrix m;
  o->GetGlobalMatrix(m);
  std::vector<Vector> out;
  for (int32_t i = 0; i < o->GetPointCount(); ++i) {
    Vector p = o->GetPoints()[i];
    p.MulMatrix(m);
    out.push_back(p);
  }
  return out;
}

// The order is points, edges, triangles, quadrangles, and the expected lists below are written in
// it.
std::vector<int32_t> Counts(SceneObject* o) {
  return {o->GetPointCount(), o->GetEdgeCount(), o->GetTriangleCount(), o->GetQuadrangleCount()};
}

// The body's faces (and its caps') in world space.
std::vector<testing::WorldTriangle> Faces(SceneObject* body) {
  std::vector<testing::WorldTriangle> faces;
  testing::CollectWorldTriangles(body, false, &faces);
  return faces;
}

// The object must carry a UV tag, since the lookup is used unchecked. The tests index the result
// by point.
const UVCoord* UVs(SceneObject* o) {
  return static_cast<const UVCoord*>(o->GetTag(TAG_UV)->GetData());
}

// ---- Sweep mesh ----

TEST(SweepMesh, ClosedSquareInTwoAndThreeRings) {
  // The plain TEST cases have no fixture to register the object types, so each does it before it
  // creates a mesh.
  testing::RegisterPolygonTestTypes();
  GroupFixture f({kSquare});
  // Two rings of four points have 4 edges around each ring and 4 between them: 8 points, 12 edges,
  // 4 quadrangles. With as many segments as rings the sweep closes: three rings have 12 edges
  // around and 12 along, and 12 quadrangles.
  const struct {
    int32_t rings, segments;
    std::vector<int32_t> counts;
    int32_t yCyclic;
  } cases[] = {{2, 1, {8, 12, 0, 4}, 0}, {3, 3, {12, 24, 0, 12}, 1}};
  for (const auto& c : cases) {
    PolygonObject* mesh = BuildSweepMesh("Sweep", f.group, 1, c.rings, c.segments, 0, nullptr);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(Counts(mesh), c.counts);
    auto* tag = static_cast<UVTag*>(mesh->GetTag(TAG_UV));
    EXPECT_EQ(tag->xCyclic, 1);
    EXPECT_EQ(tag->yCyclic, c.yCyclic);
    const UVCoord* uv = UVs(mesh);
    for (int32_t k = 0; k < c.rings; ++k) {
      for (int32_t l = 0; l < 4; ++l) {
        EXPECT_FLOAT_EQ(uv[k * 4 + l].u, l * 0.25f);
        // v falls from 1 on ring 0. An open sweep of one segment ends at 0, but the closed one
        // stops at 1/3, because its last segment leads back to ring 0.
        EXPECT_FLOAT_EQ(uv[k * 4 + l].v, float(c.segments - k) / float(c.segments));
      }
    }
    // Every quadrangle joins ring k to ring k + 1 (mod rings); the last row of
    // the closed sweep ends on ring 0.
    const Quadrangle* q = mesh->GetQuadrangles();
    for (int32_t i = 0; i < mesh->GetQuadrangleCount(); ++i) {
      const int32_t k = q[i].a / 4;
      EXPECT_EQ(q[i].b / 4, (k + 1) % c.rings);
      EXPECT_EQ(q[i].c / 4, (k + 1) % c.rings);
      EXPECT_EQ(q[i].d / 4, k);
    }
    if (c.rings == 3) {
      EXPECT_EQ(q[11].b / 4, 0);
    }
    // The mesh was not put into a document, so the test has to delete it.
    mesh->Delete(1);
  }
}

TEST(SweepMesh, OpenContourSplitAndSeveralContours) {
  testing::RegisterPolygonTestTypes();
  // Three points in an open contour have two sides. Two rings make 6 points, 2 x 2 edges around
  // plus 3 across = 7, and 2 quadrangles. Splitting turns these into 4 triangles and adds a
  // diagonal to each, which makes 9 edges.
  GroupFixture open({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}});
  PolygonObject* mesh = BuildSweepMesh("Open", open.group, 0, 2, 1, 0, nullptr);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(Counts(mesh), (std::vector<int32_t>{6, 7, 0, 2}));
  mesh->Delete(1);
  mesh = BuildSweepMesh("Split", open.group, 0, 2, 1, 1, nullptr);
  EXPECT_EQ(Counts(mesh), (std::vector<int32_t>{6, 9, 4, 0}));
  mesh->Delete(1);

  // Two contours: the second's block starts after the first's rings, and no
  // element strays into the other block.
  GroupFixture two({kSquare, {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}}});
  // The counts are the sums of both contours: 8 + 6 points, 12 + 9 edges, 4 + 3 quadrangles. The
  // square's two rings take up the points 0 to 7, so its quadrangles 0 to 3 must stay below 8 and
  // the triangle's 4 to 6 at 8 or above.
  mesh = BuildSweepMesh("Two", two.group, 1, 2, 1, 0, nullptr);
  EXPECT_EQ(Counts(mesh), (std::vector<int32_t>{14, 21, 0, 7}));
  const Quadrangle* q = mesh->GetQuadrangles();
  for (int32_t i = 0; i < 7; ++i) {
    const bool second = i >= 4;
    for (int32_t index : {q[i].a, q[i].b, q[i].c, q[i].d}) EXPECT_EQ(index >= 8, second) << i;
  }
  mesh->Delete(1);
}

TEST(SweepMesh, DegenerateInputsGiveFiniteUVs) {
  testing::RegisterPolygonTestTypes();
  // Two inputs that invite a division by zero: a single point without fractions, whose contour has
  // no length, and one ring with zero segments, where v would be 0 / 0. The second is expected to
  // give v = 1, the usual value of ring 0.
  GroupFixture one({{{5, 5, 5}}}, false);
  PolygonObject* mesh = BuildSweepMesh("One", one.group, 0, 2, 1, 0, nullptr);
  ASSERT_TRUE(mesh);
  GroupFixture square({kSquare}, false);
  PolygonObject* flat = BuildSweepMesh("Flat", square.group, 1, 1, 0, 0, nullptr);
  ASSERT_TRUE(flat);
  for (SceneObject* o : {static_cast<SceneObject*>(mesh), static_cast<SceneObject*>(flat)}) {
    for (int32_t i = 0; i < o->GetPointCount(); ++i) {
      EXPECT_TRUE(std::isfinite(UVs(o)[i].u));
      EXPECT_TRUE(std::isfinite(UVs(o)[i].v));
    }
  }
  EXPECT_EQ(UVs(flat)[0].v, 1.0f);
  mesh->Delete(1);
  flat->Delete(1);
}

// Counts that a 32-bit product would wrap into a small number must be refused.
TEST(SweepMesh, CountsAreCheckedInSixtyFourBits) {
  // Only the count of the entry is filled in, because CountSweepMesh is to work from numbers
  // alone; no point array of these sizes exists.
  auto* group = static_cast<ContourGroup*>(MemAlloc(int32_t(sizeof(ContourGroup)), kGroupTag));
  group->count = 1;
  // A closed contour has (rings + segments) x points edges, so the first case has 19 x 100,000,000
  // and the second 19 x 50,000,000. The third has 4,295,399,497 points, which 32 bits would cut
  // down to 432,201, a number that looks harmless.
  const struct {
    int32_t points, rings;
    int32_t accepted;
  } cases[] = {
      {100000000, 10, 0},    // 1e9 points exactly, but 1.9e9 edges
      {50000000, 10, 1},     // 5e8 points, 9.5e8 edges
      {429497, 10001, 0},    // 4.3e9 points, wraps to a small count in 32 bits
      {2000000000, 2, 0},
  };
  for (const auto& c : cases) {
    group->entries[0].count = c.points;
    SweepCounts n;
    EXPECT_EQ(CountSweepMesh(group, 1, c.rings, c.rings - 1, 0, &n), c.accepted) << c.points;
  }
  // The entry owns no arrays, so its count goes back to 0 and the group is freed as a plain block.
  group->entries[0].count = 0;
  MemFree(group);
}

// ---- Gathering ----

class GeneratorTest : public testing::GeneratorCommandTest {
 protected:
  // Without a parent the square goes to the top level of the document. The document owns it
  // afterwards.
  SplineObject* AddSquare(SceneObject* parent = nullptr, const char* name = "Square") {
    SplineObject* s = NewSpline(kSquare, 1, name);
    document.InsertObject(s, parent, nullptr, 0);
    return s;
  }
  // Answers null when the command refuses. Otherwise it relies on the command having made its
  // result the active object, as do the helpers for the other generators below. The settings are
  // left as the test set them.
  SceneObject* Extrude(SceneObject* active) {
    document.SetActiveObject(active);
    if (!CmdExtrudeObject(&document, nullptr)) return nullptr;
    return document.GetActiveObject();
  }
};

// The fifth point lies 0.00005 from the first and the spline is flagged open, so only the distance
// shows that the outline closes. The plain call drops that point and leaves four; the call with 1
// as its second argument keeps all five.
TEST_F(GeneratorTest, ClosingDuplicateIsDroppedUnlessEqualizing) {
  std::vector<Vector> points = kSquare;
  points.push_back({0.00005f, 0, 0});
  SplineObject* s = NewSpline(points, 0);
  document.InsertObject(s, nullptr, nullptr, 0);
  ContourGroup* groups = BuildContourGroups(s, 0, 1, 1);
  ASSERT_TRUE(groups);
  EXPECT_EQ(groups->entries[0].count, 4);
  EXPECT_TRUE(groups->entries[0].parameters);
  FreeContourGroups(&groups);
  groups = BuildContourGroups(s, 1, 0, 0);
  EXPECT_EQ(groups->entries[0].count, 5);
  FreeContourGroups(&groups);
}

// The hole hangs under the outline and shares its group as entry 1, while the sibling starts a
// second group. The dot product of the two outline normals is positive only if hole and outline
// turn the same way after gathering.
TEST_F(GeneratorTest, GroupsPerTreeWithHolesTurnedAndTheLimitOfEntries) {
  SceneObject* holder = CreatePolygonObject("Holder", 0, 0, 0, 0);
  document.InsertObject(holder, nullptr, nullptr, 0);
  SplineObject* outline = AddSquare(holder, "Outline");
  // The hole runs clockwise: it must come out turned like its outline.
  SplineObject* hole = NewSpline({{10, 10, 0}, {10, 20, 0}, {20, 20, 0}, {20, 10, 0}}, 1, "Hole");
  hole->InsertUnder(outline);
  SplineObject* other = NewSpline(kSquare, 1, "Other");
  other->InsertAfter(outline);
  ContourGroup* groups = BuildContourGroups(holder, 0, 0, 1);
  ASSERT_TRUE(groups && groups->next);
  EXPECT_EQ(groups->count, 2);
  EXPECT_EQ(groups->entries[1].spline, hole);
  EXPECT_EQ(groups->next->entries[0].spline, other);
  EXPECT_FALSE(groups->next->next);
  const ContourEntry& h = groups->entries[1];
  EXPECT_EQ(h.points[1].x, 20.0f);  // reversed: (10,10) (20,10) (20,20) (10,20)
  EXPECT_GT(VectorDot(ComputeOutlineNormal(h.points, h.count),
                      ComputeOutlineNormal(groups->entries[0].points, 4)),
            0.0f);
  FreeContourGroups(&groups);

  // A tree of 1,200 splines keeps its first 1,000.
  for (int32_t i = 1; i < 1200; ++i) NewSpline(kSquare, 1, "Child")->InsertUnder(other);
  // The loop adds 1,199 children and the root itself is the 1,200th spline. Gathering must stop at
  // the size of the entry array instead of writing past it.
  groups = BuildContourGroups(other, 0, 0, 0);
  ASSERT_TRUE(groups);
  EXPECT_EQ(groups->count, ContourGroup::kMaxEntries);
  FreeContourGroups(&groups);
}

TEST_F(GeneratorTest, CopyIsDeepAndRemovalRebuildsEveryArray) {
  // The points are a, a, b, c, c moved by 0.00001, and a again. The second a, the near copy of c
  // and the closing a go, so a, b and c remain. The fraction kept for c must be the one at old
  // index 3, 3/6 = 0.5, which shows that the arrays shrink in step. The original still counts six
  // points, so the copy shared none of its arrays.
  GroupFixture f({{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0.00001f}, {0, 0, 0}}});
  ContourGroup* copy = CopyContourGroups(f.group, 1);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->entries[0].points, f.group->entries[0].points);
  ASSERT_EQ(RemoveDuplicatePoints(copy), 1);
  EXPECT_EQ(copy->entries[0].count, 3);
  EXPECT_EQ(copy->entries[0].fractions[2], f.group->entries[0].fractions[3]);
  EXPECT_EQ(f.group->entries[0].count, 6);
  FreeContourGroups(&copy);
  // All points coincident: one stays.
  GroupFixture same({{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}});
  RemoveDuplicatePoints(same.group);
  EXPECT_EQ(same.group->entries[0].count, 1);
}

// ---- Extrude ----

TEST_F(GeneratorTest, ExtrudeSquareAtTheDefaults) {
  SplineObject* s = AddSquare();
  SceneObject* body = Extrude(s);
  ASSERT_TRUE(body);
  EXPECT_STREQ(body->GetName(), "Extrude Object");
  // One step makes two rings of four points, at z = 0 and at z = 20 by the default path, joined by
  // four quadrangles. The caps are off by default, so nothing hangs under the body.
  EXPECT_EQ(Counts(body), (std::vector<int32_t>{8, 12, 0, 4}));
  EXPECT_FALSE(body->GetDown());
  EXPECT_EQ(document.GetFirstObject(), body);
  EXPECT_EQ(document.GetUndoBuffer()->GetLastEntry()->kind, 10);
  EXPECT_TRUE(body->GetTag(TAG_SMOOTHING));
  const std::vector<Vector> p = GlobalPoints(body);
  for (int32_t l = 0; l < 4; ++l) {
    testing::ExpectNear(p[l], kSquare[l], 1e-3f, "ring 0");
    testing::ExpectNear(p[4 + l], Vector(kSquare[l].x, kSquare[l].y, 20), 1e-3f, "ring 1");
  }
  // The cursor is checked after successes and refusals alike, since a command that left early
  // without restoring it would otherwise go unnoticed.
  EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW);
}

TEST_F(GeneratorTest, ExtrudeFollowsTheSplinesFrameButNotItsScale) {
  // Three steps divide the depth of 20 into thirds of 6.6667. The scaled spline must still give a
  // depth of 20 and not 40, and the turned one must carry the extrusion round with its z axis.
  const struct {
    const char* what;
    int32_t steps;
    Vector scale;
    float pitch;
    std::vector<float> depths;  // along the spline's own z, per ring
  } cases[] = {
      {"steps 3", 3, {1, 1, 1}, 0, {0, 6.6667f, 13.3333f, 20}},
      {"scaled", 1, {2, 2, 2}, 0, {0, 20}},
      {"turned", 1, {1, 1, 1}, 1.5707963f, {0, 20}},
  };
  for (const auto& c : cases) {
    extrudeSettings.steps = c.steps;
    SplineObject* s = AddSquare();
    s->SetScale(c.scale.x, c.scale.y, c.scale.z);
    s->SetRotation(0, c.pitch, 0);
    SceneObject* body = Extrude(s);
    ASSERT_TRUE(body) << c.what;
    ASSERT_EQ(body->GetPointCount(), 4 * int32_t(c.depths.size())) << c.what;
    Matrix m;
    s->GetGlobalMatrix(m);
    Vector axis;
    // The axis of a scaled spline has the length 2, so it is normalized first; otherwise the
    // projected depths would come out doubled.
    Vector::Normalized(axis, m.v3);
    const std::vector<Vector> p = GlobalPoints(body);
    for (size_t k = 0; k < c.depths.size(); ++k) {
      Vector d;
      VectorSub(d, p[k * 4], p[0]);
      EXPECT_NEAR(VectorDot(d, axis), c.depths[k], 1e-3) << c.what << " ring " << k;
    }
  }
}

TEST_F(GeneratorTest, TwoTreesGoUnderAContainer) {
  // Two sibling splines under the holder are two separate trees. Each becomes a body named after
  // its spline, and the command's own name goes to the container, which has no points itself.
  SceneObject* holder = CreatePolygonObject("Holder", 0, 0, 0, 0);
  document.InsertObject(holder, nullptr, nullptr, 0);
  SplineObject* a = AddSquare(holder, "First");
  SplineObject* b = NewSpline(kSquare, 1, "Second");
  b->InsertAfter(a);
  b->SetPosition(300, 0, 0);
  SceneObject* container = Extrude(holder);
  ASSERT_TRUE(container);
  EXPECT_STREQ(container->GetName(), "Extrude Object");
  EXPECT_EQ(ChildNames(container), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(container->GetPointCount(), 0);
  // Centred between the two bodies (x 0..400).
  EXPECT_NEAR(container->GetPosition().x, 200.0f, 1e-3);
  // Taken in world space, the second body must still start at x = 300, so the container's offset
  // has to be balanced in its children.
  const std::vector<Vector> p = GlobalPoints(container->GetDown()->GetNext());
  testing::ExpectNear(p[0], Vector(300, 0, 0), 1e-3f, "second body");
}

// A polygon object without points is no contour. The refusal must leave no trace: no new object,
// no undo step and the arrow cursor.
TEST_F(GeneratorTest, NothingToExtrudeAnswersZero) {
  SceneObject* lone = CreatePolygonObject("Lone", 0, 0, 0, 0);
  document.InsertObject(lone, nullptr, nullptr, 0);
  EXPECT_FALSE(BuildContourGroups(lone, 0, 0, 1));
  EXPECT_FALSE(Extrude(lone));
  EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Lone"}));
  EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0);
  EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW);
}

// Any spline with a point is a contour, so even these make a body, which
// becomes the active object.
TEST_F(GeneratorTest, BadSplinesStillGiveABody) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<Vector>> shapes = {
      {{nan, 0, 0}, {1, 0, 0}, {1, 1, 0}},
      {{1e30f, 0, 0}, {-1e30f, 1e30f, 0}, {0, -1e30f, 0}},
      {{1, 1, 1}},
      {{0, 0, 0}, {1, 0, 0}},
      {{3, 3, 3}, {3, 3, 3}, {3, 3, 3}, {3, 3, 3}},
  };
  // Caps and roundings are switched on at both ends so that the bad contours also pass through the
  // inset and triangulation steps, not just through the sweep.
  extrudeSettings.caps.closeStart = extrudeSettings.caps.closeEnd = 1;
  extrudeSettings.caps.roundStart = extrudeSettings.caps.roundEnd = 1;
  for (size_t i = 0; i < shapes.size(); ++i) {
    SplineObject* s = NewSpline(shapes[i], 1, "Bad");
    document.InsertObject(s, nullptr, nullptr, 0);
    document.SetActiveObject(s);
    EXPECT_EQ(CmdExtrudeObject(&document, nullptr), 1) << i;
    EXPECT_NE(document.GetActiveObject(), s) << i;
    EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW) << i;
  }
}

TEST_F(GeneratorTest, FailedAllocationsLeaveTheDocumentUnchanged) {
  SplineObject* s = AddSquare();
  document.SetActiveObject(s);
  // Two steps, two caps and a rounding give the command several objects to build, so failures can
  // strike at stages well after the first allocation.
  extrudeSettings.steps = 2;
  extrudeSettings.caps.closeStart = extrudeSettings.caps.closeEnd = 1;
  extrudeSettings.caps.roundStart = 1;
  EXPECT_GE(FailedRunsChangeNothing(&CmdExtrudeObject), 10);
}

// ---- Caps and roundings ----

TEST_F(GeneratorTest, CapsOnBothEndsAndNoneOnAnOpenSpline) {
  extrudeSettings.caps.closeStart = extrudeSettings.caps.closeEnd = 1;
  SceneObject* body = Extrude(AddSquare());
  ASSERT_TRUE(body);
  std::vector<std::string> names = ChildNames(body);
  // The names are sorted because the order of the caps among the children is no part of what is
  // tested.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Cap 1", "Cap 2"}));
  for (SceneObject* cap = body->GetDown(); cap; cap = cap->GetNext())
    EXPECT_EQ(Counts(cap), (std::vector<int32_t>{4, 5, 2, 0}));

  // The cap switches from above are still on. An open spline bounds no area, so it gets neither
  // caps nor roundings, and its two rings have 2 x 3 + 4 = 10 edges and 3 quadrangles.
  extrudeSettings.caps.roundStart = extrudeSettings.caps.roundEnd = 1;
  SplineObject* open = NewSpline(kSquare, 0, "Open");
  document.InsertObject(open, nullptr, nullptr, 0);
  body = Extrude(open);
  ASSERT_TRUE(body);
  EXPECT_FALSE(body->GetDown());
  EXPECT_EQ(Counts(body), (std::vector<int32_t>{8, 10, 0, 3}));
}

TEST_F(GeneratorTest, RoundStartBlowsTheBodyOut) {
  CapsSettings& caps = extrudeSettings.caps;
  // With one step the convex profile is used only at its ends: inset 1 and height 0, then inset 0
  // and height 1. Times the default radius 2, ring 0 lies 2 outside the spline at z = 0, where it
  // meets the body, and ring 1 lies on the spline at z = -2.
  caps.roundStart = 1;
  caps.stepsStart = 1;
  SceneObject* body = Extrude(AddSquare());
  ASSERT_TRUE(body);
  // Both ends inset by the start radius: corners 2 * sqrt 2 out along the diagonals.
  const std::vector<Vector> p = GlobalPoints(body);
  testing::ExpectNear(p[0], Vector(-2, -2, 0), 1e-3f, "start corner");
  testing::ExpectNear(p[6], Vector(102, 102, 20), 1e-3f, "end corner");
  EXPECT_EQ(ChildNames(body), (std::vector<std::string>{"Rounding"}));
  SceneObject* rounding = body->GetDown();
  EXPECT_EQ(rounding->GetPointCount(), 8);  // 2 rings
  // The last ring lies on the spline, moved 2 away from the body.
  const std::vector<Vector> r = GlobalPoints(rounding);
  testing::ExpectNear(r[0], Vector(-2, -2, 0), 1e-3f, "ring 0");
  testing::ExpectNear(r[4], Vector(0, 0, -2), 1e-3f, "ring 1");
}

TEST_F(GeneratorTest, CapHangsUnderTheRoundingAndStepFormsKeepTheirRings) {
  // With both switches on, the cap belongs at the far side of the rounding, so it is a child of
  // the rounding and not of the body.
  CapsSettings& caps = extrudeSettings.caps;
  caps.roundStart = caps.closeStart = 1;
  SceneObject* body = Extrude(AddSquare());
  ASSERT_TRUE(body);
  SceneObject* rounding = body->GetDown();
  ASSERT_TRUE(rounding);
  EXPECT_STREQ(rounding->GetName(), "Rounding");
  EXPECT_EQ(ChildNames(rounding), (std::vector<std::string>{"Cap"}));
  caps.closeStart = 0;
  // The step forms have a fixed number of rings, whatever stepsStart says. The linear form follows
  // it: 10 steps make 11 rings.
  const struct {
    int32_t form, rings;
  } forms[] = {{ROUND_ONE_STEP, 4}, {ROUND_TWO_STEPS, 6}, {ROUND_ENGRAVED, 4}, {ROUND_LINEAR, 11}};
  for (const auto& f : forms) {
    caps.form = f.form;
    caps.stepsStart = 10;
    body = Extrude(AddSquare());
    ASSERT_TRUE(body);
    SceneObject* r = body->GetDown();
    EXPECT_EQ(r->GetPointCount(), 4 * f.rings) << f.form;
    // Faces between coinciding rings are gone.
    EXPECT_LE(r->GetQuadrangleCount() + r->GetTriangleCount(), 4 * (f.rings - 1)) << f.form;
    // At x = 0, 1/3, 2/3 and 1 this form has (inset, height) = (1, 0), (0, 0), (0, 1) and (0, 1).
    // The last two rings coincide, so of three bands with four quadrangles each only two remain,
    // which makes 8.
    if (f.form == ROUND_ONE_STEP) {
      EXPECT_EQ(r->GetQuadrangleCount(), 8);
    }
  }
}

TEST(RoundingProfile, MatchesTheFormTable) {
  const double xs[] = {0.0, 0.2, 1.0 / 3.0, 0.5, 2.0 / 3.0, 1.0};
  const double h = 1.5707963, pi = 3.14159265358979323846;
  // The expected curves are written out here as formulas for x from 0 to 1. In each the inset runs
  // from 1 at the body to 0. The height ends at 1, except for the half circle, which comes back to
  // 0.
  auto expect = [&](int32_t form, double x) -> std::pair<double, double> {
    switch (form) {
      case ROUND_LINEAR: return {1 - x, x};
      case ROUND_CONVEX: return {std::cos(x * h), std::sin(x * h)};
      case ROUND_CONCAVE: return {1 - std::cos((1 - x) * h), 1 - std::sin((1 - x) * h)};
      case ROUND_HALF_CIRCLE: return {(std::cos(x * pi) + 1) * 0.5, std::sin(x * pi) * 0.5};
      default: return {0, 0};
    }
  };
  // The loop counts through the enumeration, so it depends on the four smooth forms having
  // consecutive values.
  for (int32_t form = ROUND_LINEAR; form <= ROUND_HALF_CIRCLE; ++form) {
    for (double x : xs) {
      double inset, height;
      RoundingProfile(form, x, &inset, &height);
      EXPECT_NEAR(inset, expect(form, x).first, 1e-12) << form << " " << x;
      EXPECT_NEAR(height, expect(form, x).second, 1e-12) << form << " " << x;
    }
  }
  // The step forms, written out.
  const struct {
    int32_t form;
    double inset[6], height[6];
  } steps[] = {
      {ROUND_ONE_STEP, {1, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 1}},
      {ROUND_TWO_STEPS, {1, 0.5, 0.5, 0.5, 0, 0}, {0, 0, 0, 0.5, 0.5, 1}},
      {ROUND_ENGRAVED, {1, 0, 0, 0, 0, 0}, {0, 0, 0, -1, -1, -1}},
  };
  // The step values 0, 0.5, 1 and -1 are exact in binary, so they are compared without a
  // tolerance. The samples also fix which side a boundary belongs to: the one-step form already
  // has inset 0 at 1/3 and height 1 at 2/3.
  for (const auto& s : steps) {
    for (int32_t i = 0; i < 6; ++i) {
      double inset, height;
      RoundingProfile(s.form, xs[i], &inset, &height);
      EXPECT_EQ(inset, s.inset[i]) << s.form << " " << xs[i];
      EXPECT_EQ(height, s.height[i]) << s.form << " " << xs[i];
    }
  }
}

TEST_F(GeneratorTest, DifferentRadiiTaperTheWall) {
  CapsSettings& caps = extrudeSettings.caps;
  // When both ends are rounded, each is blown out by its own radius: the corner at (100, 100)
  // moves to 101 at the start and to 103 at the end, so the wall leans. With only one rounding, as
  // in the test above, both ends take the same radius.
  caps.roundStart = caps.roundEnd = 1;
  caps.radiusStart = 1;
  caps.radiusEnd = 3;
  SceneObject* body = Extrude(AddSquare());
  ASSERT_TRUE(body);
  const std::vector<Vector> p = GlobalPoints(body);
  testing::ExpectNear(p[2], Vector(101, 101, 0), 1e-3f, "start");
  testing::ExpectNear(p[6], Vector(103, 103, 20), 1e-3f, "end");
  EXPECT_EQ(ChildNames(body).size(), 2u);
}

// The first entry of a group is the outline and the second a hole. Moving by 1 takes the outline's
// corner from (0, 0) to (-1, -1) and the hole's from (40, 40) to (41, 41): the outline grows while
// the hole shrinks. Flipping swaps a and c of a triangle and b and d of a quadrangle, which
// reverses the turn without changing the set of corners.
TEST(CapsAndRoundings, InsetMovesHolesTheOtherWayAndFlipTurnsFaces) {
  testing::RegisterPolygonTestTypes();
  GroupFixture f({kSquare, {{40, 40, 0}, {60, 40, 0}, {60, 60, 0}, {40, 60, 0}}});
  InsetContours(f.group, 1.0f, 1, 0);
  testing::ExpectNear(f.group->entries[0].points[0], Vector(-1, -1, 0), 1e-4f, "outline out");
  testing::ExpectNear(f.group->entries[1].points[0], Vector(41, 41, 0), 1e-4f, "hole in");

  SceneObject* mesh = CreatePolygonObject("Faces", 4, 0, 1, 1);
  mesh->GetTriangles()[0] = Triangle{0, 1, 2};
  mesh->GetQuadrangles()[0] = Quadrangle{0, 1, 2, 3};
  FlipPolygons(mesh);
  EXPECT_EQ(mesh->GetTriangles()[0].a, 2);
  EXPECT_EQ(mesh->GetTriangles()[0].c, 0);
  EXPECT_EQ(mesh->GetQuadrangles()[0].b, 3);
  EXPECT_EQ(mesh->GetQuadrangles()[0].d, 1);
  mesh->Delete(1);
}

// ---- Lathe ----

const std::vector<Vector> kProfile = {{100, 0, 0}, {200, 0, 0}, {200, 100, 0}, {100, 100, 0}};
constexpr float kPi = 3.14159265f;

class LatheTest : public GeneratorTest {
 protected:
  // Overwrites rotation and subdivisions on each call but leaves movement, scaling and the cap
  // block alone, so a test sets those before it calls this. Each call adds a new profile to the
  // document, and earlier bodies stay there.
  SceneObject* Lathe(float degrees, int32_t subdivisions = 24, const std::vector<Vector>& profile = kProfile,
                     const Vector& at = Vector()) {
    latheSettings.rotation = degrees * kPi / 180.0f;
    latheSettings.subdivisions = subdivisions;
    SplineObject* s = NewSpline(profile, 1, "Profile");
    s->SetPosition(at.x, at.y, at.z);
    document.InsertObject(s, nullptr, nullptr, 0);
    document.SetActiveObject(s);
    if (!CmdLatheObject(&document, nullptr)) return nullptr;
    return document.GetActiveObject();
  }
};

// Works on its own copy, so constants such as kProfile are not changed. The same corners in the
// opposite order turn the faces of the swept body round.
std::vector<Vector> Reversed(std::vector<Vector> points) {
  std::reverse(points.begin(), points.end());
  return points;
}

// Outward faces give a positive signed volume (a cube primitive does). The faces
// turn with the profile: the square as given (counter-clockwise in x-y) faces
// the body inwards, the reversed square outwards. Every side paired once in
// each direction catches a single face turned against the rest; the profile
// off the origin's planes makes the top and bottom count in the volume too.
TEST_F(LatheTest, FullTurnFacesTurnWithTheProfileAndEncloseTheExactVolume) {
  // 24 x 1/2 sin 15 degrees x (200^2 - 100^2) x 100
  const double kVolume = 24.0 * 0.5 * std::sin(kPi / 12.0) * 30000.0 * 100.0;
  const struct {
    const char* what;
    std::vector<Vector> profile;
    double volume;
  } cases[] = {
      {"as given", kProfile, -kVolume},
      {"reversed", Reversed(kProfile), kVolume},
  };
  for (const auto& c : cases) {
    SceneObject* body = Lathe(360.0f, 24, c.profile, Vector(0.0f, -30.0f, 0.0f));
    ASSERT_TRUE(body) << c.what;
    const std::vector<testing::WorldTriangle> faces = Faces(body);
    EXPECT_TRUE(testing::OpenSides(faces).empty()) << c.what;
    EXPECT_NEAR(testing::SignedVolume(faces), c.volume, kVolume * 1e-4) << c.what;
  }
}

TEST_F(LatheTest, HalfTurnBodyEnclosesTheExactSignedVolume) {
  // 24 wedges of 7.5 degrees: 24 x 1/2 sin 7.5 degrees x 30000 x 100; the caps
  // lie in a plane through the axis and add nothing.
  const double kVolume = 24.0 * 0.5 * std::sin(kPi / 24.0) * 30000.0 * 100.0;
  // A half turn leaves the body open at both ends, and a signed volume means something only for a
  // closed surface, so both caps are needed.
  latheSettings.caps.closeStart = latheSettings.caps.closeEnd = 1;
  EXPECT_NEAR(testing::SignedVolume(Faces(Lathe(180.0f))), -kVolume, kVolume * 1e-4);
  EXPECT_NEAR(testing::SignedVolume(Faces(Lathe(180.0f, 24, Reversed(kProfile)))), kVolume, kVolume * 1e-4);
}

// One cap turned like the triangulator made it faces against the body whichever
// way the profile runs; a rounding between body and cap must not change that.
TEST_F(LatheTest, HalfTurnCapsTurnWithTheBody) {
  latheSettings.caps.closeStart = latheSettings.caps.closeEnd = 1;
  for (int32_t round : {0, 1}) {
    // The same closed result is expected with the cap directly on the body and with a rounding
    // between them, for either direction of the profile.
    latheSettings.caps.roundStart = latheSettings.caps.roundEnd = round;
    for (const std::vector<Vector>& profile : {kProfile, Reversed(kProfile)}) {
      SceneObject* body = Lathe(180.0f, 24, profile);
      ASSERT_TRUE(body);
      // Cap and body points agree only to rounding.
      EXPECT_TRUE(testing::OpenSides(Faces(body), 0.01).empty()) << "rounding " << round;
    }
  }
}

TEST_F(LatheTest, FullTurnIsAClosedSweepWithoutCaps) {
  // The caps are requested on purpose: a full turn has no ends, so none may appear. It is built of
  // 24 rings and not 25, because a ring at 360 degrees would double the first. That gives 96
  // points, 96 edges around plus 96 along, and 96 quadrangles.
  latheSettings.caps.closeStart = latheSettings.caps.closeEnd = 1;
  SceneObject* body = Lathe(360.0f);
  ASSERT_TRUE(body);
  EXPECT_STREQ(body->GetName(), "Lathe Object");
  EXPECT_EQ(Counts(body), (std::vector<int32_t>{96, 192, 0, 96}));
  EXPECT_FALSE(body->GetDown());
  const auto* uv = static_cast<const UVTag*>(body->GetTag(TAG_UV));
  EXPECT_TRUE(uv->xCyclic && uv->yCyclic);
  // Ring k is the profile turned by k * 15 degrees about y.
  const std::vector<Vector> p = GlobalPoints(body);
  for (int32_t k = 0; k < 24; ++k) {
    const float a = float(k) * kPi / 12.0f;
    for (int32_t l = 0; l < 4; ++l) {
      const Vector& q = kProfile[l];
      testing::ExpectNear(p[k * 4 + l], Vector(q.x * std::cos(a), q.y, q.x * std::sin(a)), 1e-2f, "ring");
    }
  }
}

TEST_F(LatheTest, OpenTurnsScrewsAndScaling) {
  // All four sweeps stay open and have 25 rings of 4 points, even at 360 degrees: the screw ends
  // 100 higher and the taper at half size, so the last ring does not meet the first. Backwards,
  // the point (100, 0, 0) turned by -90 degrees lands at z = 100 x sin(-90) = -100.
  const struct {
    const char* what;
    float degrees, movement, scaling;
    Vector lastRingFirstPoint;
  } cases[] = {
      {"half", 180, 0, 1, {-100, 0, 0}},
      {"screw", 360, 100, 1, {100, 100, 0}},
      {"taper", 360, 0, 0.5f, {50, 0, 0}},
      {"backwards", -90, 0, 1, {0, 0, -100}},
  };
  for (const auto& c : cases) {
    latheSettings.movement = c.movement;
    latheSettings.scaling = c.scaling;
    SceneObject* body = Lathe(c.degrees);
    ASSERT_TRUE(body) << c.what;
    ASSERT_EQ(body->GetPointCount(), 100) << c.what;
    const std::vector<Vector> p = GlobalPoints(body);
    testing::ExpectNear(p[0], kProfile[0], 1e-2f, c.what);
    // Point 96 is the first point of ring 24, the last one. Point 48 below starts ring 12, where
    // half of the movement of 100 has been made.
    testing::ExpectNear(p[96], c.lastRingFirstPoint, 1e-2f, c.what);
    // Halfway up the screw.
    if (c.movement != 0) {
      EXPECT_NEAR(p[48].y, 50.0f, 1e-2) << c.what;
    }
  }
}

TEST_F(LatheTest, TurnsAboutTheSplinesOwnAxis) {
  latheSettings.rotation = kPi;
  SplineObject* s = NewSpline(kProfile, 1, "Moved");
  // The offset tells the two possible axes apart. About the spline's own axis the first point ends
  // at (-100, 0, 500); about the world's y axis it would end at (-100, 0, -500).
  s->SetPosition(0, 0, 500);
  document.InsertObject(s, nullptr, nullptr, 0);
  document.SetActiveObject(s);
  ASSERT_EQ(CmdLatheObject(&document, nullptr), 1);
  const std::vector<Vector> p = GlobalPoints(document.GetActiveObject());
  ASSERT_EQ(p.size(), 100u);
  testing::ExpectNear(p[0], Vector(100, 0, 500), 1e-2f, "first ring");
  testing::ExpectNear(p[96], Vector(-100, 0, 500), 1e-2f, "last ring");
}

TEST_F(LatheTest, HalfTurnCapsLieInTheirPlanes) {
  latheSettings.caps.closeStart = latheSettings.caps.closeEnd = 1;
  SceneObject* body = Lathe(180.0f);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->GetPointCount(), 100);
  std::vector<std::string> names = ChildNames(body);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Cap 1", "Cap 2"}));
  // One cap at x > 0, the other turned by 180 degrees to x < 0; both at z = 0.
  int32_t sides = 0;
  for (SceneObject* cap = body->GetDown(); cap; cap = cap->GetNext()) {
    const std::vector<Vector> p = GlobalPoints(cap);
    ASSERT_FALSE(p.empty());
    // The first point decides which side the cap is on, and the remaining points must lie there
    // too, at least the profile's inner radius of 100 from the axis, less some rounding. The sides
    // add up to 0 only if there is one cap on each.
    const float side = p[0].x > 0 ? 1.0f : -1.0f;
    sides += int32_t(side);
    for (const Vector& v : p) {
      EXPECT_NEAR(v.z, 0.0f, 1e-2);
      EXPECT_GE(v.x * side, 99.9f);
    }
  }
  EXPECT_EQ(sides, 0);
}

TEST_F(LatheTest, ScalingZeroShrinksTheEndWithoutEndCap) {
  // With an end scale of 0 the last ring shrinks to a single point at the spline's origin, in y as
  // well as in x. There is no area left to close or round, so both end switches have no effect.
  latheSettings.scaling = 0.0f;
  latheSettings.caps.closeEnd = latheSettings.caps.roundEnd = 1;
  SceneObject* body = Lathe(180.0f);
  ASSERT_TRUE(body);
  EXPECT_FALSE(body->GetDown());
  const std::vector<Vector> p = GlobalPoints(body);
  for (int32_t l = 96; l < 100; ++l) testing::ExpectNear(p[l], Vector(), 1e-2f, "end ring");
}

TEST_F(LatheTest, BadProfilesAndHugeTurnsStayFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The order of the cases matters: the check for finite points below goes by index and starts at
  // the first case with kProfile.
  const struct {
    std::vector<Vector> points;
    float degrees;
    int32_t subdivisions;
  } cases[] = {
      {{{1, 1, 0}}, 360, 24},
      {{{100, 0, 0}, {200, 0, 0}}, 90, 3},
      {{{5, 5, 0}, {5, 5, 0}, {5, 5, 0}}, 180, 4},
      {{{nan, 0, 0}, {100, 0, 0}, {100, 100, 0}}, 180, 4},
      {kProfile, 1e7f, 10000},
      {kProfile, -1e7f, 10000},
  };
  latheSettings.caps.closeStart = latheSettings.caps.closeEnd = 1;
  latheSettings.caps.roundStart = 1;
  for (size_t i = 0; i < std::size(cases); ++i) {
    latheSettings.rotation = cases[i].degrees * kPi / 180.0f;
    latheSettings.subdivisions = cases[i].subdivisions;
    SplineObject* s = NewSpline(cases[i].points, 1, "Bad");
    document.InsertObject(s, nullptr, nullptr, 0);
    document.SetActiveObject(s);
    // Any spline with a point is a profile.
    ASSERT_EQ(CmdLatheObject(&document, nullptr), 1) << i;
    EXPECT_NE(document.GetActiveObject(), s) << i;
    EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW) << i;
    // The earlier cases only have to produce a body. One of them contains a NaN, which may well be
    // carried into its points. For the sound profile the huge turns must not push a coordinate out
    // of range.
    if (i >= 4) {
      for (const Vector& v : GlobalPoints(document.GetActiveObject()))
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << i;
    }
  }
}

TEST_F(LatheTest, FailedAllocationsLeaveTheDocumentUnchanged) {
  SplineObject* s = NewSpline(kProfile, 1, "Profile");
  document.InsertObject(s, nullptr, nullptr, 0);
  document.SetActiveObject(s);
  latheSettings.rotation = kPi;
  latheSettings.subdivisions = 4;
  // Both caps and an end rounding are on, so the body is not the last object to be allocated.
  latheSettings.caps.closeStart = latheSettings.caps.closeEnd = 1;
  latheSettings.caps.roundEnd = 1;
  EXPECT_GE(FailedRunsChangeNothing(&CmdLatheObject), 10);
}

// ---- Loft ----

std::vector<Vector> Circle(int32_t n, float radius) {
  // Starts at (radius, 0, 0) and runs counter-clockwise. The last point stops one step short of
  // the first, so there is no duplicate and the spline has to be flagged closed to join up.
  std::vector<Vector> out;
  for (int32_t i = 0; i < n; ++i) {
    const float a = 2.0f * kPi * float(i) / float(n);
    out.push_back({radius * std::cos(a), radius * std::sin(a), 0});
  }
  return out;
}

// The texts of the prompts shown, in order.
std::vector<std::string> Texts(const PromptRecorder& prompts) {
  std::vector<std::string> texts;
  for (const PromptRecorder::Shown& shown : prompts.shown) texts.push_back(shown.text);
  return texts;
}

class LoftTest : public GeneratorTest {
 protected:
  // Layers of the given point counts, 100 apart along z, under one holder.
  SceneObject* Layers(const std::vector<int32_t>& counts) {
    SceneObject* holder = CreatePolygonObject("Holder", 0, 0, 0, 0);
    document.InsertObject(holder, nullptr, nullptr, 0);
    SceneObject* previous = nullptr;
    for (size_t i = 0; i < counts.size(); ++i) {
      // The radius grows by 20 from layer to layer, so a ring's radius shows which layer it
      // belongs to.
      SplineObject* s = NewSpline(Circle(counts[i], 100.0f + 20.0f * float(i)), 1, "Layer");
      s->SetPosition(0, 0, 100.0f * float(i));
      // Only the first layer goes directly under the holder; the others follow their predecessor.
      // This keeps the order of the siblings equal to the order along z.
      if (previous) {
        s->InsertAfter(previous);
      } else {
        s->InsertUnder(holder);
      }
      previous = s;
    }
    return holder;
  }
  SceneObject* Loft(SceneObject* active) {
    document.SetActiveObject(active);
    if (!CmdLoftObject(&document, nullptr)) return nullptr;
    return document.GetActiveObject();
  }
};

TEST_F(LoftTest, ThreeCirclesMakeOneBodyThroughTheLayers) {
  SceneObject* body = Loft(Layers({8, 8, 8}));
  ASSERT_TRUE(body);
  EXPECT_STREQ(body->GetName(), "Loft Object");
  EXPECT_FALSE(body->GetDown());
  // The default of 10 subdivisions makes 11 rings. The points per ring are derived from the total,
  // and the assertion below fails if the rings cannot all have the same size.
  const int32_t n = body->GetPointCount() / 11;
  ASSERT_EQ(body->GetPointCount(), 11 * n);
  const std::vector<Vector> p = GlobalPoints(body);
  for (int32_t l = 0; l < n; ++l) {
    EXPECT_NEAR(p[l].z, 0.0f, 1e-3) << l;
    EXPECT_NEAR(std::hypot(p[l].x, p[l].y), 100.0f, 1e-2) << l;
    // The last ring is evaluated just before the last layer.
    EXPECT_NEAR(p[10 * n + l].z, 200.0f, 0.5) << l;
    EXPECT_NEAR(std::hypot(p[10 * n + l].x, p[10 * n + l].y), 140.0f, 0.5) << l;
  }
  // Halfway, the Hermite curve passes through the middle layer.
  EXPECT_NEAR(p[5 * n].z, 100.0f, 1e-2);
}

TEST_F(LoftTest, UnequalLayersAreResampledAndLinearBandsAreStraight) {
  SceneObject* body = Loft(Layers({8, 12, 10}));
  ASSERT_TRUE(body);
  EXPECT_EQ(body->GetPointCount() % 11, 0);
  // The rings must have at least as many points as the largest layer, which has 12.
  EXPECT_GE(body->GetPointCount() / 11, 12);

  // Linear interpolation with one subdivision leaves just the two layers as rings. They are joined
  // by a single band, with one quadrangle for each point of a ring and no triangles.
  loftSettings.interpolation = SPL_LINEAR;
  loftSettings.subdivisions = 1;
  body = Loft(Layers({8, 8}));
  ASSERT_TRUE(body);
  const int32_t n = body->GetPointCount() / 2;
  EXPECT_EQ(body->GetQuadrangleCount(), n);
  EXPECT_EQ(body->GetTriangleCount(), 0);
}

TEST_F(LoftTest, RefusedLayerSetsShowTheirMessage) {
  const std::string holes = GetResString(6229), layers = GetResString(6228);
  // One layer with a hole, one without.
  SceneObject* holed = Layers({8, 8});
  // GetDown is the first layer, so the first has a hole and the second has none, and the holes
  // cannot be matched.
  NewSpline(Circle(8, 10), 1, "Hole")->InsertUnder(holed->GetDown());
  // A spline with child splines is a single layer.
  SplineObject* tree = NewSpline(Circle(8, 50), 1, "Tree");
  document.InsertObject(tree, nullptr, nullptr, 0);
  NewSpline(Circle(8, 10), 1, "Child")->InsertUnder(tree);
  const struct {
    SceneObject* active;
    std::string message;
  } cases[] = {
      {holed, holes},
      {Layers({8}), layers},
      {tree, layers},
  };
  for (const auto& c : cases) {
    // Read inside the loop, because building the table above has already put another holder into
    // the document. The recorder is new for each case too, so it holds only that case's message.
    const std::vector<std::string> before = TopLevelNames();
    PromptRecorder prompts;
    EXPECT_FALSE(Loft(c.active));
    EXPECT_EQ(Texts(prompts), std::vector<std::string>{c.message});
    EXPECT_EQ(TopLevelNames(), before);
    EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW);
  }
}

TEST_F(LoftTest, FailedAllocationsLeaveTheDocumentUnchanged) {
  SceneObject* holder = Layers({8, 8, 8});
  document.SetActiveObject(holder);
  loftSettings.subdivisions = 3;
  // Caps at both ends and a start rounding add further objects to the lofted body, so that
  // failures are also met after the body exists.
  loftSettings.caps.closeStart = loftSettings.caps.closeEnd = 1;
  loftSettings.caps.roundStart = 1;
  EXPECT_GE(FailedRunsChangeNothing(&CmdLoftObject), 10);
}

// ---- Skin ----

class SkinTest : public LoftTest {
 protected:
  SceneObject* Skin(SceneObject* active) {
    document.SetActiveObject(active);
    if (!CmdSkinObject(&document, nullptr)) return nullptr;
    return document.GetActiveObject();
  }
  // Two layers (100 apart on z) under a holder.
  SceneObject* Pair(const std::vector<Vector>& first, const std::vector<Vector>& second, int32_t closed) {
    // The second layer is the first one's next sibling and stands 100 higher. The skin's v,
    // checked below, runs in this order.
    SceneObject* holder = CreatePolygonObject("Holder", 0, 0, 0, 0);
    document.InsertObject(holder, nullptr, nullptr, 0);
    SplineObject* a = NewSpline(first, closed, "A");
    SplineObject* b = NewSpline(second, closed, "B");
    b->SetPosition(0, 0, 100);
    a->InsertUnder(holder);
    b->InsertAfter(a);
    return holder;
  }
};

TEST_F(SkinTest, StitchesWithoutResampling) {
  // Each side of either layer carries one triangle whose tip is on the other layer. Closed, that
  // makes 4 + 8 = 12 triangles and 4 + 8 edges around plus 12 across = 24. Open, the layers have
  // two sides each: 4 triangles, and 2 + 2 edges around plus 5 across = 9.
  const struct {
    const char* what;
    std::vector<Vector> first, second;
    int32_t closed;
    std::vector<int32_t> counts;
  } cases[] = {
      {"closed 4 and 8", Circle(4, 100), Circle(8, 100), 1, {12, 24, 12, 0}},
      {"open 3 and 3", {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}}, {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}}, 0, {6, 9, 4, 0}},
  };
  for (const auto& c : cases) {
    SceneObject* body = Skin(Pair(c.first, c.second, c.closed));
    ASSERT_TRUE(body) << c.what;
    // Only the beginning is compared, because the body of the second case meets the name of the
    // first in the same document and may be given a suffix.
    EXPECT_EQ(std::string(body->GetName()).rfind("Skin Object", 0), 0u);
    EXPECT_EQ(Counts(body), c.counts) << c.what;
    const int32_t firstCount = int32_t(c.first.size());
    const std::vector<Vector> p = GlobalPoints(body);
    for (int32_t i = 0; i < body->GetTriangleCount(); ++i) {
      const Triangle& t = body->GetTriangles()[i];
      // The first layer's points come first in the mesh, so an index below firstCount belongs to
      // it. A triangle that joins the layers has one or two such corners; none or three would mean
      // that it lies within a single layer.
      const int32_t onFirst = (t.a < firstCount) + (t.b < firstCount) + (t.c < firstCount);
      EXPECT_TRUE(onFirst == 1 || onFirst == 2) << c.what << " triangle " << i;
      EXPECT_TRUE(t.a != t.b && t.b != t.c && t.a != t.c) << c.what << " triangle " << i;
    }
    // Every edge is a real segment, and v runs from 1 on the first layer to 0.
    for (int32_t i = 0; i < body->GetEdgeCount(); ++i)
      EXPECT_NE(body->GetEdges()[i].a, body->GetEdges()[i].b) << c.what << " edge " << i;
    EXPECT_EQ(UVs(body)[0].v, 1.0f);
    EXPECT_EQ(UVs(body)[firstCount].v, 0.0f);
    EXPECT_NEAR(p[firstCount].z - p[0].z, 100.0f, 1e-3);
  }
}

TEST_F(SkinTest, SingleLayerIsAFlatCapOrNothing) {
  SplineObject* square = AddSquare();
  // Both close switches are off here, yet the cap is made: with a single layer the cap is the
  // whole result.
  SceneObject* cap = Skin(square);
  ASSERT_TRUE(cap);
  EXPECT_STREQ(cap->GetName(), "Skin Object");
  EXPECT_EQ(cap->GetTriangleCount(), 2);
  for (const Vector& v : GlobalPoints(cap)) EXPECT_NEAR(v.z, 0.0f, 1e-3);

  // With a rounding the result is the rounding itself, with the cap as its child. The first result
  // is still in the document, so the new name gets the suffix .1.
  skinSettings.caps.roundStart = 1;
  SceneObject* rounding = Skin(square);
  ASSERT_TRUE(rounding);
  EXPECT_STREQ(rounding->GetName(), "Skin Object.1");
  EXPECT_EQ(ChildNames(rounding), std::vector<std::string>{"Cap"});

  SplineObject* open = NewSpline(kSquare, 0, "Open");
  document.InsertObject(open, nullptr, nullptr, 0);
  const std::vector<std::string> before = TopLevelNames();
  document.SetActiveObject(open);
  // An open single layer has no area to fill. The command still answers 1, but it adds nothing and
  // shows no error, so here the object list is the thing to check and not the return value.
  EXPECT_EQ(CmdSkinObject(&document, nullptr), 1);
  EXPECT_EQ(TopLevelNames(), before);
  EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW);
}

TEST_F(SkinTest, NoSplineShowsItsMessage) {
  SceneObject* lone = CreatePolygonObject("Lone", 0, 0, 0, 0);
  document.InsertObject(lone, nullptr, nullptr, 0);
  PromptRecorder prompts;
  EXPECT_FALSE(Skin(lone));
  EXPECT_EQ(Texts(prompts), std::vector<std::string>{GetResString(4476)});
  EXPECT_EQ(TopLevelNames(), std::vector<std::string>{"Lone"});
}

TEST_F(SkinTest, DegenerateLayersStayInBounds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<Vector>> shapes = {
      {{1, 1, 0}},
      {{0, 0, 0}, {1, 0, 0}},
      {{2, 2, 0}, {2, 2, 0}, {2, 2, 0}},
      {{nan, 0, 0}, {1, 0, 0}, {1, 1, 0}},
  };
  skinSettings.caps.closeStart = skinSettings.caps.closeEnd = 1;
  // Each shape is paired with each of them, itself included, both as open and as closed splines: 2
  // x 4 x 4 = 32 pairs. Only the indices are checked, since one shape holds a NaN and positions
  // would prove nothing.
  for (int32_t closed = 0; closed <= 1; ++closed) {
    for (size_t i = 0; i < shapes.size(); ++i) {
      for (size_t k = 0; k < shapes.size(); ++k) {
        // Any two splines with a point each are layers: a body is made.
        SceneObject* pair = Pair(shapes[i], shapes[k], closed);
        document.SetActiveObject(pair);
        ASSERT_EQ(CmdSkinObject(&document, nullptr), 1) << closed << " " << i << " " << k;
        SceneObject* body = document.GetActiveObject();
        ASSERT_TRUE(body && body != pair);
        for (int32_t e = 0; e < body->GetEdgeCount(); ++e) {
          EXPECT_LT(body->GetEdges()[e].b, body->GetPointCount());
        }
        for (int32_t t = 0; t < body->GetTriangleCount(); ++t)
          EXPECT_LT(std::max({body->GetTriangles()[t].a, body->GetTriangles()[t].b, body->GetTriangles()[t].c}),
                    body->GetPointCount());
      }
    }
  }
}

TEST_F(SkinTest, FailedAllocationsLeaveTheDocumentUnchanged) {
  // Unequal layers of 4 and 8 points are used, so the stitching cannot pair the points one to one.
  SceneObject* holder = Pair(Circle(4, 100), Circle(8, 100), 1);
  document.SetActiveObject(holder);
  skinSettings.caps.closeStart = skinSettings.caps.closeEnd = 1;
  skinSettings.caps.roundStart = 1;
  EXPECT_GE(FailedRunsChangeNothing(&CmdSkinObject), 10);
}

// ---- Path and Pipe ----

const std::vector<Vector> kPathOnX = {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}, {400, 0, 0}};

class PathTest : public LoftTest {
 protected:
  SplineObject* Add(const std::vector<Vector>& points, int32_t closed, const char* name) {
    SplineObject* s = NewSpline(points, closed, name);
    document.InsertObject(s, nullptr, nullptr, 0);
    return s;
  }
  // The command gets its path by name from the record, so the path must be in the document before
  // this is called, and each name must fit into its field with its terminator. Both names are
  // written on each call; the empty default clears a rail left by an earlier one.
  SceneObject* Path(SceneObject* profile, const char* path, const char* rail = "") {
    std::strcpy(pathSettings.pathName, path);
    std::strcpy(pathSettings.scalingPathName, rail);
    document.SetActiveObject(profile);
    if (!CmdPathObject(&document, nullptr)) return nullptr;
    return document.GetActiveObject();
  }
};

TEST_F(PathTest, TubesAlongOpenAndClosedPaths) {
  // Five path points give five rings of 8 points. Open, there are 40 edges around plus 4 x 8 along
  // = 72, and 32 quadrangles. Closed, a fifth band leads back to the first ring, which makes 80
  // edges and 40 quadrangles.
  const struct {
    const char* what;
    int32_t closed;
    std::vector<int32_t> counts;
  } cases[] = {
      {"open", 0, {40, 72, 0, 32}},
      {"closed", 1, {40, 80, 0, 40}},
  };
  pathSettings.caps.closeStart = pathSettings.caps.closeEnd = 1;
  for (const auto& c : cases) {
    SplineObject* profile = Add(Circle(8, 20), 1, "Profile");
    Add(kPathOnX, c.closed, c.closed ? "Ring" : "Line");
    SceneObject* body = Path(profile, c.closed ? "Ring" : "Line");
    ASSERT_TRUE(body) << c.what;
    EXPECT_EQ(Counts(body), c.counts) << c.what;
    // The caps are switched on for both cases, but only the open tube has ends to put them on.
    EXPECT_EQ(body->GetDown() != nullptr, !c.closed) << c.what;
    if (c.closed) continue;
    // v is the arc fraction of each ring; each ring stands across the path.
    const std::vector<Vector> p = GlobalPoints(body);
    for (int32_t k = 0; k < 5; ++k) {
      // The path points are 100 apart, so the arc fractions are 0, 1/4, 1/2, 3/4 and 1. Here v
      // rises along the path, whereas the mesh of BuildSweepMesh starts at v = 1.
      EXPECT_NEAR(UVs(body)[k * 8].v, float(k) / 4.0f, 1e-4) << k;
      for (int32_t l = 0; l < 8; ++l) {
        EXPECT_NEAR(p[k * 8 + l].x, 100.0f * float(k), 1e-2) << k;
        EXPECT_NEAR(std::hypot(p[k * 8 + l].y, p[k * 8 + l].z), 20.0f, 1e-2) << k;
      }
    }
  }
}

TEST_F(PathTest, ParallelMovementKeepsTheProfileUnturned) {
  // The circle lies in the x-y plane and the path runs along x, so rings that keep their direction
  // slide within their own plane. A turned profile would stand across the path instead, with the
  // same x for all points of a ring, and would fail this comparison.
  pathSettings.parallelMovement = 1;
  SplineObject* profile = Add(Circle(8, 20), 1, "Profile");
  Add(kPathOnX, 0, "Line");
  SceneObject* body = Path(profile, "Line");
  ASSERT_TRUE(body);
  const std::vector<Vector> p = GlobalPoints(body);
  const std::vector<Vector> circle = Circle(8, 20);
  for (int32_t k = 0; k < 5; ++k) {
    for (int32_t l = 0; l < 8; ++l) {
      Vector expected = circle[l];
      expected.Add(kPathOnX[k]);
      testing::ExpectNear(p[k * 8 + l], expected, 1e-2f, "ring");
    }
  }
}

TEST_F(PathTest, MissingAndDegeneratePaths) {
  SplineObject* profile = Add(Circle(8, 20), 1, "Profile");
  // Three points in one place give the path no direction. This is refused silently, unlike an
  // unknown or empty name, which brings up a message.
  Add({{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, 0, "Coincident");
  Add({{50, 0, 0}}, 0, "Single");
  Add({{0, 0, 0}, {0, 100, 0}}, 0, "Rail");
  const std::vector<std::string> before = TopLevelNames();
  {
    PromptRecorder prompts;
    EXPECT_FALSE(Path(profile, "Nothing"));
    EXPECT_FALSE(Path(profile, ""));
    EXPECT_EQ(Texts(prompts), (std::vector<std::string>{GetResString(4476), GetResString(4476)}));
  }
  // A fresh recorder, so that the two messages above do not count. It must still be empty at the
  // end.
  PromptRecorder prompts;
  EXPECT_FALSE(Path(profile, "Coincident"));
  EXPECT_EQ(TopLevelNames(), before);
  SceneObject* body = Path(profile, "Single", "Rail");
  ASSERT_TRUE(body);
  // A path of one point gives a single ring of the profile's 8 points. The rail has to cope with a
  // path of no length, hence the check for finite coordinates.
  EXPECT_EQ(body->GetPointCount(), 8);
  for (const Vector& v : GlobalPoints(body))
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW);
}

TEST_F(PathTest, PipesForEverySplineOfTheTree) {
  SceneObject* holder = CreatePolygonObject("Holder", 0, 0, 0, 0);
  document.InsertObject(holder, nullptr, nullptr, 0);
  SceneObject* previous = nullptr;
  for (const char* name : {"One", "Two", "Three"}) {
    SplineObject* s = NewSpline(kPathOnX, 0, name);
    if (previous) {
      s->InsertAfter(previous);
    } else {
      s->InsertUnder(holder);
    }
    previous = s;
  }
  // Three points around and five path points make 15 points, 5 x 3 edges around plus 4 x 3 along =
  // 27, and 12 quadrangles. The radius stays at its default of 50, which the distance from the x
  // axis confirms.
  pipeSettings.subdivisions = 3;
  document.SetActiveObject(holder);
  ASSERT_EQ(CmdPipeObject(&document, nullptr), 1);
  SceneObject* container = document.GetActiveObject();
  EXPECT_STREQ(container->GetName(), "Pipe Object");
  EXPECT_EQ(ChildNames(container), (std::vector<std::string>{"One", "Two", "Three"}));
  for (SceneObject* pipe = container->GetDown(); pipe; pipe = pipe->GetNext()) {
    EXPECT_EQ(Counts(pipe), (std::vector<int32_t>{15, 27, 0, 12}));
    for (const Vector& v : GlobalPoints(pipe)) EXPECT_NEAR(std::hypot(v.y, v.z), 50.0f, 1e-2);
  }

  // One spline: the pipe alone, under the record's name; none: the message.
  document.SetActiveObject(holder->GetDown());
  ASSERT_EQ(CmdPipeObject(&document, nullptr), 1);
  EXPECT_EQ(std::string(document.GetActiveObject()->GetName()).rfind("Pipe Object", 0), 0u);
  SceneObject* lone = CreatePolygonObject("Lone", 0, 0, 0, 0);
  document.InsertObject(lone, nullptr, nullptr, 0);
  document.SetActiveObject(lone);
  PromptRecorder prompts;
  EXPECT_EQ(CmdPipeObject(&document, nullptr), 0);
  EXPECT_EQ(Texts(prompts), std::vector<std::string>{GetResString(4476)});
}

// The body faces as its profile runs: counter-clockwise seen from where it
// grows to, inwards (a negative volume). Each cap, with or without a rounding
// between, must close it with the same turn: every side then pairs once in
// each direction and the volume keeps the body's sign.
TEST_F(PathTest, CapsCloseEveryBodyWithItsTurn) {
  // Both layers have the same profile, so the lofted and the skinned body are prisms like the
  // extruded one and the same sign rule holds for all generators in the table.
  const auto twoLayers = [&](const std::vector<Vector>& profile) {
    SceneObject* holder = CreatePolygonObject("Holder", 0, 0, 0, 0);
    document.InsertObject(holder, nullptr, nullptr, 0);
    SplineObject* first = NewSpline(profile, 1, "First");
    SplineObject* second = NewSpline(profile, 1, "Second");
    second->SetPosition(0, 0, 100);
    first->InsertUnder(holder);
    second->InsertAfter(first);
    return holder;
  };
  // Each entry pairs a maker with the cap block of the record its command reads. The pointers stay
  // valid through FillGeneratorDefaults, which assigns the global records in place.
  const struct {
    const char* what;
    CapsSettings* caps;
    std::function<SceneObject*(const std::vector<Vector>&)> make;
  } generators[] = {
      {"extrude", &extrudeSettings.caps, [&](const auto& p) { return Extrude(Add(p, 1, "Profile")); }},
      {"loft", &loftSettings.caps, [&](const auto& p) { return Loft(twoLayers(p)); }},
      {"skin", &skinSettings.caps,
       [&](const auto& p) {
         document.SetActiveObject(twoLayers(p));
         return CmdSkinObject(&document, nullptr) ? document.GetActiveObject() : nullptr;
       }},
      {"path", &pathSettings.caps,
       [&](const auto& p) {
         // Runs along +z, the direction in which the other bodies grow, so the sign of the volume
         // can be compared. Each call adds another path of this name; they are identical, so it
         // makes no difference which one is found.
         Add({{0, 0, 0}, {0, 0, 100}, {0, 0, 200}}, 0, "Along");
         return Path(Add(p, 1, "Profile"), "Along");
       }},
  };
  for (const auto& g : generators) {
    for (int32_t round : {0, 1}) {
      // The reset has to come before the switches, because it clears the cap block as well.
      FillGeneratorDefaults();
      g.caps->closeStart = g.caps->closeEnd = 1;
      g.caps->roundStart = g.caps->roundEnd = round;
      for (const bool turned : {false, true}) {
        const std::string what = std::string(g.what) + (round ? " rounded" : "") + (turned ? " reversed" : "");
        SceneObject* body = g.make(turned ? Reversed(kSquare) : kSquare);
        ASSERT_TRUE(body) << what;
        const std::vector<testing::WorldTriangle> faces = Faces(body);
        // Cap and body points agree only to rounding, so sides are matched within 0.01.
        EXPECT_TRUE(testing::OpenSides(faces, 0.01).empty()) << what;
        // The square as given must have a negative volume and the reversed one a positive volume.
        // A cap turned the wrong way would already have left open sides in the check before.
        EXPECT_EQ(testing::SignedVolume(faces) > 0, turned) << what;
      }
    }
  }
}

// Contour groups turn a hole like its outline, so the hole's wall must turn the
// other way to face into the hole; a child contour outside its parent is an
// outline of its own and keeps its turn. The body is closed, turned like the
// body without the child, and a flat-capped prism loses the hole's share or
// gains the other outline's.
TEST_F(GeneratorTest, HoleWallsFaceIntoTheHole) {
  // The child is a 20 x 20 square, 400 of the outline's 10000, or 4 percent. At 40 it lies inside
  // and the ratio is 0.96; at 140 it lies beside the outline, which ends at 100, and the ratio is
  // 1.04. For the rounded hole only a loose range is given, since the roundings change both
  // volumes.
  const struct {
    const char* what;
    float low;
    int32_t round;
    double low_ratio, high_ratio;
  } cases[] = {
      {"hole", 40, 0, 0.96 - 1e-4, 0.96 + 1e-4},
      {"hole rounded", 40, 1, 0.5, 1.0},
      {"beside", 140, 0, 1.04 - 1e-4, 1.04 + 1e-4},
  };
  for (const auto& c : cases) {
    extrudeSettings.caps.closeStart = extrudeSettings.caps.closeEnd = 1;
    extrudeSettings.caps.roundStart = extrudeSettings.caps.roundEnd = c.round;
    // The reference body is made with the same caps and roundings. Dividing by its volume cancels
    // the sign, so a body turned the other way shows up as a negative ratio.
    const double solid = testing::SignedVolume(Faces(Extrude(AddSquare())));
    SplineObject* outline = AddSquare();
    const float l = c.low, h = c.low + 20;
    NewSpline({{l, l, 0}, {h, l, 0}, {h, h, 0}, {l, h, 0}}, 1, "Child")->InsertUnder(outline);
    SceneObject* body = Extrude(outline);
    ASSERT_TRUE(body) << c.what;
    const std::vector<testing::WorldTriangle> faces = Faces(body);
    EXPECT_TRUE(testing::OpenSides(faces, 0.01).empty()) << c.what;
    const double ratio = testing::SignedVolume(faces) / solid;
    EXPECT_GT(ratio, c.low_ratio) << c.what;
    EXPECT_LT(ratio, c.high_ratio) << c.what;
  }
}

TEST_F(PathTest, FailedAllocationsLeaveTheDocumentUnchanged) {
  SceneObject* holder = CreatePolygonObject("Holder", 0, 0, 0, 0);
  document.InsertObject(holder, nullptr, nullptr, 0);
  // Two splines under the holder make the command build two pipes and a container, each pipe with
  // its caps and a rounding, so a failure can also strike when one pipe is already finished.
  NewSpline(kPathOnX, 0, "A")->InsertUnder(holder);
  NewSpline(kPathOnX, 0, "B")->InsertUnder(holder);
  pipeSettings.caps.closeStart = pipeSettings.caps.closeEnd = 1;
  pipeSettings.caps.roundStart = 1;
  pipeSettings.subdivisions = 6;
  document.SetActiveObject(holder);
  EXPECT_GE(FailedRunsChangeNothing(&CmdPipeObject), 10);
}

}  // namespace generators_test
}  // namespace
}  // namespace vorlan
