#include "geometry/boolean/boolean_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "geometry/boolean/boolean_steps.h"
#include "geometry/boolean/boolean_test_support.h"
#include "geometry/polygon/polygon_creation.h"
#include "platform/gui/dialog_window.h"
#include "platform/math/matrix.h"
#include "platform/os/memory.h"
#include "scene/document.h"

namespace vorlan {
namespace {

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
    // The parts are cut separately, so where one part's seam has a vertex the
    // other's may not: sides stay open only along the seam, which lies on one of
    // A's faces (a coordinate of 100) and one of B's (a coordinate of 0).
    for (const auto& [from, to] : OpenSides(triangles)) {
      for (const Vector& p : {from, to}) {
        const float c[3] = {p.x, p.y, p.z};
        bool onA = false, onB = false;
        for (float v : c) {
          onA = onA || std::fabs(v - 100.0f) < 0.02f;
          onB = onB || std::fabs(v) < 0.02f;
        }
        EXPECT_TRUE(onA && onB) << p.x << " " << p.y << " " << p.z;
      }
    }
    // In the union, the three faces of each cube that the other does not reach
    // come back as quadrangles.
    if (c.mode == BOOLEAN_PLUS) {
      EXPECT_GE(partA->GetQuadrangleCount(), 3);
      EXPECT_GE(partB->GetQuadrangleCount(), 3);
    }
  }
}

}  // namespace
}  // namespace vorlan
