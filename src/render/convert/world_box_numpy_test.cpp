// World-space boxes of meshes deep in a hierarchy against numpy, which builds
// the same placements from positions, scales and heading-pitch-bank angles.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "python_script.h"
#include "render/convert/convert_test_support.h"

namespace vorlan {
namespace {
namespace world_box_numpy_test {

// Compares the world boxes that the conversion gives a mesh with boxes computed independently by a
// script. Eight random hierarchies of three levels are built, converted and written as one JSON
// line apiece, and a single script run answers with one line of six numbers per case. The script
// scales, rotates and then moves the points level by level and takes their minimum and maximum, so
// the expected box encloses the placed points and not a turned local box. Answers are matched to
// cases by order alone.
constexpr const char* kScript = R"(
import json, sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)

def hpb(h, p, b):
    ch, sh, cp, sp, cb, sb = np.cos(h), np.sin(h), np.cos(p), np.sin(p), np.cos(b), np.sin(b)
    v1 = [ch * cb - sh * sp * sb, -cp * sb, sh * cb + ch * sp * sb]
    v2 = [ch * sb + sh * sp * cb, cp * cb, sh * sb - ch * sp * cb]
    v3 = [-sh * cp, sp, ch * cp]
    return np.array([v1, v2, v3]).T  # axes as columns

for line in sys.stdin:
    case = json.loads(line)
    g = np.eye(4)
    for level in case["levels"]:
        local = np.eye(4)
        local[:3, :3] = hpb(*level["hpb"]) @ np.diag(level["scale"])
        local[:3, 3] = level["position"]
        g = g @ local
    pts = np.array(case["points"], dtype=float)
    world = (g[:3, :3] @ pts.T).T + g[:3, 3]
    lo, hi = world.min(axis=0), world.max(axis=0)
    print(" ".join("%.9g" % v for v in list((lo + hi) / 2) + list((hi - lo) / 2)))
)";

class WorldBoxTest : public testing::ConvertFixture {};

TEST_F(WorldBoxTest, MeshBoxesMatchNumpyThroughThreeLevels) {
  // The fixed seed keeps the random engine's sequence the same from run to run.
  std::mt19937 random(60);
  std::uniform_real_distribution<float> angle(-3.0f, 3.0f), offset(-200.0f, 200.0f), scale(0.3f, 3.0f);
  // The two polygons below use all five points, so the box does not depend on how unused points
  // are treated.
  const std::vector<Vector> points = {{-10, -5, 2}, {30, 4, -8}, {0, 25, 12}, {7, -9, 40}, {-3, 3, -3}};
  std::ostringstream input;
  // Nine significant digits bring a float back exactly from text, so both sides start from the
  // same numbers.
  input.precision(9);
  std::vector<Vector> ourCentres, ourHalves;
  for (int32_t c = 0; c < 8; ++c) {
    document.FreeContents();
    SceneObject* parent = nullptr;
    input << "{\"levels\": [";
    for (int32_t level = 0; level < 3; ++level) {
      // The two outer levels only add their placement; the mesh is the innermost object and
      // inherits both.
      SceneObject* o = level < 2 ? AddType(OBJECT_FLOOR, parent) : AddMesh(points, {{0, 1, 2}, {2, 3, 4}}, parent);
      // C++ leaves the order of these three draws open, but the object and the JSON both take
      // their values from the finished vector.
      const Vector p(offset(random), offset(random), offset(random));
      const Vector s(scale(random), scale(random), scale(random));
      const Vector r(angle(random), angle(random), angle(random));
      o->SetPosition(p.x, p.y, p.z);
      o->SetScale(s.x, s.y, s.z);
      o->SetRotation(r.x, r.y, r.z);
      input << (level ? ", " : "") << "{\"position\": [" << p.x << ", " << p.y << ", " << p.z << "], \"scale\": ["
            << s.x << ", " << s.y << ", " << s.z << "], \"hpb\": [" << r.x << ", " << r.y << ", " << r.z << "]}";
      parent = o;
    }
    input << "], \"points\": [";
    for (size_t i = 0; i < points.size(); ++i) {
      input << (i ? ", " : "") << "[" << points[i].x << ", " << points[i].y << ", " << points[i].z << "]";
    }
    input << "]}\n";
    ASSERT_EQ(Convert(), 1);
    ASSERT_EQ(frame.objectCount, 3);
    // Index 2 is the mesh at the bottom of the chain. Its values are copied out because the next
    // round clears the document and converts again.
    ourCentres.push_back(frame.objects[2].centre);
    ourHalves.push_back(frame.objects[2].halfSize);
  }

  const test::PythonResult result = test::RunPythonScript(kScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream lines(result.output);
  for (size_t c = 0; c < ourCentres.size(); ++c) {
    float v[6];
    // Running out of numbers stops the test here, so a short answer cannot pass as a match.
    for (float& x : v) ASSERT_TRUE(lines >> x) << "case " << c;
    // Same order as the script prints: centre, then half size. An expected value of 200 allows a
    // difference of about 0.02.
    const float ours[6] = {ourCentres[c].x, ourCentres[c].y, ourCentres[c].z,
                           ourHalves[c].x,  ourHalves[c].y,  ourHalves[c].z};
    // 1e-4 relative to the size of the numbers involved.
    for (int32_t i = 0; i < 6; ++i) EXPECT_NEAR(ours[i], v[i], 1e-4 * (1.0f + std::fabs(v[i]))) << "case " << c;
  }
}

}  // namespace world_box_numpy_test
}  // namespace
}  // namespace vorlan
