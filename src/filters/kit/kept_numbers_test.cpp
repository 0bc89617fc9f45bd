#include "filters/kit/kept_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "filters/kit/kit_test_support.h"
#include "scene/element_factories.h"
#include "scene/file_numbers.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace kept_numbers_test {

std::string Floats(std::initializer_list<float> values, const std::string& fixed = "") {
  std::string out = fixed;
  for (float f : values) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int k = 0; k < 4; ++k) out += char((bits >> (8 * k)) & 0xFF);
  }
  return out;
}

float Units(float value, int units) {
  for (int k = 0; k < std::abs(units); ++k) value = std::nextafter(value, units > 0 ? HUGE_VALF : -HUGE_VALF);
  return value;
}

TEST(KeptNumbersFloatsTest, FloatsAgreeWithinAReadingsRounding) {
  using K = FloatKind;
  const struct {
    const char* what;
    int32_t fixed;
    std::vector<FloatRun> runs;
    float scale;
    std::string ours, file;
    bool same;
  } cases[] = {
      {"lengths units apart", 0, {{-1, K::kLength}}, 0, Floats({100, -3, 0.5f}),
       Floats({Units(100, 20), Units(-3, -30), Units(0.5f, 12)}), true},
      {"a length far beyond its rounding", 0, {{-1, K::kLength}}, 0, Floats({100, -3}), Floats({100, -2.99f}), false},
      {"a small place near a far holder", 0, {{-1, K::kLength}}, 4000, Floats({0.005f, 0}), Floats({0.00501f, 2e-6f}),
       true},
      {"a small place near the origin", 0, {{-1, K::kLength}}, 1, Floats({0.005f, 0}), Floats({0.00501f, 0}), false},
      {"a turn's axis part near 0", 0, {{-1, K::kRatio}}, 4000, Floats({0.7f, 1e-8f}), Floats({0.7f, 3e-7f}), true},
      {"a turn read otherwise", 0, {{-1, K::kRatio}}, 4000, Floats({0.7f, 0.1f}), Floats({0.7f, 0.11f}), false},
      {"degrees a whole turn apart", 0, {{-1, K::kDegrees}}, 0, Floats({180}), Floats({-179.99998f}), true},
      {"degrees apart", 0, {{-1, K::kDegrees}}, 0, Floats({180}), Floats({170}), false},
      {"axes through flat frames", 0, {{3, K::kAxes}, {-1, K::kLength}}, 0, Floats({0.24036f, 0.3268f, -0.528f, 1}),
       Floats({0.24039f, 0.32678f, -0.52806f, 1}), true},
      {"a count that differs", 2, {{-1, K::kLength}}, 0, Floats({1}, std::string("\x02\x00", 2)),
       Floats({1}, std::string("\x03\x00", 2)), false},
      {"what the caller compares", 0, {{1, K::kOther}, {-1, K::kRatio}}, 0, Floats({5, 1}), Floats({-5, 1}), true},
      {"a number and no number", 0, {{-1, K::kRatio}}, 0, Floats({1}), Floats({NAN}), false},
      {"lengths of their own", 0, {{-1, K::kLength}}, 0, Floats({1, 2}), Floats({1}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(SameFloats(c.fixed, c.runs, c.scale, c.ours, c.file), c.same) << c.what;
}

class KeptNumbersWritingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterKitTypes();
    a = CreatePolygonObject("A", 0, 0, 0, 0);
    b = CreatePolygonObject("B", 0, 0, 0, 0);
  }
  void TearDown() override {
    a->Delete(1);
    b->Delete(1);
  }
  SceneObject* a = nullptr;
  SceneObject* b = nullptr;
  const SameNumbers same = [](SceneObject*, const PlaceSpan& ours, const std::string& file) {
    return SameFloats(0, {{-1, FloatKind::kLength}}, 0, ours.bytes, file);
  };
};

// A load keeps the file's spans of every object only where all agree, by
// id and rank; a writing puts a kept span only in place of the very bytes the
// load wrote.
TEST_F(KeptNumbersWritingTest, SpansAreKeptWhereAllAgreeAndPutInPlaceOfTheSameBytes) {
  const std::string one = Floats({10, 20}), oneFile = Floats({Units(10, 3), 20});
  const std::string two = Floats({5}), twoFile = Floats({Units(5, -2)});
  ObjectSpans file{{a, {{2, twoFile}, {1, oneFile}, {9, Floats({1})}}}, {b, {{1, one}}}};
  ObjectSpans written{{a, {{1, one}, {2, two}}}, {b, {{1, one}}}};
  ASSERT_TRUE(KeepFileNumbers(1011, file, written, same));
  ASSERT_NE(a->GetFileNumbers(), nullptr);
  // B's spans are all the file's already.
  EXPECT_EQ(b->GetFileNumbers(), nullptr);

  KeptNumbers kept(1011);
  for (int32_t pass = 0; pass < 2; ++pass) {
    kept.BeginPass();
    EXPECT_TRUE(kept.Captures(a));
    EXPECT_FALSE(kept.Captures(b));
    EXPECT_EQ(kept.Put(a, 1, one), oneFile) << "pass " << pass;
    // Changed since the load: ours.
    EXPECT_EQ(kept.Put(a, 2, Floats({6})), Floats({6})) << "pass " << pass;
  }
  // Another format's writer finds nothing kept.
  KeptNumbers other(1012);
  other.BeginPass();
  EXPECT_FALSE(other.Captures(a));
  EXPECT_EQ(other.Put(a, 1, one), one);
}

TEST_F(KeptNumbersWritingTest, OneSpanWithoutItsMatchKeepsNothing) {
  const std::string one = Floats({10}), oneFile = Floats({Units(10, 3)});
  const struct {
    const char* what;
    ObjectSpans file;
  } cases[] = {
      {"no span of that id", {{a, {{1, oneFile}}}, {b, {{3, one}}}}},
      {"another length", {{a, {{1, oneFile}}}, {b, {{2, Floats({1, 2})}}}}},
      {"numbers that say otherwise", {{a, {{1, oneFile}}}, {b, {{2, Floats({11})}}}}},
      {"no spans of the object", {{a, {{1, oneFile}}}}},
  };
  for (const auto& c : cases) {
    ObjectSpans written{{a, {{1, one}}}, {b, {{2, one}}}};
    EXPECT_FALSE(KeepFileNumbers(1011, c.file, written, same)) << c.what;
    EXPECT_EQ(a->GetFileNumbers(), nullptr) << c.what;
  }
}

}  // namespace kept_numbers_test
}  // namespace vorlan
