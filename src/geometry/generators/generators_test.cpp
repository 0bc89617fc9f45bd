#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry/generators/caps_rounding.h"
#include "geometry/generators/contour_groups.h"
#include "geometry/generators/extrude_object.h"
#include "geometry/generators/generator_settings.h"
#include "geometry/generators/sweep_mesh.h"
#include "geometry/outline_normal.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_test_support.h"
#include "geometry/spline/spline_test_support.h"
#include "platform/os/mouse_cursor.h"
#include "scene/tag.h"
#include "scene/uv_tag.h"

namespace vorlan {
namespace {

using testing::MakeSpline;

const std::vector<Vector> kSquare = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};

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
  explicit GroupFixture(const std::vector<std::vector<Vector>>& contours, bool fractions = true) {
    group = static_cast<ContourGroup*>(MemAlloc(int32_t(sizeof(ContourGroup)), kGroupTag));
    for (const auto& c : contours) {
      ContourEntry& e = group->entries[group->count++];
      e.count = int32_t(c.size());
      e.points = static_cast<Vector*>(MemAllocArray(e.count, int32_t(sizeof(Vector)), kPointsTag));
      for (int32_t i = 0; i < e.count; ++i) e.points[i] = c[i];
      if (fractions) {
        e.fractions = static_cast<float*>(MemAllocArray(e.count, int32_t(sizeof(float)), kValuesTag));
        for (int32_t i = 0; i < e.count; ++i) e.fractions[i] = float(i) / float(e.count);
      }
    }
  }
  ~GroupFixture() { FreeContourGroups(&group); }
};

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

std::vector<int32_t> Counts(SceneObject* o) {
  return {o->GetPointCount(), o->GetEdgeCount(), o->GetTriangleCount(), o->GetQuadrangleCount()};
}

const UVCoord* UVs(SceneObject* o) {
  return static_cast<const UVCoord*>(o->GetTag(TAG_UV)->GetData());
}

// ---- Sweep mesh ----

TEST(SweepMesh, ClosedSquareInTwoAndThreeRings) {
  testing::RegisterPolygonTestTypes();
  GroupFixture f({kSquare});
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
    mesh->Delete(1);
  }
}

TEST(SweepMesh, OpenContourSplitAndSeveralContours) {
  testing::RegisterPolygonTestTypes();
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
  auto* group = static_cast<ContourGroup*>(MemAlloc(int32_t(sizeof(ContourGroup)), kGroupTag));
  group->count = 1;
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
  group->entries[0].count = 0;
  MemFree(group);
}

// ---- Gathering ----

class GeneratorTest : public testing::CreateCommandTest {
 protected:
  void SetUp() override {
    CreateCommandTest::SetUp();
    testing::RegisterSplineTestTypes();
    FillGeneratorDefaults();
  }
  void TearDown() override {
    CreateCommandTest::TearDown();
    FillGeneratorDefaults();
  }
  SplineObject* AddSquare(SceneObject* parent = nullptr, const char* name = "Square") {
    SplineObject* s = NewSpline(kSquare, 1, name);
    document.InsertObject(s, parent, nullptr, 0);
    return s;
  }
  SceneObject* Extrude(SceneObject* active) {
    document.SetActiveObject(active);
    if (!CmdExtrudeObject(&document, nullptr)) return nullptr;
    return document.GetActiveObject();
  }
};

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
  groups = BuildContourGroups(other, 0, 0, 0);
  ASSERT_TRUE(groups);
  EXPECT_EQ(groups->count, ContourGroup::kMaxEntries);
  FreeContourGroups(&groups);
}

TEST_F(GeneratorTest, CopyIsDeepAndRemovalRebuildsEveryArray) {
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
  EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW);
}

TEST_F(GeneratorTest, ExtrudeFollowsTheSplinesFrameButNotItsScale) {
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
  const std::vector<Vector> p = GlobalPoints(container->GetDown()->GetNext());
  testing::ExpectNear(p[0], Vector(300, 0, 0), 1e-3f, "second body");
}

TEST_F(GeneratorTest, NothingToExtrudeAnswersZero) {
  SceneObject* lone = CreatePolygonObject("Lone", 0, 0, 0, 0);
  document.InsertObject(lone, nullptr, nullptr, 0);
  EXPECT_FALSE(BuildContourGroups(lone, 0, 0, 1));
  EXPECT_FALSE(Extrude(lone));
  EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Lone"}));
  EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0);
  EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW);
}

