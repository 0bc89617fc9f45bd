// admesh, which we did not write, reads each result as STL (vertices matched by
// position within 1e-3 are written alike) and reports its connectivity and volume.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "geometry/boolean/boolean_engine.h"
#include "geometry/boolean/boolean_test_support.h"
#include "platform/pictures/outside_tool_support.h"
#include "scene/documents/document.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace boolean_outside_test {

using testing::CollectWorldTriangles;
using testing::ObjectPtr;
using testing::WorldTriangle;

// Returns the first number that follows the label and a colon, or -1 if there is none, so a
// missing line also fails checks that expect 0. The label becomes part of the regex and must hold
// no special characters.
double StatOf(const std::string& report, const std::string& label) {
  std::smatch match;
  const std::regex pattern(label + R"(\s*:\s*(-?[0-9.]+))");
  return std::regex_search(report, match, pattern) ? std::stod(match[1]) : -1.0;
}

// One test case. The name also becomes the test's suffix and selects the exact volume checks;
// makeB builds a new object on each call.
struct Operands {
  const char* name;
  SceneObject* (*makeB)();
};

SceneObject* OffsetCube() {
  return testing::MakeCube("B", 100, 100, 100);
}

// An icosahedron poking out of the cube through a face and an edge.
SceneObject* Icosahedron() {
  SceneObject* solid = testing::MakeIcosahedron("B", 90, 40, 17, 150.0f);
  solid->SetRotation(0.4f, 0.2f, 0.1f);
  return solid;
}

class BooleanOutsideTest : public ::testing::TestWithParam<Operands> {};

TEST_P(BooleanOutsideTest, AdmeshFindsClosedResultsOfTheRightVolumes) {
  // Skipped, not failed, on machines without the tool.
  if (!HaveTool("admesh")) GTEST_SKIP() << "admesh missing";
  const test::TempFolder folder("boolean");
  const std::string& dir = folder.Root();
  Document document;
  SceneObject* a = testing::MakeCube("A", 0, 0, 0);
  SceneObject* b = GetParam().makeB();
  document.InsertObject(b, nullptr, nullptr, 0);
  document.InsertObject(a, nullptr, nullptr, 0);

  auto report = [&](const std::vector<WorldTriangle>& triangles, const std::string& name) {
    const std::string stl = dir + "/" + name + ".stl", text = dir + "/" + name + ".txt";
    testing::WriteMatchedStl(triangles, stl);
    // With --exact admesh pairs only edges whose vertices are identical, which is why the STL is
    // written with matched positions. Error output goes into the same text, so that failure
    // messages show it.
    EXPECT_EQ(RunTool("admesh --exact --normal-directions '" + stl + "' > '" + text + "' 2>&1"), 0);
    return ReadFileText(text);
  };
  std::vector<WorldTriangle> operandA, operandB;
  CollectWorldTriangles(a, false, &operandA);
  CollectWorldTriangles(b, false, &operandB);
  const double volumeA = StatOf(report(operandA, "A"), "Volume");
  const double volumeB = StatOf(report(operandB, "B"), "Volume");
  // A side of 200 gives 200 * 200 * 200 = 8000000. Checking the plain cube first shows that
  // writing and reading volumes works before any result is judged.
  ASSERT_NEAR(volumeA, 8000000.0, 8.0);

  const char* const names[] = {"union", "difference", "intersection"};
  double volumes[3] = {};
  // The loop counter is passed as the mode, so the order of the names must follow the mode values.
  for (int32_t mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(names[mode]);
    SceneObject* made = nullptr;
    ASSERT_EQ(ComputeBoolean(&document, a, b, mode, nullptr, 0, &made), BOOLEAN_OK);
    // Owns the result for this round, including when an assertion below leaves the test early.
    ObjectPtr result(made);
    // An assertion, because the first child is followed right after; it holds A's pieces and its
    // sibling, if there is one, B's.
    ASSERT_NE(result->GetDown(), nullptr);
    std::vector<WorldTriangle> triangles;
    CollectWorldTriangles(result->GetDown(), false, &triangles);
    if (SceneObject* partB = result->GetDown()->GetNext()) {
      // B's pieces keep B's winding: inside a difference they face inward.
      CollectWorldTriangles(partB, mode == BOOLEAN_MINUS, &triangles);
    }
    const std::string text = report(triangles, names[mode]);
    EXPECT_EQ(StatOf(text, "Number of parts"), 1.0) << text;
    // Zero for all of these means that each edge has its partner and neighbouring facets agree in
    // winding, so the surface is closed and its volume has a meaning.
    for (const char* check : {"Facets with 1 disconnected edge", "Facets with 2 disconnected edges",
                              "Facets with 3 disconnected edges", "Backwards edges", "Facets reversed"}) {
      EXPECT_EQ(StatOf(text, check), 0.0) << check << "\n" << text;
    }
    volumes[mode] = StatOf(text, "Volume");
  }
  // Union and difference follow from the intersection and the operands.
  EXPECT_NEAR(volumes[0], volumeA + volumeB - volumes[2], volumes[0] * 0.001);
  // These relations compare results only with each other and could hold with a wrong intersection.
  // The cubes overlap in 100 * 100 * 100, which pins down all three: 8 + 8 - 1 = 15 million, 8 - 1
  // = 7 million and 1 million.
  EXPECT_NEAR(volumes[1], volumeA - volumes[2], volumes[1] * 0.001);
  if (std::string(GetParam().name) == "cubes") {
    EXPECT_NEAR(volumes[0], 15000000.0, 15000.0);
    EXPECT_NEAR(volumes[1], 7000000.0, 7000.0);
    EXPECT_NEAR(volumes[2], 1000000.0, 1000.0);
  }
}

// The last argument names the tests after the operands instead of by index; gtest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Operands, BooleanOutsideTest,
                         ::testing::Values(Operands{"cubes", &OffsetCube}, Operands{"icosahedron", &Icosahedron}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace boolean_outside_test
}  // namespace
}  // namespace vorlan
