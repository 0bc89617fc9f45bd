/*
 * Checks the streak drawing, the accumulation buffer and segment clipping against numbers worked
 * out by hand. The fixture holds one moving object in a 60 x 36 picture; Streak sets up the buffer
 * and a translation and runs MotionStreak for one fixed sample, and Touched reads the buffer back
 * as an extent. The buffer tests use a single 64-bit word in place of a picture, and the clipping
 * test needs no context at all.
 */
#include "render/effects/motion_streak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "render/convert/render_object.h"
#include "render/effects/effects_test_support.h"

namespace vorlan {
namespace {
namespace motion_streak_test {

class MotionStreakTest : public testing::EffectsFixture {
 protected:
  void SetUp() override {
    MakePicture(60, 36);
    context.params.objectBlurStrength = 1.0f;
    object = RenderObject{};
    object.motionBlur = 1.0f;
    // Slot 0 stays null, so only element index 1, the one Streak passes, leads to the object.
    elements[1] = &object;
    context.elementTable = elements;
  }
  // The streak of sample (20, 10) whose reference position lies (dx, dy) samples away.
  void Streak(float dx, float dy, int32_t fields = 0) {
    // Set up again for each streak: the field test counts on finding no rows left from the streak
    // before.
    AddMotionBlur(fields);
    MatrixTranslation(object.motionMatrix, Vector(dx, dy, 0.0f));
    context.sampleX = 20;
    context.sampleY = 10;
    MotionStreak(&context, 1, 5.0f, Vector(100.0f, 50.0f, 25.0f));
  }
  MotionBlurEntry At(int32_t x, int32_t y) {
    // Entries run row after row, so sample (20, 10) of the 60 wide picture is entry 10 x 60 + 20 =
    // 620.
    return ReadMotionBlurEntry(context.motionBlurBuffer, int64_t(y) * context.params.width + x);
  }
  // Columns and rows that received anything.
  struct Extent {
    int32_t x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, pixels = 0, oddRows = 0, evenRows = 0;
  };
  // A pixel counts once its weight is not zero. When nothing was drawn, the minima stay at 1 << 30
  // and the maxima at -1, so look at pixels before trusting the bounds.
  Extent Touched() {
    Extent e;
    for (int32_t y = 0; y < context.params.height; ++y) {
      for (int32_t x = 0; x < context.params.width; ++x) {
        if (At(x, y).weight == 0) continue;
        e.x0 = std::min(e.x0, x);
        e.x1 = std::max(e.x1, x);
        e.y0 = std::min(e.y0, y);
        e.y1 = std::max(e.y1, y);
        ++e.pixels;
        ++((y & 1) ? e.oddRows : e.evenRows);
      }
    }
    return e;
  }

