/*
 * Checks the scaling of key times against an independent calculation in Python. Random cases are
 * written to a text file, the script turns them into expected fractions, and each case is then
 * replayed on a sequence with a single key. Both sides must handle the cases in the same order, as
 * the results carry no case number.
 */
#include "animation/timeline/timeline_rescale.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "animation/animation_test_support.h"
#include "platform/pictures/outside_tool_support.h"

namespace vorlan {
namespace {
namespace timeline_rescale_test {

using testing::AnimationTypesTest;

// Python's exact fractions agree with the Time arithmetic of RescaleSequence
// for random key times, origins, factors and frame rates. The ranges keep every
// product within a float's whole numbers, where Time is exact.
TEST_F(AnimationTypesTest, RescaledKeyTimesAgreeWithExactFractions) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 is missing";
  struct Case {
    int32_t t, o, fps;
    float f;
  };
  // The fixed seed gives the same cases on each run, so a failure can be repeated.
  std::mt19937 random(106);
  std::uniform_int_distribution<int32_t> frames(0, 1000);
  std::uniform_real_distribution<float> factors(0.001f, 10.0f);
  const int32_t rates[] = {24, 25, 30};
  std::vector<Case> cases;
  for (int32_t i = 0; i < 1000; ++i) {
    int32_t a = frames(random), b = frames(random);
    // The larger frame is the key and the smaller the origin, so the key never lies before its
    // sequence's start.
    cases.push_back({std::max(a, b), std::min(a, b), rates[i % 3], factors(random)});
  }

  const std::string input = ::testing::TempDir() + "rescale_cases.txt";
  const std::string output = ::testing::TempDir() + "rescale_expected.txt";
  {
    std::ofstream out(input);
    char line[96];
    for (const Case& c : cases) {
      // Nine significant digits are enough to restore a float exactly, so the script works with
      // the same factor.
      std::snprintf(line, sizeof line, "%d %d %.9g %d\n", c.t, c.o, double(c.f), c.fps);
      out << line;
    }
  }
  ASSERT_EQ(RunTool("python3 " VORLAN_SOURCE_DIR "/src/animation/timeline/rescale_check.py < '" + input + "' > '" +
                    output + "'"),
            0);
  std::ifstream expected(output);
  Track* track = AddTrack(TRACK_POSITION);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    document.SetFps(c.fps);
    Sequence* sequence = AllocSequence(track);
    Time t;
    sequence->SetStart(t.Set(c.o, c.fps));
    // Far behind any scaled key: the largest is 1000 frames at 24 per second times 10, about 417
    // seconds.
    sequence->SetEnd(t.Set(100000, 1));
    ASSERT_EQ(track->InsertSequence(sequence), 1);
    Key* key = AllocKey(track);
    key->SetTime(t.Set(c.t, c.fps));
    sequence->InsertKey(key);
    RescaleSequence(sequence, c.f, sequence->GetStart());
    double numerator = 0, denominator = 0;
    ASSERT_TRUE(expected >> numerator >> denominator) << i;
    // Numerator and denominator are compared separately, so an equal time in another form would
    // fail too.
    EXPECT_EQ(key->GetTime().GetNumerator(), numerator) << c.t << " " << c.o << " " << c.f << " " << c.fps;
    EXPECT_EQ(key->GetTime().GetDenominator(), denominator) << c.t << " " << c.o << " " << c.f << " " << c.fps;
    // Clears the track, so the next case's sequence does not meet this one when inserted.
    sequence->Delete(1);
  }
}

}  // namespace timeline_rescale_test
}  // namespace
}  // namespace vorlan
