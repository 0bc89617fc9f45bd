#include "geometry/functions/crumple.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <sstream>

#include "geometry/functions/functions_test_support.h"
#include "geometry/functions/modelling_commands.h"
#include "platform/math/random.h"
#include "python_script.h"
#include "resources/dialog_ids.h"

namespace vorlan {
namespace {
namespace crumple_test {

using namespace dialog_ids::ModellingDialogs;

// The program-wide generator as its description gives it, for the expected values.
class Draws {
 public:
  explicit Draws(uint32_t seed) : state_(seed) {}
  double Next() {
    state_ = (state_ * 69069u + 69069u) & 0x7FFFFFFFu;
    return state_ / 2147483648.0;
  }

 private:
  uint32_t state_;
};

class CrumpleTest : public testing::ModellingCommandTest {
 protected:
  void SetUp() override {
    ModellingCommandTest::SetUp();
    GetApplication()->optionDialogs = 0;
    SetRandomSeed(100);
  }
};

// A model in Python of the generator and the axial moves, in the draw order:
// per object of the walk, per point, x then y then z.
TEST_F(CrumpleTest, AxialMovesFollowTheGeneratorAlongTheActiveObjectsAxes) {
  SceneObject* active = Insert(testing::MakeMesh({{0, 0, 0}, {10, 0, 0}, {0, 20, 5}, {-3, 4, 8}}, {}));
  active->SetPosition(5, 6, 7);
  active->SetRotation(0.5f, 0.2f, -0.1f);
  active->SetScale(2, 1, 0.5f);
  SceneObject* child = Insert(testing::MakeMesh({{1, 1, 1}, {-50, 2, 0}, {7, 7, 7}}, {}), active);
  child->SetPosition(100, 0, 0);
  child->SetRotation(1.0f, 0, 0);
  crumpleSettings.insideAndOutside = 0;
  std::vector<Vector> before;
  for (SceneObject* o : {active, child}) {
    for (int32_t i = 0; i < o->GetPointCount(); ++i) before.push_back(o->GetPoints()[i]);
  }
  Matrix m;
  active->GetGlobalMatrix(m);
  ASSERT_EQ(CmdCrumple(&document, nullptr), 1);

  std::ostringstream input;
  input.precision(9);
  for (const Vector& v : {m.v1, m.v2, m.v3}) input << v.x << " " << v.y << " " << v.z << "\n";
  input << before.size() << "\n";
  for (const Vector& p : before) input << p.x << " " << p.y << " " << p.z << "\n";
  const char* script = R"(import sys
f = sys.stdin.read().split()
axes = [[float(t) for t in f[3*i:3*i+3]] for i in range(3)]
n = int(f[9]); pts = [[float(t) for t in f[10+3*i:13+3*i]] for i in range(n)]
state = 100
def draw():
    global state
    state = (state * 69069 + 69069) & 0x7FFFFFFF
    return state / 2.0**31
for p in pts:
    amounts = [10 * draw() for k in range(3)]
    q = [p[c] + sum(amounts[k] * axes[k][c] for k in range(3)) for c in range(3)]
    print(*(amounts + q))
)";
  test::PythonResult py = test::RunPythonScript(script, input.str());
  ASSERT_TRUE(py.ran) << py.problem;
  std::istringstream lines(py.output);
  Matrix inverseAxes;
  MatrixInvert(inverseAxes, Matrix(Vector(), m.v1, m.v2, m.v3));
  size_t n = 0;
  for (SceneObject* o : {active, child}) {
    for (int32_t i = 0; i < o->GetPointCount(); ++i, ++n) {
      double a[3], q[3];
      ASSERT_TRUE(lines >> a[0] >> a[1] >> a[2] >> q[0] >> q[1] >> q[2]);
      const Vector& p = o->GetPoints()[i];
      testing::ExpectVectorNear(p, Vector(float(q[0]), float(q[1]), float(q[2])), 1e-3, std::to_string(n));
      // Our move, taken apart along the axes: what the model drew, never negative.
      Vector moved, along;
      Vector::MulMatrixDirection(along, VectorSub(moved, p, before[n]), inverseAxes);
      testing::ExpectVectorNear(along, Vector(float(a[0]), float(a[1]), float(a[2])), 1e-3);
      EXPECT_GE(std::min({along.x, along.y, along.z}), -1e-4f);
    }
  }
}

// Three passes with A, A/2 and A/4 and two subdivisions between them; the
// midpoints made by one pass move in the next.
TEST_F(CrumpleTest, SubdivisionsHalveTheAmountsBetweenPasses) {
  SceneObject* mesh =
      Insert(testing::MeshWithEdges({{0, 0, 0}, {40, 0, 0}, {0, 40, 0}}, {{0, 1, 2}}, {}, {{0, 1}, {1, 2}, {0, 2}}));
  crumpleSettings = CrumpleSettings{Vector(8, 0, 0), 0, CRUMPLE_AXIAL, 2};
  ASSERT_EQ(CmdCrumple(&document, nullptr), 1);
  EXPECT_EQ(mesh->GetPointCount(), 15);
  EXPECT_EQ(mesh->GetTriangleCount(), 16);
  Draws draws(100);
  std::vector<double> r;
  for (int32_t i = 0; i < 3 * (3 + 6 + 15); ++i) r.push_back(draws.Next());
  // x draws: pass 0 from 0 (3 points), pass 1 from 9 (6 points), pass 2 from 27.
  const double x0 = 8 * r[0], x1 = 40 + 8 * r[3];
  EXPECT_NEAR(mesh->GetPoints()[0].x, x0 + 4 * r[9] + 2 * r[27], 1e-4);
  EXPECT_NEAR(mesh->GetPoints()[1].x, x1 + 4 * r[12] + 2 * r[30], 1e-4);
  EXPECT_NEAR(mesh->GetPoints()[3].x, (x0 + x1) / 2 + 4 * r[18] + 2 * r[36], 1e-4);
  EXPECT_FLOAT_EQ(mesh->GetPoints()[3].y, 0.0f);
  // Every draw of the three passes was taken, and no more.
  EXPECT_FLOAT_EQ(GetRandom01(), float(draws.Next()));
}

// Radial: only the X amount counts, along the way from the active object's
// origin (its axes do not matter); a point on the origin draws nothing. Inside and Outside doubles
// the amount around a centred draw.
TEST_F(CrumpleTest, RadialMovesAwayFromTheOriginByTheXAmountOnly) {
  struct Case {
    int32_t insideAndOutside;
    double scale, shift;
  };
  for (const Case& c : {Case{0, 4, 0}, Case{1, 8, 0.5}}) {
    SetRandomSeed(100);
    SceneObject* mesh = Insert(testing::MakeMesh({{0, 0, 0}, {10, 0, 0}, {0, 20, 0}}, {}));
    mesh->SetRotation(0.7f, 0.3f, 0);
    crumpleSettings = CrumpleSettings{Vector(4, 1000, 1000), c.insideAndOutside, CRUMPLE_RADIAL, 0};
    ASSERT_EQ(CmdCrumple(&document, nullptr), 1);
    Draws draws(100);
    const double r0 = draws.Next() - c.shift, r1 = draws.Next() - c.shift;
    testing::ExpectVectorNear(mesh->GetPoints()[0], Vector(), 0);
    testing::ExpectVectorNear(mesh->GetPoints()[1], Vector(float(10 + c.scale * r0), 0, 0), 1e-5);
    testing::ExpectVectorNear(mesh->GetPoints()[2], Vector(0, float(20 + c.scale * r1), 0), 1e-5);
    EXPECT_FLOAT_EQ(GetRandom01(), float(draws.Next()));
  }
}

TEST_F(CrumpleTest, TheDialogKeepsItsModeAndDisablesYAndZWhenRadial) {
  GetApplication()->optionDialogs = 1;
  Insert(testing::MakeMesh({{10, 0, 0}}, {}));
  WhenValueDialogShown([](ValueDialog* d) {
    EXPECT_TRUE(d->IsItemEnabled(kMoveY));
    d->SetSelection(kCrumpleMode, 1);
    d->SendCommand(kCrumpleMode);
    EXPECT_FALSE(d->IsItemEnabled(kMoveY));
    EXPECT_FALSE(d->IsItemEnabled(kMoveZ));
    EXPECT_TRUE(d->IsItemEnabled(kMoveX));
    d->SetText(kSubdivisions, "9");
    d->SendCommand(1);
    d->SetText(kSubdivisions, "2");
    d->SetText(kMoveX, "20000000");
    d->SendCommand(1);
    d->SetText(kMoveX, "5");
    d->SendCommand(1);
  });
  ASSERT_EQ(CmdCrumple(&document, nullptr), 1);
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(crumpleSettings.mode, CRUMPLE_RADIAL);
  EXPECT_EQ(crumpleSettings.subdivisions, 2);
  EXPECT_FLOAT_EQ(crumpleSettings.move.x, 5.0f);
  WhenValueDialogShown([](ValueDialog* d) {
    EXPECT_EQ(d->DialogWindow::GetSelection(kCrumpleMode), 1);
    EXPECT_FALSE(d->IsItemEnabled(kMoveY));
    d->SendCommand(2);
  });
  EXPECT_EQ(CmdCrumple(&document, nullptr), 0);
}

// Nothing to move is no change: no undo step is kept for it.
TEST_F(CrumpleTest, ATreeWithoutPointsAnswers0AndDrawsNothing) {
  SceneObject* group = Insert(testing::ObjectPtr(CreatePolygonObject("Group", 0, 0, 0, 0)));
  Insert(testing::ObjectPtr(CreatePolygonObject("Empty", 0, 0, 0, 0)), group);
  const float next = [] {
    SetRandomSeed(100);
    return GetRandom01();
  }();
  SetRandomSeed(100);
  EXPECT_EQ(CmdCrumple(&document, nullptr), 0);
  EXPECT_EQ(GetRandom01(), next);
}

}  // namespace crumple_test
}  // namespace
}  // namespace vorlan