  RenderObject object{};
  RenderObject* elements[2] = {nullptr, nullptr};
};

TEST_F(MotionStreakTest, CoverageTableOfTheSmallestRadius) {
  AddMotionBlur();
  const CoverageTable& table = context.coverage[0];
  EXPECT_EQ(table.shift, 10);
  EXPECT_EQ(table.length, 123 << 10);
  EXPECT_EQ(table.entries[0], 209);
  EXPECT_EQ(table.entries[123], 0);
  EXPECT_EQ(table.entries[124], 0);
  // Coverage falls with the distance from the line, for every radius.
  for (const CoverageTable& t : context.coverage) {
    const int32_t n = t.length >> t.shift;
    for (int32_t k = 1; k <= n; ++k) EXPECT_LE(t.entries[k], t.entries[k - 1]) << k;
    EXPECT_GT(t.entries[0], 200);
  }
}

TEST_F(MotionStreakTest, HorizontalLineCoversOneRowEitherSide) {
  AddMotionBlur();
  context.coverage[0].DrawLine(5, 10, 15, 10, 255, 255, 255, 1.0f);
  const MotionBlurEntry on = At(10, 10), above = At(10, 9), below = At(10, 11);
  // Centre coverage 209 gives strength 209 / 25.5 = 8.196, times 256 is 2098.2, and the cast drops
  // the fraction.
  EXPECT_EQ(on.weight, uint16_t(209 / 25.5 * 256));
  EXPECT_GT(above.weight, 0);
  EXPECT_EQ(above.weight, below.weight);
  EXPECT_LT(above.weight, on.weight);
  const Extent e = Touched();
  EXPECT_EQ(e.x0, 5);
  EXPECT_EQ(e.x1, 15);
  EXPECT_EQ(e.y0, 9);
  EXPECT_EQ(e.y1, 11);
}

TEST_F(MotionStreakTest, NoMotionDrawsNothing) {
  Streak(0.0f, 0.0f);
  EXPECT_EQ(Touched().pixels, 0);
  // Half components just below 0.001 (half of the sample offset here).
  Streak(0.0019f, -0.0019f);
  EXPECT_EQ(Touched().pixels, 0);
}

TEST_F(MotionStreakTest, LongStreaksAreShortenedToASixthOfWidthPlusHeight) {
  // Half vector 10 pixels: ends at 20.5 -/+ 10.
  Streak(20.0f, 0.0f);
  Extent e = Touched();
  EXPECT_EQ(e.x0, 10);
  EXPECT_EQ(e.x1, 30);
  // Half vector 50 is held to (60 + 36) / 6 = 16.
  Streak(100.0f, 0.0f);
  e = Touched();
  // The sample's centre is 20.5, so 16 to either side ends at 4.5 and 36.5, in columns 4 and 36.
  EXPECT_EQ(e.x0, 4);
  EXPECT_EQ(e.x1, 36);
}

TEST_F(MotionStreakTest, EndsInOnePixelAddOneContributionOfTenHalfLengths) {
  // The ends lie at 20.25 and 20.75, both in column 20.
  Streak(0.5f, 0.0f);  // half length 0.25: strength 2.5
  EXPECT_EQ(Touched().pixels, 1);
  const MotionBlurEntry e = At(20, 10);
  EXPECT_EQ(e.weight, 640);
  EXPECT_EQ(e.red, 250);
  EXPECT_EQ(e.green, 125);
  // 2.5 x 25 = 62.5 is stored as 62.
  EXPECT_EQ(e.blue, 62);
}

TEST_F(MotionStreakTest, FieldRendersLandOnTheirFieldsRows) {
  struct Case {
    int32_t fields;
    bool even;
  } cases[] = {{2, true}, {1, false}};
  for (const Case& c : cases) {
    Streak(20.0f, 20.0f, c.fields);
    const Extent e = Touched();
    // Without this check an empty streak would pass the row test below.
    EXPECT_GT(e.pixels, 10) << c.fields;
    // Field 2 owns the even rows and field 1 the odd ones; the diagonal crosses many rows, so a
    // wrong one would show.
    EXPECT_EQ(c.even ? e.oddRows : e.evenRows, 0) << c.fields;
  }
  Streak(20.0f, 20.0f, 0);
  const Extent both = Touched();
  EXPECT_GT(both.oddRows, 0);
  EXPECT_GT(both.evenRows, 0);
}

TEST(MotionBlurBufferTest, ContributionsStopBeforeTheWeightLimit) {
  // A zeroed 64-bit word is one empty entry, aligned for an atomic step over all four parts.
  uint64_t entry = 0;
  auto* buffer = reinterpret_cast<uint8_t*>(&entry);
  int32_t added = 0;
  while (AddMotionBlurContribution(buffer, 0, 100.0, 255, 128, 0)) ++added;
  const MotionBlurEntry e = ReadMotionBlurEntry(buffer, 0);
  EXPECT_EQ(added, 2);  // a third 25600 would make 76800
  EXPECT_EQ(e.weight, 51200);
  EXPECT_EQ(e.red, 51000);
  EXPECT_EQ(e.green, 25600);
  EXPECT_EQ(e.blue, 0);
  // A small one still fits; nothing that is not a positive number adds.
  EXPECT_EQ(AddMotionBlurContribution(buffer, 0, 1.0, 0, 0, 0), 1);
  EXPECT_EQ(AddMotionBlurContribution(buffer, 0, -1.0, 0, 0, 0), 0);
  EXPECT_EQ(AddMotionBlurContribution(buffer, 0, std::nan(""), 0, 0, 0), 0);
  // 51200 + 256: the two refused calls left the entry alone.
  EXPECT_EQ(ReadMotionBlurEntry(buffer, 0).weight, 51456);
}

TEST(MotionBlurBufferTest, WorkersAddingToOneEntryLoseNothing) {
  uint64_t entry = 0;
  auto* buffer = reinterpret_cast<uint8_t*>(&entry);
  std::vector<std::thread> threads;
  for (int32_t t = 0; t < 4; ++t) {
    threads.emplace_back([buffer] {
      for (int32_t i = 0; i < 5000; ++i) AddMotionBlurContribution(buffer, 0, 0.01, 255, 100, 0);
    });
  }
  for (std::thread& t : threads) t.join();
  const MotionBlurEntry e = ReadMotionBlurEntry(buffer, 0);
  // Each of the 20000 calls adds whole numbers: weight 2.56 and red 2.55 become 2, green is 1. The
  // total of 40000 stays below the limit, so no call is dropped for that reason.
  EXPECT_EQ(e.weight, 40000);
  EXPECT_EQ(e.red, 40000);
  EXPECT_EQ(e.green, 20000);
}

TEST(ClipSegmentTest, EndsMoveOntoTheRectangle) {
  struct Case {
    int32_t in[4];
    int32_t out[4];
  } cases[] = {
      {{5, 5, 20, 30}, {5, 5, 20, 30}},      // inside
      {{3, -10, 3, 90}, {3, 0, 3, 49}},      // vertical: y clamped
      {{-7, 4, 80, 4}, {0, 4, 59, 4}},       // horizontal: x clamped
      {{-10, 0, 10, 20}, {0, 10, 10, 20}},   // left end along the line
      {{50, 40, 70, 60}, {50, 40, 59, 49}},  // right and bottom
      {{-1000, 4, 10, 3}, {0, 3, 10, 3}},      // flat after the x clip, inside
      {{-1000, 61, 10, 60}, {0, 49, 10, 49}},  // flat after the x clip, below: clamped
  };
  for (const Case& c : cases) {
    int32_t x0 = c.in[0], y0 = c.in[1], x1 = c.in[2], y1 = c.in[3];
    // In the fourth case the line reaches x = 0 at y = 10. In the last one it meets x = 0 at y =
    // 60, which makes it flat at 60, and both ends are then clamped to 49.
    ClipSegmentToRect(&x0, &y0, &x1, &y1, 0, 0, 59, 49);
    EXPECT_EQ((std::vector<int32_t>{x0, y0, x1, y1}), (std::vector<int32_t>(c.out, c.out + 4)))
        << c.in[0] << "," << c.in[1] << " " << c.in[2] << "," << c.in[3];
  }
}

}  // namespace motion_streak_test
}  // namespace
}  // namespace vorlan
