#include "geometry/boolean/boolean_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "geometry/boolean/boolean_steps.h"
#include "geometry/boolean/boolean_test_support.h"
#include "geometry/mesh/mesh_utilities.h"
#include "scene/tags/tag.h"
#include "geometry/polygon/polygon_creation.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/window_test_support.h"
#include "platform/math/matrix.h"
#include "platform/os/memory.h"
#include "scene/documents/document.h"

namespace vorlan {
namespace {
namespace boolean_engine_test {

using testing::CollectWorldTriangles;
using testing::MakeCube;
using testing::ObjectPtr;
using testing::OpenSides;
using testing::SignedVolume;
using testing::WorldTriangle;

class BooleanEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterPolygonTestTypes(); }
  // A and B as the first two objects of the document.
  void Insert(SceneObject* a, SceneObject* b) {
    this->a = a;
    this->b = b;
    document.InsertObject(b, nullptr, nullptr, 0);
    document.InsertObject(a, nullptr, nullptr, 0);
  }
  ObjectPtr Run(int32_t mode, int32_t keepTree = 0, int32_t* code = nullptr) {
    SceneObject* result = nullptr;
    const int32_t c = ComputeBoolean(&document, a, b, mode, nullptr, keepTree, &result);
    if (code) *code = c;
    EXPECT_TRUE(c == BOOLEAN_OK || result == nullptr);
    return ObjectPtr(result);
  }
  Document document;
  SceneObject* a = nullptr;
  SceneObject* b = nullptr;
};

int32_t ChildCount(SceneObject* object) {
  int32_t n = 0;
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) ++n;
  return n;
}

TEST_F(BooleanEngineTest, OperandsInOneTreeAreRefusedBeforeAnythingIsAllocated) {
  Insert(MakeCube("A", 0, 0, 0), MakeCube("B", 50, 0, 0));
  SceneObject* child = MakeCube("Child", 0, 0, 0);
  child->InsertUnder(b);
  const struct {
    SceneObject* a;
    SceneObject* b;
  } cases[] = {{a, a}, {b, child}, {child, b}};
  for (const auto& c : cases) {
    const MemUsage before = MemGetTotalUsage();
    SceneObject* result = reinterpret_cast<SceneObject*>(1);
    BooleanState state;
    std::memset(static_cast<void*>(&state), 0, sizeof state);
    EXPECT_EQ(CombineObjects(&state, &document, c.a, c.b, BOOLEAN_MINUS, nullptr, 0, &result), BOOLEAN_NOT_INDEPENDENT);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(state.pool, nullptr);
    EXPECT_EQ(MemGetTotalUsage().blocks, before.blocks);
    FreeBooleanState(&state);
  }
}

// Operands far apart: which copies each mode keeps, and how they are placed.
TEST_F(BooleanEngineTest, OperandsFarApartKeepWholeCopiesByMode) {
  Insert(MakeCube("A", 10, 20, 30), MakeCube("B", 1000, 0, 0));
  a->SetRotation(0.3f, 0.0f, 0.0f);
  const struct {
    int32_t mode;
    int32_t children;  // -1: the result is A's copy itself
    const char* names;
  } cases[] = {{BOOLEAN_PLUS, 2, "AB"}, {BOOLEAN_MINUS, 1, "A"}, {BOOLEAN_CUT, 0, ""}, {BOOLEAN_WITHOUT, -1, "A"}};
  Matrix globalA;
  a->GetGlobalMatrix(globalA);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ObjectPtr result = Run(c.mode);
    ASSERT_NE(result, nullptr);
    if (c.children < 0) {
      EXPECT_STREQ(result->GetName(), "A");
      EXPECT_EQ(result->GetDown(), nullptr);
    } else {
      EXPECT_STREQ(result->GetName(), "-");
      EXPECT_EQ(result->GetPointCount(), 0);
      ASSERT_EQ(ChildCount(result.get()), c.children);
      std::string names;
      for (SceneObject* child = result->GetDown(); child; child = child->GetNext()) names += child->GetName();
      EXPECT_EQ(names, c.names);
    }
    // A's copy sits where A is (up to the jitter); untouched quadrangles stay.
    SceneObject* copyA = c.children < 0 ? result.get() : result->GetDown();
    if (!copyA) continue;
    EXPECT_EQ(copyA->GetQuadrangleCount(), 6);
    EXPECT_EQ(copyA->GetTriangleCount(), 0);
    EXPECT_EQ(copyA->GetPointCount(), 8);
    std::vector<WorldTriangle> mine, original;
    CollectWorldTriangles(copyA, false, &mine);
    CollectWorldTriangles(a, false, &original);
    ASSERT_EQ(mine.size(), original.size());
    for (size_t i = 0; i < mine.size(); ++i) {
      for (int32_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(mine[i][k].x, original[i][k].x + 0.0005, 2e-4);
        EXPECT_NEAR(mine[i][k].y, original[i][k].y - 0.001, 2e-4);
        EXPECT_NEAR(mine[i][k].z, original[i][k].z + 0.0002, 2e-4);
      }
    }
  }
}