TEST_F(GeneratorTest, BadSplinesGiveAResultOrACleanZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<Vector>> shapes = {
      {{nan, 0, 0}, {1, 0, 0}, {1, 1, 0}},
      {{1e30f, 0, 0}, {-1e30f, 1e30f, 0}, {0, -1e30f, 0}},
      {{1, 1, 1}},
      {{0, 0, 0}, {1, 0, 0}},
      {{3, 3, 3}, {3, 3, 3}, {3, 3, 3}, {3, 3, 3}},
  };
  extrudeSettings.caps.closeStart = extrudeSettings.caps.closeEnd = 1;
  extrudeSettings.caps.roundStart = extrudeSettings.caps.roundEnd = 1;
  for (size_t i = 0; i < shapes.size(); ++i) {
    SplineObject* s = NewSpline(shapes[i], 1, "Bad");
    document.InsertObject(s, nullptr, nullptr, 0);
    document.SetActiveObject(s);
    const int32_t made = CmdExtrudeObject(&document, nullptr);
    EXPECT_TRUE(made == 0 || made == 1) << i;
    EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW) << i;
  }
}

TEST_F(GeneratorTest, FailedAllocationsLeaveTheDocumentUnchanged) {
  SplineObject* s = AddSquare();
  document.SetActiveObject(s);
  extrudeSettings.steps = 2;
  extrudeSettings.caps.closeStart = extrudeSettings.caps.closeEnd = 1;
  extrudeSettings.caps.roundStart = 1;
  int32_t made = 0, n = 1;
  for (; n < 2000 && !made; ++n) {
    SetAllocFailureCountdown(n);
    made = CmdExtrudeObject(&document, nullptr);
    SetAllocFailureCountdown(0);
    if (made) break;
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Square"})) << n;
    EXPECT_EQ(document.GetActiveObject(), s) << n;
    EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0) << n;
    EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW) << n;
  }
  EXPECT_EQ(made, 1);
  EXPECT_GT(n, 10);
}

// ---- Caps and roundings ----

TEST_F(GeneratorTest, CapsOnBothEndsAndNoneOnAnOpenSpline) {
  extrudeSettings.caps.closeStart = extrudeSettings.caps.closeEnd = 1;
  SceneObject* body = Extrude(AddSquare());
  ASSERT_TRUE(body);
  std::vector<std::string> names = ChildNames(body);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Cap 1", "Cap 2"}));
  for (SceneObject* cap = body->GetDown(); cap; cap = cap->GetNext())
    EXPECT_EQ(Counts(cap), (std::vector<int32_t>{4, 5, 2, 0}));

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
  CapsSettings& caps = extrudeSettings.caps;
  caps.roundStart = caps.closeStart = 1;
  SceneObject* body = Extrude(AddSquare());
  ASSERT_TRUE(body);
  SceneObject* rounding = body->GetDown();
  ASSERT_TRUE(rounding);
  EXPECT_STREQ(rounding->GetName(), "Rounding");
  EXPECT_EQ(ChildNames(rounding), (std::vector<std::string>{"Cap"}));
  caps.closeStart = 0;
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
    if (f.form == ROUND_ONE_STEP) {
      EXPECT_EQ(r->GetQuadrangleCount(), 8);
    }
  }
}

TEST(RoundingProfile, MatchesTheFormTable) {
  const double xs[] = {0.0, 0.2, 1.0 / 3.0, 0.5, 2.0 / 3.0, 1.0};
  const double h = 1.5707963, pi = 3.14159265358979323846;
  auto expect = [&](int32_t form, double x) -> std::pair<double, double> {
    switch (form) {
      case ROUND_LINEAR: return {1 - x, x};
      case ROUND_CONVEX: return {std::cos(x * h), std::sin(x * h)};
      case ROUND_CONCAVE: return {1 - std::cos((1 - x) * h), 1 - std::sin((1 - x) * h)};
      case ROUND_HALF_CIRCLE: return {(std::cos(x * pi) + 1) * 0.5, std::sin(x * pi) * 0.5};
      default: return {0, 0};
    }
  };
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

}  // namespace
}  // namespace vorlan
