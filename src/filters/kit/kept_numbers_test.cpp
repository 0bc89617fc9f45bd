/*
 * Checks how a file's own float bytes are kept at a load and put back at a save. The first test
 * compares spans through SameFloats alone. The others hand KeepFileNumbers two maps of spans, the
 * file's and the writer's, and look at what it leaves on two objects; one then replays a writer's
 * passes through KeptNumbers, which reads those kept numbers.
 */
#include "filters/kit/kept_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "filters/kit/kit_test_support.h"
#include "scene/element_factories.h"
#include "scene/file_numbers.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace kept_numbers_test {

// Packs floats as little-endian bytes behind any fixed ones, whatever the machine's byte order:
// 1.0f, bits 0x3F800000, becomes 00 00 80 3F.
std::string Floats(std::initializer_list<float> values, const std::string& fixed = "") {
  std::string out = fixed;
  for (float f : values) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int k = 0; k < 4; ++k) out += char((bits >> (8 * k)) & 0xFF);
  }
  return out;
}

// Steps to neighbouring floats, up for positive units and down for negative ones. Down is by
// value, not size, so Units(-3, -30) lies further from 0 than -3.
float Units(float value, int units) {
  for (int k = 0; k < std::abs(units); ++k) value = std::nextafter(value, units > 0 ? HUGE_VALF : -HUGE_VALF);
  return value;
}

