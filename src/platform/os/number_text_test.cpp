/*
 * Checks the number conversions against tables of inputs and expected texts or values, then
 * repeats a few under a locale whose decimal mark is a comma. Failing reads are given a preset
 * value that must survive. The locale test also covers the formula parser, FormatString and the
 * console, and it is skipped where no such locale can be found or built.
 */
#include "platform/os/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "platform/math/formula_parser.h"
#include "platform/os/console.h"
#include "platform/os/text.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace number_text_test {

// Returns a std::string so that EXPECT_EQ compares characters, not the addresses of two C strings.
std::string Real(float value, int32_t width, int32_t decimals, bool trim) {
  char out[kMaxRealText];
  FormatReal(value, out, width, decimals, trim);
  return out;
}

// With trim, 0 decimals stands for 3, so 2.5 is first written as "2.500" and then cut to "2.5".
// Without trim the zeros stay, as in "3.00".
TEST(NumberTextReal, FormatsFixedPointWithTrimming) {
  struct Case {
    float value;
    int32_t width, decimals;
    bool trim;
    const char* text;
  } cases[] = {
      {2.5f, 0, 0, true, "2.5"},
      {-0.0001f, 0, 2, true, "0"},
      {3.0f, 6, 2, false, "3.00"},     // the field's leading blanks are removed
      {2.0f, 1, 6, true, "2"},
      {0.25f, 1, 6, true, "0.25"},
      {1.0f / 3.0f, 0, 3, true, "0.333"},
      {100.0f, 0, 0, true, "100"},     // zeros in front of the point stay
      {-2.25f, 0, 2, false, "-2.25"},
      {5.15f, 0, 3, false, "5.150"},
      {-0.0f, 0, 0, true, "0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Real(c.value, c.width, c.decimals, c.trim), c.text) << c.value;
}

TEST(NumberTextReal, HugeNaNAndInfiniteValuesStayBounded) {
  // 9e18 is exact in a double, so the clamped value prints with clean zeros and the text can be
  // compared in full.
  EXPECT_EQ(Real(1e38f, 0, 0, false), "9000000000000000000");
  EXPECT_EQ(Real(-1e38f, 0, 2, false), "-9000000000000000000.00");
  EXPECT_EQ(Real(std::numeric_limits<float>::infinity(), 0, 0, false), "9000000000000000000");
  EXPECT_EQ(Real(-std::numeric_limits<float>::infinity(), 0, 0, true), "-9000000000000000000");
  EXPECT_EQ(Real(std::nanf(""), 0, 3, false), "0.000");
  EXPECT_EQ(Real(std::nanf(""), 0, 3, true), "0");
  // Absurd decimals and widths never run past the buffer.
  std::string text = Real(-1e38f, 1000000, 1000000, false);
  // Decimals are cut to 20 and the width is ignored, which leaves 41 characters.
  EXPECT_LT(text.size(), static_cast<size_t>(kMaxRealText));
}

TEST(NumberTextLong, ReadsLeadingIntegersAndRightAligns) {
  struct Case {
    const char* text;
    int32_t ok;
    int32_t value;
  } cases[] = {
      {"42", 1, 42},          {"  -17abc", 1, -17}, {"+5", 1, 5},
      {"abc", 0, 99},         {"", 0, 99},          {"-", 0, 99},
      {"99999999999999", 1, INT32_MAX},             {"-99999999999999", 1, INT32_MIN},
  };
  for (const Case& c : cases) {
    // 99 is the preset: rows with ok 0 expect it back, which proves that a failed read leaves out
    // alone.
    int32_t value = 99;
    EXPECT_EQ(TextToLong(c.text, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  char out[32];
  LongToText(42, out, 5);
  EXPECT_STREQ(out, "   42");
  // A number wider than its field is written whole, not cut.
  LongToText(123456, out, 3);
  EXPECT_STREQ(out, "123456");
  LongToText(INT32_MIN, out, 0);
  EXPECT_STREQ(out, "-2147483648");
}

TEST(NumberTextReal, ReadsLeadingRealsOnly) {
  struct Case {
    const char* text;
    int32_t ok;
    float value;
  } cases[] = {
      {"1.5", 1, 1.5f},   {"  -2.5e2x", 1, -250.0f}, {".5", 1, 0.5f},   {"+3", 1, 3.0f},
      {"1,5", 1, 1.0f},   {"abc", 0, 7.0f},          {"", 0, 7.0f},     {"inf", 0, 7.0f},
      {"nan", 0, 7.0f},   {"1E999", 0, 7.0f},        {"1e39", 0, 7.0f}, {".", 0, 7.0f},
  };
  // In "  -2.5e2x" the exponent belongs to the number and the x ends it, giving -250. "1,5" stops
  // at the comma and gives 1.
  for (const Case& c : cases) {
    float value = 7.0f;
    EXPECT_EQ(TextToReal(c.text, &value), c.ok) << c.text;
    EXPECT_FLOAT_EQ(value, c.value) << c.text;
  }
}

// Finds or builds (in folder) a locale whose decimal mark is ','.
bool UseCommaLocale(const test::TempFolder& folder) {
  // setlocale returns null for a name the system lacks and otherwise switches the whole process. A
  // locale that loads but uses a point does not count, and the next name is tried.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"})
    if (setlocale(LC_ALL, name) && localeconv()->decimal_point[0] == ',') return true;
  // Building a locale needs both the localedef tool and the de_DE source; without either the
  // caller skips its test.
  if (access("/usr/bin/localedef", X_OK) != 0 ||
      access("/usr/share/i18n/locales/de_DE", R_OK) != 0)
    return false;
  if (!folder.Made()) return false;
  const std::string command = "/usr/bin/localedef -i de_DE -f UTF-8 " + folder.Path("de_DE.utf8") + " >/dev/null 2>&1";
  if (std::system(command.c_str()) > 1) return false;  // 1 means warnings only
  // glibc searches LOCPATH for locales, so it must be set before setlocale is called. The folder's
  // "de_DE.utf8" matches the name "de_DE.UTF-8" because glibc normalizes the codeset part.
  setenv("LOCPATH", folder.Root().c_str(), 1);
  return setlocale(LC_ALL, "de_DE.UTF-8") && localeconv()->decimal_point[0] == ',';
}

TEST(NumberTextLocale, CommaLocaleChangesNothing) {
  const test::TempFolder folder("locale");
  struct Cleanup {
    // Runs on the skip path too, where UseCommaLocale may already have changed the locale, so
    // later tests start from "C".
    ~Cleanup() { setlocale(LC_ALL, "C"); }
  } cleanup;
  if (!UseCommaLocale(folder)) GTEST_SKIP() << "no locale with a decimal comma on this machine";
  float value = 0.0f;
  // A reader that followed the locale would stop at the point and give 1.
  EXPECT_EQ(TextToReal("1.5", &value), 1);
  EXPECT_FLOAT_EQ(value, 1.5f);
  EXPECT_EQ(Real(2.5f, 0, 0, true), "2.5");
  // Starts at -1, so the 0 expected below must have been written by EvaluateFormula.
  int32_t error = -1;
  EXPECT_FLOAT_EQ(EvaluateFormula("1.5*2", &error), 3.0f);
  EXPECT_EQ(error, 0);
  char out[32];
  // Plain sprintf would write "2,5" under this locale.
  FormatString(out, "%.1f", 2.5);
  EXPECT_STREQ(out, "2.5");

  struct Capture : Console {
    std::string text;
    void Append(const char* t) override { text += t; }
  } console;
  Console* old = SetConsole(&console);
  ConsolePrint("%.1f", 2.5);
  // The capture console is a local object, so the old one is put back before it goes out of scope.
  SetConsole(old);
  EXPECT_EQ(console.text, "2.5");
}

}  // namespace number_text_test
}  // namespace
}  // namespace vorlan