// Two cubes of edge 200 centred at the origin and at (100, 100, 100).
TEST_F(BooleanEngineTest, OverlappingCubesGiveExactVolumesAndClosedResults) {
  Insert(MakeCube("A", 0, 0, 0), MakeCube("B", 100, 100, 100));
  const struct {
    int32_t mode;
    double volume;
    bool reverseB;
  } cases[] = {{BOOLEAN_PLUS, 15000000.0, false}, {BOOLEAN_MINUS, 7000000.0, true}, {BOOLEAN_CUT, 1000000.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ObjectPtr result = Run(c.mode);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(ChildCount(result.get()), 2);
    SceneObject* partA = result->GetDown();
    SceneObject* partB = partA->GetNext();
    std::vector<WorldTriangle> triangles;
    CollectWorldTriangles(partA, false, &triangles);
    CollectWorldTriangles(partB, c.reverseB, &triangles);
    EXPECT_NEAR(SignedVolume(triangles), c.volume, c.volume * 0.001);
    const auto open = OpenSides(triangles);
    EXPECT_EQ(open.size(), 0u);
    for (size_t i = 0; i < open.size() && i < 6; ++i) {
      const Vector &p = open[i].first, &q = open[i].second;
      ADD_FAILURE() << "open side " << p.x << " " << p.y << " " << p.z << " -> " << q.x << " " << q.y << " " << q.z;
    }
    // In the union, the three faces of each cube that the other does not reach
    // come back as quadrangles.
    if (c.mode == BOOLEAN_PLUS) {
      EXPECT_GE(partA->GetQuadrangleCount(), 3);
      EXPECT_GE(partB->GetQuadrangleCount(), 3);
    }
  }
}

}  // namespace boolean_engine_test
}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {
namespace boolean_engine_test {

using testing::MakeMesh;

// Keep-tree: both parts mirror their operands' trees, built objects named "-",
// and nothing is placed.
TEST_F(BooleanEngineTest, KeepTreeGivesEveryObjectACounterpart) {
  Insert(MakeCube("A", 0, 0, 0), MakeCube("B", 100, 100, 100));
  SceneObject* childA = MakeCube("ChildA", 0, -300, 0, 50.0f);
  childA->InsertUnder(a);
  SceneObject* empty = CreatePolygonObject("Empty", 0, 0, 0, 0);
  empty->InsertAfter(childA);
  SceneObject* childB = MakeCube("ChildB", 0, 0, 0, 20.0f);
  childB->InsertUnder(b);
  a->SetPosition(5, 0, 0);
  for (int32_t mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE(mode);
    ObjectPtr result = Run(mode, 1);
    ASSERT_NE(result, nullptr);
    Matrix m;
    result->GetLocalMatrix(m);
    EXPECT_TRUE(MatrixSameBits(m, Matrix())) << "the group is not placed";
    ASSERT_EQ(ChildCount(result.get()), mode == BOOLEAN_WITHOUT ? 1 : 2);
    SceneObject* partA = result->GetDown();
    EXPECT_STREQ(partA->GetName(), "-");
    ASSERT_EQ(ChildCount(partA), 2);
    // ChildA lies outside B: built (named "-") unless only what is inside B counts.
    EXPECT_STREQ(partA->GetDown()->GetName(), mode == BOOLEAN_CUT ? "ChildA" : "-");
    EXPECT_STREQ(partA->GetDown()->GetNext()->GetName(), "Empty");
    // A's copy keeps A's own placement.
    EXPECT_EQ(partA->GetPosition().x, 5.0f);
    if (mode == BOOLEAN_WITHOUT) continue;
    SceneObject* partB = partA->GetNext();
    ASSERT_EQ(ChildCount(partB), 1);
    // B's child lies inside A, so some modes keep nothing of it: it has its
    // counterpart all the same.
    EXPECT_EQ(partB->GetPosition().x, 100.0f);
  }
}

class EscapeWindow : public DialogWindow {
 public:
  int32_t pressAfter = 0;
  int32_t asked = 0;
  bool IsKeyDown(int32_t key) override { return key == 27 && ++asked > pressAfter; }
};

TEST_F(BooleanEngineTest, EscapeAtAnyPointEndsTheRunWithoutResultOrChange) {
  Insert(MakeCube("A", 0, 0, 0), MakeCube("B", 100, 100, 100));
  const std::string before = testing::TagSnapshot(a) + testing::TagSnapshot(b);
  // The total number of questions of a whole run, then every point within it.
  EscapeWindow counter;
  counter.pressAfter = 1 << 30;
  SceneObject* result = nullptr;
  ASSERT_EQ(ComputeBoolean(&document, a, b, BOOLEAN_PLUS, &counter, 0, &result), BOOLEAN_OK);
  ObjectPtr(result).reset();
  ASSERT_GT(counter.asked, 10);
  for (int32_t n = 0; n < counter.asked; n += 1 + n / 4) {
    EscapeWindow window;
    window.pressAfter = n;
    result = reinterpret_cast<SceneObject*>(1);
    EXPECT_EQ(ComputeBoolean(&document, a, b, BOOLEAN_PLUS, &window, 0, &result), BOOLEAN_ABORTED) << n;
    EXPECT_EQ(result, nullptr);
  }
  EXPECT_EQ(testing::TagSnapshot(a) + testing::TagSnapshot(b), before);
}

// Nothing of a run stays behind: no tagged block, whatever the outcome.
TEST_F(BooleanEngineTest, RunsLeaveNoBlockBehindAlsoWhenMemoryRunsOut) {
  Insert(MakeCube("A", 0, 0, 0), MakeCube("B", 100, 100, 100));
  Run(BOOLEAN_PLUS);
  const int64_t before = MemGetTotalUsage().blocks;
  for (int32_t n = 0; n < 100; ++n) Run(n % 4);
  EXPECT_EQ(MemGetTotalUsage().blocks, before);
  for (int32_t tag = kBooleanListTag; tag <= kBooleanTableTag; ++tag) EXPECT_EQ(MemGetTagUsage(tag).blocks, 0) << tag;
  int32_t failures = 0;
  for (int32_t n = 1; n < 400; n += 1 + n / 20) {
    SetAllocFailureCountdown(n, -1);
    int32_t code = 0;
    ObjectPtr result = Run(BOOLEAN_MINUS, 0, &code);
    SetAllocFailureCountdown(0);
    EXPECT_TRUE(code == BOOLEAN_OK || code == BOOLEAN_NO_MEMORY) << n;
    failures += code == BOOLEAN_NO_MEMORY;
    result.reset();
    EXPECT_EQ(MemGetTotalUsage().blocks, before) << n;
  }
  EXPECT_GT(failures, 10);
}

// Broken operands give a result or a clean code, never a crash.
TEST_F(BooleanEngineTest, BrokenOperandsGiveAResultOrACleanCode) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Vector> tetra = {{-50, -50, -50}, {150, -50, -50}, {-50, 150, -50}, {-50, -50, 150}};
  const std::vector<Triangle> faces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  struct Case {
    const char* name;
    std::vector<Vector> points;
    std::vector<Triangle> triangles;
    bool edges;
  };
  std::vector<Vector> withNan = tetra;
  withNan[3].y = nan;
  std::vector<Vector> huge = tetra;
  huge[3] = Vector(3e38f, -3e38f, 1e38f);
  const Case cases[] = {
      {"degenerate", tetra, {{0, 1, 1}, {0, 1, 2}, {0, 0, 0}, {1, 2, 3}, {0, 1, 3}}, true},
      {"not a number", withNan, faces, true},
      {"huge", huge, faces, true},
      {"sides missing from the edges", tetra, faces, false},
      {"indices out of range", tetra, {{0, 1, 7}, {-3, 1, 2}, {0, 3, 2}, {1, 2, 3}}, true},
      {"empty", {}, {}, true},
      {"flat", {{-50, 0, -50}, {150, 0, -50}, {-50, 0, 150}}, {{0, 1, 2}}, true},
      {"coincident with B", {{100, 100, 0}, {0, 100, 0}, {0, 100, 100}}, {{0, 1, 2}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectPtr mesh = MakeMesh(c.points, c.triangles);
    if (c.edges) BuildEdges(mesh.get());
    SceneObject* broken = mesh.release();
    SceneObject* cube = MakeCube("Cube", 100, 100, 100);
    Insert(broken, cube);
    for (int32_t mode = 0; mode < 4; ++mode) {
      for (bool swapped : {false, true}) {
        if (swapped) std::swap(a, b);
        int32_t code = 0;
        ObjectPtr result = Run(mode, 0, &code);
        if (swapped) std::swap(a, b);
        EXPECT_TRUE(code == BOOLEAN_OK || code == BOOLEAN_NO_MEMORY || code == BOOLEAN_TOO_COMPLEX)
            << mode << " " << code;
      }
    }
    broken->Delete(1);
    cube->Delete(1);
  }
}

}  // namespace boolean_engine_test
}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {
namespace boolean_engine_test {

// Two spheres in general position: every result closed, and the volumes agree
// with each other (union + intersection = A + B, difference = A - intersection).
TEST_F(BooleanEngineTest, OffsetSpheresGiveClosedResultsOfConsistentVolumes) {
  SceneObject* sphereA = MakeSphereMesh(24, 100.0f, Vector());
  SceneObject* sphereB = MakeSphereMesh(20, 80.0f, Vector());
  sphereA->SetName("A");
  sphereB->SetName("B");
  sphereB->SetPosition(70.0f, 31.0f, -17.0f);
  sphereB->SetRotation(0.3f, 0.7f, 0.0f);
  Insert(sphereA, sphereB);
  std::vector<WorldTriangle> operand;
  CollectWorldTriangles(a, false, &operand);
  const double volumeA = SignedVolume(operand);
  operand.clear();
  CollectWorldTriangles(b, false, &operand);
  const double volumeB = SignedVolume(operand);
  double volumes[3] = {};
  for (int32_t mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    ObjectPtr result = Run(mode);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(ChildCount(result.get()), 2);
    std::vector<WorldTriangle> triangles;
    CollectWorldTriangles(result->GetDown(), false, &triangles);
    CollectWorldTriangles(result->GetDown()->GetNext(), mode == BOOLEAN_MINUS, &triangles);
    EXPECT_EQ(OpenSides(triangles).size(), 0u);
    volumes[mode] = SignedVolume(triangles);
    // Texture coordinates come along, also on the new vertices.
    EXPECT_NE(result->GetDown()->GetTag(TAG_UV), nullptr);
  }
  EXPECT_NEAR(volumes[0] + volumes[2], volumeA + volumeB, volumes[0] * 1e-4);
  EXPECT_NEAR(volumes[1] + volumes[2], volumeA, volumeA * 1e-4);
  EXPECT_GT(volumes[2], 0.05 * volumeB);
}

}  // namespace boolean_engine_test
}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {
namespace boolean_engine_test {

// Escape pressed in the window while the run goes: the run sees it, and the key
// reaches no window on the way.
TEST_F(BooleanEngineTest, EscapeTypedInTheProgressWindowEndsTheRun) {
  Insert(MakeCube("A", 0, 0, 0), MakeCube("B", 100, 100, 100));
  RecordingWindow window(kDrawnTemplate);
  ASSERT_NE(window.Open(), nullptr);
  window.GetHwnd()->activateWindow();
  Settle();
  QCoreApplication::postEvent(window.GetHwnd(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  SceneObject* result = nullptr;
  EXPECT_EQ(ComputeBoolean(&document, a, b, BOOLEAN_PLUS, &window, 0, &result), BOOLEAN_ABORTED);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(window.Count("KeyDown"), 0);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(window.GetHwnd(), &release);
  // Without the key the same run succeeds.
  EXPECT_EQ(ComputeBoolean(&document, a, b, BOOLEAN_PLUS, &window, 0, &result), BOOLEAN_OK);
  ObjectPtr(result).reset();
  window.Close();
  Settle();
}

}  // namespace boolean_engine_test
}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {
namespace boolean_engine_test {

// Primitives that are operands of the tests below, with their box size.
struct Primitive {
  const char* what;
  float size;
  SceneObject* (*make)(const char* name);
};

const Primitive kPrimitives[] = {
    {"cube", 200.0f, [](const char* name) { return MakeCube(name, 0, 0, 0); }},
    {"icosahedron", 242.705f, [](const char* name) { return testing::MakeIcosahedron(name, 0, 0, 0, 150.0f); }},
    {"sphere", 200.0f, [](const char* name) -> SceneObject* {
       PolygonObject* sphere = MakeSphereMesh(16, 100.0f, Vector());
       sphere->SetName(name);
       return sphere;
     }},
};

// A and B made from the primitive and inserted, with split points (every face
// its own copies of the corners) when split.
void InsertOperands(Document* scene, const Primitive& model, int32_t split, SceneObject* operands[2]) {
  operands[0] = model.make("A");
  operands[1] = model.make("B");
  for (int32_t k = 0; k < 2; ++k) {
    if (split) {
      ASSERT_EQ(SeparatePolygons(operands[k]), 1);
    }
    scene->InsertObject(operands[k], nullptr, nullptr, 0);
  }
}

// A minus a moved and turned copy of itself, where every face has its own
// copies of the corners it shares (as 3D Studio files give them): the result
// is as closed and of the same volume as with shared points. A vertex cut on a
// side must reach the face on the other side of the seam.
TEST_F(BooleanEngineTest, ModelsWithSplitPointsGiveClosedResults) {
  for (const Primitive& model : kPrimitives) {
    double volumes[2] = {};
    for (int32_t split = 0; split < 2; ++split) {
      SCOPED_TRACE(::testing::Message() << model.what << (split ? " with split points" : ""));
      Document scene;
      SceneObject* operands[2];
      InsertOperands(&scene, model, split, operands);
      if (HasFatalFailure()) return;
      operands[1]->SetPosition(70.0f, 31.0f, -17.0f);
      operands[1]->SetRotation(0.3f, 0.7f, 0.0f);
      SceneObject* made = nullptr;
      ASSERT_EQ(ComputeBoolean(&scene, operands[0], operands[1], BOOLEAN_MINUS, nullptr, 0, &made), BOOLEAN_OK);
      ObjectPtr result(made);
      ASSERT_EQ(ChildCount(result.get()), 2);
      const std::vector<WorldTriangle> triangles = testing::ResultTriangles(result.get(), true);
      const auto open = OpenSides(triangles);
      double length = 0;
      for (const auto& [p, q] : open) length += Vector::Length(Vector(q.x - p.x, q.y - p.y, q.z - p.z));
      EXPECT_EQ(open.size(), 0u) << "open sides " << length << " long";
      volumes[split] = SignedVolume(triangles);
    }
    EXPECT_NEAR(volumes[1], volumes[0], volumes[0] * 1e-5) << model.what;
  }
}

// The edge records come from the triangles' sides, so an operand whose edge
// list lacks sides (or has none) loses no face: near B and far from it.
TEST_F(BooleanEngineTest, OperandsWithoutEdgesLoseNoFace) {
  for (bool far : {true, false}) {
    SCOPED_TRACE(far ? "B far away" : "B overlapping");
    double volumes[2] = {};
    for (int32_t withEdges = 0; withEdges < 2; ++withEdges) {
      Document scene;
      SceneObject* cube = MakeCube("A", 0, 0, 0);
      if (!withEdges) {
        ASSERT_NE(ResizePolygonObject(cube, -1, 0, -1, -1), 0);
      }
      SceneObject* other = MakeCube("B", far ? 1e7f : 100.0f, far ? 0.0f : 100.0f, far ? 0.0f : 100.0f);
      scene.InsertObject(other, nullptr, nullptr, 0);
      scene.InsertObject(cube, nullptr, nullptr, 0);
      SceneObject* made = nullptr;
      ASSERT_EQ(ComputeBoolean(&scene, cube, other, BOOLEAN_MINUS, nullptr, 0, &made), BOOLEAN_OK);
      ObjectPtr result(made);
      ASSERT_NE(result->GetDown(), nullptr);
      const std::vector<WorldTriangle> triangles = testing::ResultTriangles(result.get(), true);
      EXPECT_EQ(OpenSides(triangles).size(), 0u) << withEdges;
      volumes[withEdges] = SignedVolume(triangles);
    }
    EXPECT_NEAR(volumes[0], far ? 8000000.0 : 7000000.0, 8000.0);
    EXPECT_NEAR(volumes[0], volumes[1], 1.0);
  }
}

}  // namespace boolean_engine_test
}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {
namespace boolean_engine_test {

// A primitive and a moved copy of itself, with shared and with split points:
// A + B, A - B, B - A and A * B are closed and of agreeing volumes (exact for
// the cubes) for arbitrary moves, and for moves where a ray of the inside test
// runs exactly through a quadrangle's diagonal. Degenerate moves (coplanar or
// touching faces, corners on sides) must succeed; see DegenerateMovesMustClose.
TEST_F(BooleanEngineTest, SweepOfMovesGivesClosedResultsOfTheRightVolumes) {
  struct Move {
    std::array<double, 3> offset;
    bool degenerate;
  };
  // For the cube: B's top face's diagonal meets A's vertical edge, and the ray
  // down from the piece there runs along A's bottom diagonal.
  const std::array<double, 3> alongDiagonal = {-0.13, -0.25, -0.37};
  std::vector<Move> moves = {{alongDiagonal, true}};
  for (const auto& offset : testing::SweepOffsets(182, 24, false)) moves.push_back({offset, false});
  for (const auto& offset : testing::SweepOffsets(183, 24, true)) moves.push_back({offset, true});
  for (const Primitive& model : kPrimitives) {
    for (int32_t split = 0; split < 2; ++split) {
      for (const Move& move : moves) {
        const auto& f = move.offset;
        SCOPED_TRACE(::testing::Message() << model.what << (split ? " with split points" : "") << " moved by ("
                                          << f[0] << ", " << f[1] << ", " << f[2] << ")");
        Document scene;
        SceneObject* operands[2];
        InsertOperands(&scene, model, split, operands);
        if (HasFatalFailure()) return;
        operands[1]->SetPosition(float(f[0] * model.size), float(f[1] * model.size), float(f[2] * model.size));
        double overlap = -1.0;
        if (std::string(model.what) == "cube") {
          overlap = 1.0;
          for (double c : f) overlap *= std::max(0.0, 1.0 - std::fabs(c)) * model.size;
        }
        const bool cubeRow = overlap >= 0.0 && f == alongDiagonal;
        testing::CheckAllModes(&scene, operands[0], operands[1],
                               !move.degenerate || cubeRow || testing::DegenerateMovesMustClose(), overlap);
      }
    }
  }
}

}  // namespace boolean_engine_test
}  // namespace
}  // namespace vorlan
