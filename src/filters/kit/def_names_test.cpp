#include "filters/kit/def_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>


namespace vorlan::testing {
namespace {
namespace def_names_test {

TEST(DefNames, EachNameOnceAndNoTwoAlike) {
  DefNames names;
  // Names that differ only where identifiers cannot, prefixed names meeting
  // plain ones, and the writer's own names meeting object names.
  EXPECT_STREQ(names.Get(nullptr, "A.0001"), "A_0001");
  EXPECT_STREQ(names.Get(nullptr, "A_0001"), "A_0001_1");
  EXPECT_STREQ(names.Get(nullptr, "FACESET_B"), "FACESET_B");
  EXPECT_STREQ(names.Get("FACESET_", "B"), "FACESET_B_1");
  EXPECT_STREQ(names.Get(nullptr, "Timer"), "Timer");
  EXPECT_STREQ(names.Get(nullptr, "Timer", -1, 1), "Timer_1");
  EXPECT_STREQ(names.Get("POSKEY_", "B", 1), "POSKEY_B_1");
  EXPECT_STREQ(names.Get("POSKEY_", "B_1"), "POSKEY_B_1_1");
  // Asked again, each answers what it answered first.
  EXPECT_STREQ(names.Get(nullptr, "A.0001"), "A_0001");
  EXPECT_STREQ(names.Get("FACESET_", "B"), "FACESET_B_1");
  EXPECT_STREQ(names.Get(nullptr, "Timer", -1, 1), "Timer_1");
  // A keyword and an empty name still make identifiers.
  EXPECT_STREQ(names.Get(nullptr, "USE"), "USE_");
  EXPECT_STREQ(names.Get(nullptr, ""), "_");
  EXPECT_STREQ(names.Get(nullptr, "7up"), "_up");
}

TEST(DefNames, NumbersPassOverClaimedNames) {
  // "A.0001" and "A_0001" meet; an object named "A_0001_1" met later keeps
  // its name, as a file read back and written again needs it to.
  DefNames names;
  for (const char* name : {"A.0001", "A_0001", "A_0001_1", "A_0001_2"}) names.Claim(name);
  EXPECT_STREQ(names.Get(nullptr, "A.0001"), "A_0001");
  EXPECT_STREQ(names.Get(nullptr, "A_0001"), "A_0001_3");
  EXPECT_STREQ(names.Get(nullptr, "A_0001_1"), "A_0001_1");
  EXPECT_STREQ(names.Get(nullptr, "A_0001_2"), "A_0001_2");
  // A claimed name still goes to the first that asks for it.
  EXPECT_STREQ(names.Get("MAT_", "X"), "MAT_X");
  names.Claim("MAT_X");
  EXPECT_STREQ(names.Get(nullptr, "MAT_X"), "MAT_X_1");
}

TEST(DefNames, NumberedNamesFitTheLimit) {
  // Names of 31 characters that meet as identifiers, and short ones: a reader
  // cutting names at 31 must still tell every one apart.
  DefNames names(31);
  const std::string full = "ThirtyOneCharactersLongName_A12";
  std::set<std::string> seen;
  EXPECT_EQ(names.Get(nullptr, full.c_str()), full);
  for (const char* mark : {" ", ".", "-", "+", "*", "/", "!", "?", "%", "&", "=", "~"}) {
    const std::string name = "ThirtyOneCharactersLongName" + std::string(mark) + "A12";
    const std::string got = names.Get(nullptr, name.c_str());
    EXPECT_LE(got.size(), 31u) << got;
    EXPECT_EQ(got.compare(0, 27, full, 0, 27), 0) << got;
    EXPECT_TRUE(seen.insert(got).second) << got;
  }
  EXPECT_EQ(seen.count(full), 0u);
  EXPECT_STREQ(names.Get(nullptr, "A.0001"), "A_0001");
  EXPECT_STREQ(names.Get(nullptr, "A_0001"), "A_0001_1");
  // Without a limit, numbers go behind the whole name.
  DefNames open;
  open.Get(nullptr, full.c_str());
  EXPECT_EQ(std::string(open.Get(nullptr, "ThirtyOneCharactersLongName A12")), full + "_1");
}

TEST(DefNames, ManyEqualNamesCostOneTryEach) {
  DefNames names;
  std::set<std::string> seen;
  constexpr int32_t kNames = 20000;
  for (int32_t i = 0; i < kNames; ++i) {
    // Distinct names that all become "A____" as identifiers.
    const char marks[] = ".:-+*/!?%&=~";
    std::string name = "A";
    for (int32_t k = 0, n = i; k < 4; ++k, n /= 12) name += marks[n % 12];
    seen.insert(names.Get(nullptr, name.c_str()));
  }
  EXPECT_EQ(int32_t(seen.size()), kNames);
  EXPECT_EQ(names.Count(), kNames);
  EXPECT_LT(names.Tries(), 3 * int64_t(kNames));
}

}  // namespace def_names_test
}  // namespace
}  // namespace vorlan::testing
