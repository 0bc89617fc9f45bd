#include "filters/kit/written_points.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "filters/kit/kit_test_support.h"
#include "geometry/object_centering.h"
#include "geometry/polygon/polygon_creation.h"
#include "platform/os/number_text.h"
#include "scene/object_matrices.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {
namespace written_points_test {

std::string Text(float value) {
  char text[kShortestRealText];
  ShortestRealText(value, text);
  return text;
}

TEST(WrittenPointsTest, FloatsTakeTheFewestDigitsThatReadBackToThem) {
  // Six or seven decimals are not enough for these; nine digits are.
  const struct {
    float value;
    const char* text;
  } cases[] = {{0.9850851f, "0.9850851"}, {0.985085f, "0.985085"}, {18.7153473f, "18.715347"},
               {-2.4575806f, "-2.4575806"}, {4.730721f, "4.730721"}, {1e-7f, "0.0000001"},
               {-0.0f, "0"},  {123456792.0f, "123456792"}, {0.1f, "0.1"}};
  for (const auto& c : cases) EXPECT_EQ(Text(c.value), c.text) << c.text;
  // A sweep over the floats a drawing holds: each reads back as itself.
  int32_t checked = 0;
  for (uint32_t bits = 0x2f000000u; bits < 0x5f000000u; bits += 40009u) {
    for (uint32_t sign : {0u, 0x80000000u}) {
      float value;
      const uint32_t b = bits | sign;
      std::memcpy(&value, &b, sizeof value);
      const std::string text = Text(value);
      float back = 0.0f;
      ASSERT_EQ(TextToReal(text.c_str(), &back), 1) << text;
      ASSERT_EQ(back, value) << text;
      ASSERT_EQ(text.find('e'), std::string::npos) << text;
      ++checked;
    }
  }
  EXPECT_GT(checked, 40000);
}

// World points as a reader makes them, written as our writers write them
// (world over the factor), read back and written again.
namespace trip {

constexpr float kFactor = 10.0f;

// A reader's arrangement: each object at the centre of its points, the
// points in its frame.
std::vector<Vector> Read(SceneObject* holder, const std::vector<Vector>& file) {
  WrittenPoints written(kFactor);
  size_t at = 0;
  for (SceneObject* o = holder->GetDown(); o; o = o->GetNext())
    for (int32_t i = 0; i < o->GetPointCount(); ++i, ++at) o->GetPoints()[i] = Vector(file[at].x * kFactor, file[at].y * kFactor, file[at].z * kFactor);
  holder->SetPosition(0, 0, 0);
  for (SceneObject* o = holder->GetDown(); o; o = o->GetNext()) o->SetPosition(0, 0, 0);
  written.Remember(holder);
  CenterObjectTree(holder);
  written.AlignCentres(holder);
  TransformObjectTree(holder, Matrix(), 0);
  written.Settle(holder);
  std::vector<Vector> out;
  for (SceneObject* o = holder->GetDown(); o; o = o->GetNext()) {
    Matrix global;
    o->GetGlobalMatrix(global);
    for (int32_t i = 0; i < o->GetPointCount(); ++i) out.push_back(written.Written(global, o->GetPoints()[i]));
  }
  return out;
}

int32_t Differing(const std::vector<Vector>& a, const std::vector<Vector>& b) {
  int32_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z;
  return n;
}

}  // namespace trip

TEST(WrittenPointsTest, TheSecondTripWritesThePointsTheFirstWrote) {
  testing::RegisterKitTypes();
  std::vector<std::vector<Vector>> objects;
  // Corners of an egg, lopsided about 0: points whose distance from the
  // centre needs more room than their own value move on the first trip, and
  // with them the box, whose centre then may not take them apart again.
  objects.emplace_back();
  for (float x : {-0.76014f, -0.5375f, -0.27823f, 0.0f, 0.27823f, 0.5375f, 0.76014f, 0.930977f, 1.03837f, 1.075f})
    for (float y : {-1.225f, -0.85156095f, -0.5875f, 0.05f, 0.6875f, 0.709989f})
      for (float z : {-2.1f, -2.028444f, 1.8186529f, 2.028444f, 2.1f}) objects.back().push_back(Vector(x, y, z));
  // Objects all but about 0 (a centre of a few fine bits), and others far
  // from 0 and from their points.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1 << 24);
  };
  for (int32_t k = 0; k < 60; ++k) {
    const float far = k % 2 ? 300.0f * next() : 1e-7f * (2 * next() - 1);
    objects.emplace_back();
    for (int32_t i = 0; i < 50; ++i) {
      const float r = next();
      objects.back().push_back(
          Vector(far + (2 * next() - 1), far - 0.0669559f + 40.0f * r * r * r, far + 0.0473072f * (2 * next() - 1)));
    }
  }
  // The egg alone, as the parts' box moves the holder's centre too.
  for (const auto& scene : {std::vector<std::vector<Vector>>(objects.begin(), objects.begin() + 1),
                            std::vector<std::vector<Vector>>(objects.begin() + 1, objects.end())}) {
    std::vector<Vector> file;
    SceneObject* holder = CreatePolygonObject("Holder", 0, 0, 0, 0);
    for (const std::vector<Vector>& points : scene) {
      SceneObject* object = CreatePolygonObject("Part", int32_t(points.size()), 0, 0, 0);
      holder->GetDown() ? object->InsertAfter(holder->GetLastChild()) : object->InsertUnder(holder);
      file.insert(file.end(), points.begin(), points.end());
    }
    const std::vector<Vector> first = trip::Read(holder, file);
    const std::vector<Vector> second = trip::Read(holder, first);
    const std::vector<Vector> third = trip::Read(holder, second);
    EXPECT_EQ(trip::Differing(second, first), 0) << scene.size();
    EXPECT_EQ(trip::Differing(third, second), 0) << scene.size();
    // The file's points, but where a frame cannot hold all their digits.
    for (size_t i = 0; i < file.size(); ++i) {
      const float reach = 1e-6f * (1.0f + std::fabs(file[i].x) + std::fabs(file[i].y) + std::fabs(file[i].z));
      EXPECT_NEAR(first[i].x, file[i].x, reach);
      EXPECT_NEAR(first[i].y, file[i].y, reach);
      EXPECT_NEAR(first[i].z, file[i].z, reach);
    }
    holder->Delete(1);
  }
}

}  // namespace written_points_test
}  // namespace
}  // namespace vorlan
