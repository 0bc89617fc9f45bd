// Explosion and shatter: fragments, frames, reproducibility across frames,
// document copies and threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>

#include "animation/effects/effect_support.h"
#include "animation/effects/effect_test_support.h"
#include "platform/math/random.h"
#include "python_script.h"
#include "platform/os/text.h"
#include "scene/documents/document_file.h"
#include "scene/tags/document_tag_types.h"
#include "scene/files/file_context.h"
#include "scene/files/file_format_test_support.h"

namespace vorlan {
namespace {
namespace fragment_effects_test {

using testing::AllFinite;
using testing::PointsOf;
using testing::SameBits;

// The mean of each fragment's corners, triangles first.
std::vector<Vector> FragmentCentres(const SceneObject* copy) {
  std::vector<Vector> centres;
  const Vector* p = copy->GetPoints();
  auto add = [&](const int32_t* corners, int32_t n) {
    Vector sum;
    for (int32_t i = 0; i < n; ++i) sum.Add(p[corners[i]]);
    sum.Scale(1.0f / float(n));
    centres.push_back(sum);
  };
  // The address of the first corner index serves as an array of three or four, as in the effects'
  // own polygon walk. Centres of an object and of its cache are later compared by position, so the
  // polygon order must be the same in both.
  for (int32_t i = 0; i < copy->GetTriangleCount(); ++i) add(&copy->GetTriangles()[i].a, 3);
  for (int32_t i = 0; i < copy->GetQuadrangleCount(); ++i) add(&copy->GetQuadrangles()[i].a, 4);
  return centres;
}

// The mean of all the points; the list must not be empty, since the sum is divided by its size.
Vector Centre(const std::vector<Vector>& points) {
  Vector sum;
  for (const Vector& p : points) sum.Add(p);
  sum.Scale(1.0f / float(points.size()));
  return sum;
}

void ExpectNear(const Vector& a, const Vector& b, float tolerance, const char* what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// The owner stands away from the world origin and the child is both moved and turned below it, so
// world, owner and child frames all differ. A step done in the wrong frame then changes the
// results.
class FragmentTest : public testing::EffectTest {
 protected:
  // An owner cube at (100, 0, 0), a child cube moved and turned under it.
  void SetUp() override {
    EffectTest::SetUp();
    owner = AddCube("Owner", 1.0f);
    owner->SetPosition(100.0f, 0.0f, 0.0f);
    child = AddCube("Child", 1.0f, owner);
    child->SetPosition(0.0f, 10.0f, 5.0f);
    child->SetRotation(0.3f, 0.2f, 0.1f);
  }
  // Both belong to the document, into which AddCube releases them; the fixture only keeps
  // pointers.
  SceneObject* owner = nullptr;
  SceneObject* child = nullptr;
};

// Both effects return 1 at time 0 before walking the subtree, so not even an unchanged cache copy
// is made.
TEST_F(FragmentTest, NothingIsCopiedAtTheStart) {
  ExplosionInfo explosion;
  ShatterInfo shatter;
  EXPECT_EQ(ApplyExplosion(&document, owner, 0.0f, &explosion), 1);
  EXPECT_EQ(ApplyShatter(&document, owner, 0.0f, &shatter), 1);
  EXPECT_EQ(owner->GetCache(), nullptr);
  EXPECT_EQ(child->GetCache(), nullptr);
}

// With random 0 the direction keeps its unit length and is then scaled by 0.1. The travel factor
// is 10 * 0.5 * 1 * (7 + 1 * 7) = 70, so each centre moves 0.1 * 70 = 7, which is the speed. Size
// 1 keeps the scale at 1, and turning the corners about their centre does not shift it.
TEST_F(FragmentTest, WithoutRandomExplosionFragmentsFlyStraightOutOfTheOwnersOrigin) {
  ExplosionInfo info;
  info.random = 0.0f;
  info.size = 1.0f;
  info.speed = 7.0f;
  EXPECT_EQ(ApplyExplosion(&document, owner, 1.0f, &info), 1);
  ASSERT_NE(child->GetCache(), nullptr);
  // In the owner frame the child's face centres move by speed along their own
  // direction from the owner's origin.
  Matrix toOwner, global, ownerGlobal;
  // Inverse owner matrix times the child's global matrix. The cache stores its points in the
  // child's own frame, so the centres before and after both pass through this matrix before they
  // are compared.
  MatrixInvert(toOwner, owner->GetGlobalMatrix(ownerGlobal));
  MatrixMul(toOwner, toOwner, child->GetGlobalMatrix(global));
  const auto before = FragmentCentres(child);
  const auto after = FragmentCentres(child->GetCache());
  ASSERT_EQ(after.size(), 6u);
  // The cube's faces share 8 points; separated, the 6 faces have 4 corners each, 24 points.
  EXPECT_EQ(child->GetCache()->GetPointCount(), 24) << "every fragment has its own corners";
  for (size_t i = 0; i < after.size(); ++i) {
    Vector from, to, direction, expected;
    Vector::MulMatrixTo(from, before[i], toOwner);
    Vector::MulMatrixTo(to, after[i], toOwner);
    Vector::Normalized(direction, from);
    // VectorMulReal writes into direction as well as returning it, so direction is no longer a
    // unit vector after this line.
    VectorAdd(expected, from, VectorMulReal(direction, direction, 7.0f));
    ExpectNear(to, expected, 1e-3f, "centre");
  }
  EXPECT_TRUE(SameBits(PointsOf(child), testing::CubePoints(1.0f))) << "the object's own points stay";
}

// The square's centre is the owner's origin, so there is no direction to fly in and, with random
// 0, none is added. The scale is (0.5 - 1) * 1 + 1 = 0.5, which takes the corner distance from
// sqrt(2) to half of that; the turn does not change it. The turning axis is drawn even when random
// is 0.
TEST_F(FragmentTest, AFragmentOnTheOwnersOriginIsScaledAndTurnedInPlace) {
  SceneObject* flat = AddMesh("Flat", {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {}, {{0, 1, 2, 3}});
  ExplosionInfo info;
  info.random = 0.0f;
  info.size = 0.5f;
  info.angle = 1.0f;
  ApplyExplosion(&document, flat, 1.0f, &info);
  const auto points = PointsOf(flat->GetCache());
  ExpectNear(Centre(points), Vector(), 1e-5f, "centre");
  for (const Vector& p : points) EXPECT_NEAR(Vector::Length(p), 0.5f * std::sqrt(2.0f), 1e-5f);
  EXPECT_GT(std::fabs(points[0].z), 1e-3f) << "turned out of its plane";
}

TEST_F(FragmentTest, WithoutRandomShatterFragmentsFallToTheOwnersFloor) {
  ShatterInfo info;
  info.random = 0.0f;
  SceneObject* high = AddCube("High", 1.0f, owner);
  // The cube is only moved, not turned, against the owner, so a fall in the owner frame is the
  // same vector in the cube's own frame and the centres can be compared directly.
  high->SetPosition(0.0f, 20.0f, 0.0f);
  const auto before = FragmentCentres(high);
  // At 0.1 the centres, 19 to 21 above the owner's floor, fall by 5 and do not reach it yet. At
  // 1.0 the fall would be 500, so the floor holds every centre at owner height 0, which is -20 in
  // the cube's frame.
  ApplyShatter(&document, owner, 0.1f, &info);
  auto after = FragmentCentres(high->GetCache());
  // v = (-0.1, -0.5, -0.1) times 1000 t^2 = (-1, -5, -1).
  for (size_t i = 0; i < after.size(); ++i) {
    Vector expected;
    VectorAdd(expected, before[i], Vector(-1.0f, -5.0f, -1.0f));
    ExpectNear(after[i], expected, 1e-3f, "centre at 0.1");
  }
  ApplyShatter(&document, owner, 1.0f, &info);
  after = FragmentCentres(high->GetCache());
  for (const Vector& centre : after) EXPECT_NEAR(centre.y + 20.0f, 0.0f, 1e-3f) << "stopped at y = 0";
}

// The walk must pass through an object it cannot break up. The explosion's visitor answers true
// for an object that is not a polygon object, and the shatter recursion goes on to its children,
// so the cube below still gets its fragments.
TEST_F(FragmentTest, ObjectsWithoutPolygonsAreVisitedButNeitherCopiedNorChanged) {
  SceneObject* pointless = AddPointless("Pointless", owner);
  SceneObject* below = AddCube("Below", 1.0f, pointless);
  ExplosionInfo explosion;
  ShatterInfo shatter;
  for (int32_t effect = 0; effect < 2; ++effect) {
    // Caches left by the explosion would satisfy the check for the shatter, so they are dropped
    // before each effect.
    pointless->FreeCache();
    below->FreeCache();
    if (effect == 0) ApplyExplosion(&document, owner, 0.5f, &explosion);
    if (effect == 1) ApplyShatter(&document, owner, 0.5f, &shatter);
    EXPECT_EQ(pointless->GetCache(), nullptr) << effect;
    EXPECT_NE(below->GetCache(), nullptr) << effect;
  }
}

// The fragment step written out in Python with its own 69069 generator and the
// heading-pitch-bank turn made of the three axis turns.
constexpr const char* kExplosionScript = R"(
import math, struct, sys

def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]

speed, angle, size, rnd, t = (float(v) for v in sys.stdin.readline().split())
rows = [[float(v) for v in line.split()] for line in sys.stdin if line.strip()]
state = int(f32(f32(f32(size + angle) + speed) * 1000.0))

def draw():
    global state
    state = (state * 69069 + 69069) & 0x7FFFFFFF
    return f32(float(state)) * 2.0 ** -31

def mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]

def turn(h, p, b):
    ch, sh, cp, sp, cb, sb = math.cos(h), math.sin(h), math.cos(p), math.sin(p), math.cos(b), math.sin(b)
    rot_y = [[ch, 0, -sh], [0, 1, 0], [sh, 0, ch]]    # columns: images of x, y, z
    rot_x = [[1, 0, 0], [0, cp, sp], [0, -sp, cp]]
    rot_z = [[cb, sb, 0], [-sb, cb, 0], [0, 0, 1]]
    return mat_mul(mat_mul(rot_y, rot_x), rot_z)

def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return [c / n for c in v] if n > 0 else [0.0, 0.0, 0.0]

for i in range(0, len(rows), 3):
    corners = rows[i:i + 3]
    c = [sum(p[k] for p in corners) / 3.0 for k in range(3)]
    d = unit(c)
    for k in range(3):
        d[k] += (3.5 * draw() - 1.75) * rnd
    d = unit(d)
    s = draw() * rnd + 0.1
    d = [v * s for v in d]
    k = (size - 1.0) * t + 1.0
    a = 0.5 * t * (angle + t * angle)
    az = 2 * draw() - 1
    ay = 2 * draw() - 1
    ax = 2 * draw() - 1
    r = turn(a * ax, a * ay, a * az)
    move = 10.0 * 0.5 * t * (speed + t * speed)
    for p in corners:
        q = [(p[j] - c[j]) * k for j in range(3)]
        q = [sum(r[j][m] * q[m] for m in range(3)) for j in range(3)]
        print("%.7f %.7f %.7f" % tuple(q[j] + c[j] + d[j] * move for j in range(3)))
)";

// The mesh is its own owner and is not moved, so owner and object frame coincide and the script
// needs no matrices. At 0.5 the scale is (0.4 - 1) * 0.5 + 1 = 0.7, the angle 0.25 * (1.2 + 0.6) =
// 0.45 and the travel factor 10 * 0.25 * (2 + 1) = 7.5. Each triangle takes seven draws from one
// running generator, so a draw added, dropped or reordered in the effect shifts those that follow
// and must be matched in the script.
TEST_F(FragmentTest, PythonsFragmentStepReproducesAnExplosion) {
  const std::vector<Vector> points = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  SceneObject* mesh = AddMesh("Four", points, {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}});
  ExplosionInfo info;
  info.speed = 2.0f;
  info.angle = 1.2f;
  info.size = 0.4f;
  info.random = 0.8f;
  ApplyExplosion(&document, mesh, 0.5f, &info);
  std::ostringstream input;
  // Nine significant digits are enough to identify a float. The seed is truncated from (size +
  // angle + speed) * 1000, here about 3600, so a small loss could change the integer and with it
  // the draws.
  input.precision(9);
  // The order must match the names the script unpacks from its first line; each further line is
  // one corner, three in a row making a triangle.
  input << info.speed << " " << info.angle << " " << info.size << " " << info.random << " 0.5\n";
  for (int32_t i = 0; i < mesh->GetTriangleCount(); ++i) {
    for (int32_t corner : {mesh->GetTriangles()[i].a, mesh->GetTriangles()[i].b, mesh->GetTriangles()[i].c}) {
      const Vector& p = points[corner];
      input << p.x << " " << p.y << " " << p.z << "\n";
    }
  }
  const test::PythonResult result = test::RunPythonScript(kExplosionScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream out(result.output);
  const auto exploded = PointsOf(mesh->GetCache());
  // Four triangles with three corners of their own each.
  ASSERT_EQ(exploded.size(), 12u);
  for (size_t i = 0; i < exploded.size(); ++i) {
    Vector expected;
    ASSERT_TRUE(out >> expected.x >> expected.y >> expected.z);
    ExpectNear(exploded[i], expected, 1e-4f, ("corner " + std::to_string(i)).c_str());
  }
}

// ---------------------------------------------------------------- reproducibility

class ReproducibleFragmentTest : public FragmentTest {
 protected:
  // Explosion and shatter overlap on purpose of the set-up: the owner's explosion walks over the
  // child too, while the child has a shatter track of its own. The melting cube stands apart at
  // the top level.
  void SetUp() override {
    FragmentTest::SetUp();
    AddEffectTrack<ExplosionKey>(owner, TRACK_EXPLOSION, 50, {0, 50}, [](ExplosionKey*, size_t) {});
    AddEffectTrack<ShatterKey>(child, TRACK_SHATTER, 50, {0, 50}, [](ShatterKey*, size_t) {});
    SceneObject* melting = AddCube("Melting", 40.0f);
    AddEffectTrack<MeltKey>(melting, TRACK_MELT, 50, {0, 50}, [](MeltKey* key, size_t) { key->data.random = 0.7f; });
  }
  // Every cache's points, in walk order, after setting the time.
  static std::vector<Vector> Animate(Document& d, double seconds) {
    Time t;
    t.SetSeconds(seconds);
    d.SetTime(t, 0, 1, 0, 0);
    std::vector<Vector> all;
    // VisitSubtree does not go on to the siblings of the object it starts from, so the top level
    // needs its own loop. Objects without a cache add nothing, so a missing cache shows as a
    // different number of points.
    for (SceneObject* o = d.GetFirstObject(); o; o = o->GetNext()) {
      VisitSubtree(o, [&all](SceneObject* x) {
        if (x->GetCache()) {
          const auto p = PointsOf(x->GetCache());
          all.insert(all.end(), p.begin(), p.end());
        }
        return true;
      });
    }
    return all;
  }
};

TEST_F(ReproducibleFragmentTest, EveryFrameAndEveryCopyOfTheDocumentAgree) {
  const auto first = Animate(document, 1.3);
  // Owner and child have 6 * 4 = 24 separated corners each, and the melting cube keeps its 8
  // shared points.
  ASSERT_EQ(first.size(), 24u + 24u + 8u);
  // Going to another time and back shows that a frame depends on its time alone and not on the
  // frame evaluated before it. The comparison is exact, without a tolerance.
  Animate(document, 0.4);
  EXPECT_TRUE(SameBits(Animate(document, 1.3), first));
  Document copy;
  ASSERT_EQ(document.CopyTo(&copy), 1);
  EXPECT_TRUE(SameBits(Animate(copy, 1.3), first));
}

TEST_F(ReproducibleFragmentTest, AReloadedDocumentAnimatesAlike) {
  RegisterDocumentTagTypes();
  ASSERT_EQ(RegisterDocumentFileType(), 1);
  const auto expected = Animate(document, 1.3);
  testing::TempFolder folder;
  // Writing and reading share this set-up, each with a fresh context but the same path, so the
  // reader opens the file just written.
  auto run = [&folder](FileResult (*step)(FileContext*), Document* d) {
    FileContext context;
    context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
    context.document = d;
    StrCopyBounded(context.path, folder.Path("effects.vlx").c_str(), kFileContextPathLength);
    return step(&context);
  };
  ASSERT_EQ(run(&DocumentWriter, &document), FILE_RESULT_OK);
  Document loaded;
  ASSERT_EQ(run(&DocumentReader, &loaded), FILE_RESULT_OK);
  // The seeds are computed from key values, so an exact match needs those values to survive the
  // file without loss.
  EXPECT_TRUE(SameBits(Animate(loaded, 1.3), expected));
}

// After the animation the shared generator must deliver the first number of a generator freshly
// started with 4711. One draw or a new seed in between would give a different number.
TEST_F(ReproducibleFragmentTest, TheProgramWideGeneratorIsNeitherReseededNorDrawn) {
  SetRandomSeed(4711);
  Animate(document, 1.3);
  Random reference;
  reference.Init(4711);
  EXPECT_EQ(GetRandom01(), reference.Get01());
}

TEST_F(ReproducibleFragmentTest, ARenderThreadAndTheViewsAgreeWhileOthersDraw) {
  const auto expected = Animate(document, 1.3);
  Document renderCopy;
  // The copy is made before the threads start. After that each thread evaluates a document of its
  // own, and the only thing meant to be disturbed is the program-wide generator.
  ASSERT_EQ(document.CopyTo(&renderCopy), 1);
  std::atomic<bool> done{false};
  std::thread drawer([&done] {
    while (!done.load()) GetRandom01();
  });
  std::vector<Vector> rendered;
  std::thread render([&] {
    for (int32_t i = 0; i < 20; ++i) rendered = Animate(renderCopy, 1.3);
  });
  bool viewsAgree = true;
  // Stops evaluating after the first frame that differs, because && skips the rest.
  for (int32_t i = 0; i < 20; ++i) viewsAgree = viewsAgree && SameBits(Animate(document, 1.3), expected);
  // The renderer is joined before the drawer is told to stop, so the shared generator is in use
  // during all evaluations. The join also has to come before rendered is read, since the thread
  // writes to it.
  render.join();
  done = true;
  drawer.join();
  EXPECT_TRUE(viewsAgree);
  EXPECT_TRUE(SameBits(rendered, expected));
}

// ---------------------------------------------------------------- bad input

TEST_F(FragmentTest, HugeAndNotANumberKeysLeaveFiniteObjects) {
  // In each case the sum behind the seed is NaN, infinite or beyond the range of a 32-bit integer,
  // so the seed becomes 0. Corners whose result is NaN or infinite keep their old position; large
  // but finite results are stored as they are.
  const float bad[] = {NAN, 1e30f, -1e30f, INFINITY};
  for (float value : bad) {
    ExplosionInfo explosion{value, value, value, value};
    ShatterInfo shatter{value, value, value};
    ApplyExplosion(&document, owner, 0.5f, &explosion);
    EXPECT_TRUE(AllFinite(PointsOf(child->GetCache()))) << value;
    ApplyShatter(&document, owner, 0.5f, &shatter);
    EXPECT_TRUE(AllFinite(PointsOf(child->GetCache()))) << value;
  }
  // A polygon object without any points or polygons gives the walk nothing to do, and both effects
  // still answer 1.
  SceneObject* empty = AllocObject(OBJECT_POLYGON);
  document.InsertObject(empty, nullptr, nullptr, 0);
  ExplosionInfo explosion;
  ShatterInfo shatter;
  EXPECT_EQ(ApplyExplosion(&document, empty, 0.5f, &explosion), 1);
  EXPECT_EQ(ApplyShatter(&document, empty, 0.5f, &shatter), 1);
}

}  // namespace fragment_effects_test
}  // namespace
}  // namespace vorlan
