// The weighting and translation step against an independent Python model of
// the rules: three translated bones, one of them below another and one with a
// limited radius, at 200 random points.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

#include "objects/bones/bone_deform.h"
#include "objects/bones/bone_object.h"
#include "objects/bones/fix_bones.h"
#include "objects/object_test_support.h"
#include "python_script.h"
#include "scene/deformer_list.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"

namespace vorlan {
namespace {
namespace bone_weighting_oracle_test {

// Input: bone count, then per bone (in list order) rest origin, length, limit,
// min, max, strength, move and parent index; then point count and points.
constexpr const char* kModel = R"(
import math, sys
data = sys.stdin.read().split()
pos = 0
def take():
    global pos
    pos += 1
    return float(data[pos - 1])
bones = []
for _ in range(int(take())):
    b = {}
    b['o'] = (take(), take(), take())
    b['len'] = take(); b['limit'] = take(); b['min'] = take(); b['max'] = take(); b['k'] = take()
    b['t'] = (take(), take(), take())
    b['parent'] = int(take())
    r0, r1 = min(b['min'], b['max']), max(b['min'], b['max'])
    if r1 - r0 < 0.001: r1 *= 1.001
    b['slope'] = -1.0 / (r1 * r1 - r0 * r0)
    b['offset'] = r1 * r1 / (r1 * r1 - r0 * r0)
    bones.append(b)
for _ in range(int(take())):
    p = [take(), take(), take()]
    gate = [0.0] * len(bones); acc = [0.0] * len(bones); total = 0.0
    for i in reversed(range(len(bones))):
        b = bones[i]
        q = [p[j] - b['o'][j] for j in range(3)]
        d2 = q[0] ** 2 + q[1] ** 2
        if q[2] >= b['len']: d2 += (q[2] - b['len']) ** 2
        if q[2] <= 0: d2 += q[2] ** 2
        if b['limit']:
            g = max(b['slope'] * d2 + b['offset'], 0.0)
            g = 1.0 if g > 1 else 1.067 - 1.067 * math.exp(-2.773 * g * g)
            gate[i] = max(gate[i], g)
        else:
            gate[i] = 1.0
        w = b['k'] / d2 if d2 >= 0.001 else 1e20
        acc[i] += w; total += w
        if b['parent'] >= 0:
            acc[b['parent']] += acc[i]
            gate[b['parent']] = max(gate[b['parent']], gate[i])
    for i, b in enumerate(bones):
        if any(b['t']) and gate[i] > 0.001:
            m = gate[i] * acc[i] / total
            p = [p[j] + m * b['t'][j] for j in range(3)]
    print('%.6f %.6f %.6f' % tuple(p))
)";

// Compares DeformPointsByBones with the script point by point. In the script a bone hands its
// weight and gate up to its parent, so points near c also follow a, while the total counts each
// weight once. The limited radius of b fades between 10 and 60: at a distance of 40, g is (3600 -
// 1600) / 3500 = 0.571 and the gate 1.067 - 1.067 * exp(-2.773 * 0.327) = 0.636; from 60 outwards
// it is 0.
TEST(BoneWeightingOracleTest, TranslationsAgreeWithAnIndependentModel) {
  testing::RegisterObjectTestTypes();
  Document document;
  SceneObject* owner = AllocObject(OBJECT_FLOOR);
  document.InsertObject(owner, nullptr, nullptr, 0);
  auto make = [](float length, float strength) {
    auto* bone = static_cast<BoneObject*>(AllocObject(OBJECT_BONE));
    bone->info.bonelen = length;
    bone->info.strength = strength;
    return bone;
  };
  BoneObject* a = make(100.0f, 1.0f);
  BoneObject* b = make(150.0f, 1.5f);
  BoneObject* c = make(50.0f, 0.8f);
  a->InsertUnder(owner);
  b->InsertAfter(a);
  b->SetPosition(80.0f, 0.0f, 0.0f);
  b->info.limit_range = 1;
  b->info.min = 10.0f;
  b->info.max = 60.0f;
  c->InsertUnder(a);
  // Relative to a, which stands at the origin, so (0, 0, 100) is also the world origin given to
  // the script.
  c->SetPosition(0.0f, 0.0f, 100.0f);
  // Fixing takes the present places as the rest pose, so it has to come before the moves. The
  // differences from then on are (5, 0, 0) for a, (0, -3, 2) for b and (0, 4, 0) for c, as in the
  // script's input.
  for (BoneObject* bone : {a, b, c}) FixBone(bone);
  a->SetPosition(5.0f, 0.0f, 0.0f);
  b->SetPosition(80.0f, -3.0f, 2.0f);
  c->SetPosition(0.0f, 4.0f, 100.0f);

  std::ostringstream input;
  // Nine significant digits carry a float through text without loss.
  input.precision(9);
  // List order: a, the bone below it, then b.
  input << "3\n0 0 0 100 0 0 50 1 5 0 0 -1\n";
  // The last number is the parent's index in this list: 0 means a, and -1 means none.
  input << "0 0 100 50 0 0 50 0.8 0 4 0 0\n";
  input << "80 0 0 150 1 10 60 1.5 0 -3 2 -1\n";
  std::mt19937 random(11);
  std::uniform_real_distribution<float> spread(-120.0f, 220.0f);
  std::vector<Vector> points(200);
  // C++ leaves open in which order the three numbers are drawn, but both sides get the same
  // points, so the comparison does not depend on it.
  for (Vector& p : points) p = Vector(spread(random), spread(random) * 0.5f, spread(random));
  input << points.size() << "\n";
  // Has to be written before the deformation, which changes the points in place.
  for (const Vector& p : points) input << p.x << " " << p.y << " " << p.z << "\n";

  UpdateDocumentBones(&document);
  DeformerList list;
  ASSERT_EQ(list.Init(nullptr), 1);
  list.CollectBones(owner);
  ASSERT_EQ(list.GetBoneCount(), 3);
  // The script finds parents by index, so the list must have the order of the text: a, c, b.
  ASSERT_EQ(list.GetBone(1), c);
  DeformPointsByBones(&list, points.data(), int32_t(points.size()), Matrix(), nullptr);

  const test::PythonResult py = test::RunPythonScript(kModel, input.str());
  ASSERT_TRUE(py.ran) << py.problem;
  std::istringstream out(py.output);
  for (size_t i = 0; i < points.size(); ++i) {
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(out >> x >> y >> z) << i;
    // The script prints six decimals and the points are floats; 1e-4 leaves room for the rounding
    // of both.
    EXPECT_NEAR(points[i].x, x, 1e-4) << i;
    EXPECT_NEAR(points[i].y, y, 1e-4) << i;
    EXPECT_NEAR(points[i].z, z, 1e-4) << i;
  }
}

}  // namespace bone_weighting_oracle_test
}  // namespace
}  // namespace vorlan
