#include "platform/gui/text_fit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vorlan {
namespace {
namespace text_fit_test {

// Every character 10 pixels wide.
int32_t TenEach(const char* text) { return int32_t(std::strlen(text)) * 10; }

TEST(TextFitTest, ShortensWithOneClosingDot) {
  struct Case {
    const char* text;
    int32_t room;
    const char* fitted;
  } cases[] = {
      {"ABCDEFGH", 80, "ABCDEFGH"},  // fits as it is
      {"ABCDEFGH", 79, "ABCDEF."},   // six characters and a dot
      {"ABCDEFGH", 60, "ABCDE."},
      {"ABCDEFGH", 0, "AB."},         // never fewer than two before the dot
      {"ABC", 0, "ABC"},              // too short to shorten
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    char out[kFitTextMax + 1];
    const int32_t n = FitText(c.text, c.room, TenEach, out);
    EXPECT_STREQ(out, c.fitted) << c.text << " in " << c.room;
    EXPECT_EQ(n, int32_t(std::strlen(c.fitted)));
  }
}

TEST(TextFitTest, LongTextsAreCutToTheBuffer) {
  const std::string long_(1000, 'x');
  char out[kFitTextMax + 1];
  EXPECT_EQ(FitText(long_.c_str(), 1 << 30, TenEach, out), kFitTextMax);
  EXPECT_EQ(FitText(nullptr, 0, TenEach, out), 0);
}

}  // namespace text_fit_test
}  // namespace
}  // namespace vorlan