TEST(KeptNumbersFloatsTest, FloatsAgreeWithinAReadingsRounding) {
  using K = FloatKind;
  // Under one frame the allowance is about 401 * 2^-24, or 2.4e-5, times the largest number of the
  // run. Beside 100 that is 0.0024, so -3 against -2.99 fails. A scale of 4000 allows lengths
  // about 0.096, which covers 0.005 against 0.00501, but it does not widen ratios, whose floor is
  // 1. Degrees have a floor of 180 and are compared modulo 360, so 180 and -179.99998 are only
  // 0.00002 apart.
  const struct {
    const char* what;
    // Leading bytes that must match exactly. The row using them gives its strings' length, since a
    // zero byte would otherwise end them.
    int32_t fixed;
    std::vector<FloatRun> runs;
    float scale;
    std::string ours, file;
    bool same;
    int32_t frames = 1;
  } cases[] = {
      {"lengths units apart", 0, {{-1, K::kLength}}, 0, Floats({100, -3, 0.5f}),
       Floats({Units(100, 20), Units(-3, -30), Units(0.5f, 12)}), true},
      {"a length far beyond its rounding", 0, {{-1, K::kLength}}, 0, Floats({100, -3}), Floats({100, -2.99f}), false},
      {"a small place near a far holder", 0, {{-1, K::kLength}}, 4000, Floats({0.005f, 0}), Floats({0.00501f, 2e-6f}),
       true},
      {"a small place near the origin", 0, {{-1, K::kLength}}, 1, Floats({0.005f, 0}), Floats({0.0051f, 0}), false},
      {"a turn's axis part near 0", 0, {{-1, K::kRatio}}, 4000, Floats({0.7f, 1e-8f}), Floats({0.7f, 3e-7f}), true},
      {"a turn read otherwise", 0, {{-1, K::kRatio}}, 4000, Floats({0.7f, 0.1f}), Floats({0.7f, 0.11f}), false},
      {"degrees a whole turn apart", 0, {{-1, K::kDegrees}}, 0, Floats({180}), Floats({-179.99998f}), true},
      {"degrees apart", 0, {{-1, K::kDegrees}}, 0, Floats({180}), Floats({170}), false},
      // 600 float roundings apart: beyond what one frame rounds, within a
      // hundred frames.
      {"axes under one frame", 0, {{3, K::kAxes}, {-1, K::kLength}}, 0, Floats({0.5f, 0.3268f, -0.528f, 1}),
       Floats({0.5000358f, 0.3268f, -0.528f, 1}), false},
      {"axes under a hundred frames", 0, {{3, K::kAxes}, {-1, K::kLength}}, 0, Floats({0.5f, 0.3268f, -0.528f, 1}),
       Floats({0.5000358f, 0.3268f, -0.528f, 1}), true, 100},
      {"a count that differs", 2, {{-1, K::kLength}}, 0, Floats({1}, std::string("\x02\x00", 2)),
       Floats({1}, std::string("\x03\x00", 2)), false},
      {"what the caller compares", 0, {{1, K::kOther}, {-1, K::kRatio}}, 0, Floats({5, 1}), Floats({-5, 1}), true},
      {"a number and no number", 0, {{-1, K::kRatio}}, 0, Floats({1}), Floats({NAN}), false},
      {"lengths of their own", 0, {{-1, K::kLength}}, 0, Floats({1, 2}), Floats({1}), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SameFloats(c.fixed, c.runs, {c.scale, c.frames}, c.ours, c.file), c.same) << c.what;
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
  // Takes the whole span as lengths with no scale above it, so only the span's own numbers set the
  // allowance: about 0.00024 beside 10.
  const SameNumbers same = [](SceneObject*, const PlaceSpan& ours, const std::string& file) {
    return SameFloats(0, {{-1, FloatKind::kLength}}, {}, ours.bytes, file);
  };
};

// A load keeps the file's spans of every object only where all agree, by
// id and rank; a writing puts a kept span only in place of the very bytes the
// load wrote.
TEST_F(KeptNumbersWritingTest, SpansAreKeptWhereAllAgreeAndPutInPlaceOfTheSameBytes) {
  const std::string one = Floats({10, 20}), oneFile = Floats({Units(10, 3), 20});
  const std::string two = Floats({5}), twoFile = Floats({Units(5, -2)});
  // The file holds A's spans in another order and has one more, id 9. Neither is a miss, because
  // each written span looks up its own id.
  ObjectSpans file{{a, {{2, twoFile}, {1, oneFile}, {9, Floats({1})}}}, {b, {{1, one}}}};
  ObjectSpans written{{a, {{1, one}, {2, two}}}, {b, {{1, one}}}};
  ASSERT_EQ(KeepFileNumbers(1011, file, written, same, nullptr), 0);
  ASSERT_NE(a->GetFileNumbers(), nullptr);
  // B's spans are all the file's already.
  EXPECT_EQ(b->GetFileNumbers(), nullptr);

  KeptNumbers kept(1011);
  // BeginPass sets each owner's span counter back to the first. Without it the second pass would
  // ask for spans beyond the two kept and get our bytes back.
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

// A span without its match keeps nothing for its object and what is worked
// from it: its subtree, and what the format names (a camera's target); the
// rest keeps the file's numbers.
TEST_F(KeptNumbersWritingTest, AMissKeepsNothingForWhatIsWorkedFromIt) {
  const std::string one = Floats({10}), oneFile = Floats({Units(10, 3)});
  const struct {
    const char* what;
    std::vector<PlaceSpan> fileOfB;
  } cases[] = {
      {"no span of that id", {{3, one}}},
      {"another length", {{2, Floats({1, 2})}}},
      {"numbers that say otherwise", {{2, Floats({11})}}},
      {"no spans of the object", {}},
  };
  for (const auto& c : cases) {
    ObjectSpans file{{a, {{1, oneFile}}}};
    // An empty row leaves B out of the map altogether, which is how an object without spans in the
    // file appears.
    if (!c.fileOfB.empty()) file[b] = c.fileOfB;
    ObjectSpans written{{a, {{1, one}}}, {b, {{2, one}}}};
    EXPECT_EQ(KeepFileNumbers(1011, file, written, same, nullptr), 1) << c.what;
    EXPECT_NE(a->GetFileNumbers(), nullptr) << c.what;
    EXPECT_EQ(b->GetFileNumbers(), nullptr) << c.what;
    // Cleared so that the next row's check cannot pass on numbers left from this one.
    a->SetFileNumbers(nullptr);
  }
  // b matches, but is worked from a, which misses.
  ObjectSpans file{{a, {{1, Floats({11})}}}, {b, {{2, oneFile}}}};
  ObjectSpans written{{a, {{1, one}}}, {b, {{2, one}}}};
  const WorkedFrom aims = [this](SceneObject* owner, std::vector<SceneObject*>* out) {
    if (owner == a) out->push_back(b);
  };
  // A misses, as 11 is far from 10, and takes B with it although B's own span matches. Without the
  // callback, the next call drops A alone.
  EXPECT_EQ(KeepFileNumbers(1011, file, written, same, aims), 2);
  EXPECT_EQ(b->GetFileNumbers(), nullptr);
  EXPECT_EQ(KeepFileNumbers(1011, file, written, same, nullptr), 1);
  EXPECT_NE(b->GetFileNumbers(), nullptr);
  // A dropped object's earlier numbers are not cleared by KeepFileNumbers, so they must go before
  // the next null check.
  b->SetFileNumbers(nullptr);
  // Under a, likewise.
  b->InsertUnder(a);
  EXPECT_EQ(KeepFileNumbers(1011, file, written, same, nullptr), 2);
  EXPECT_EQ(b->GetFileNumbers(), nullptr);
  // TearDown deletes the two objects separately, so B is taken out from under A first.
  b->Unlink();
}

}  // namespace kept_numbers_test
}  // namespace vorlan
