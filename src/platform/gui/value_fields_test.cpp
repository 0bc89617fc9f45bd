/*
 * Exercises the conversions between field values and the text shown in edit fields, together with
 * the range checks and the stored form of the unit settings. Most cases sit in tables whose rows
 * hold an input, a mode and the expected result, and one loop runs each table. Times get the
 * closest look: they are formatted, parsed, and sent through both steps to confirm that a shown
 * frame returns as the same frame. Parsed times are compared as a fraction of frames over the
 * frame rate, so a rounding error of one frame cannot hide in a tolerance. A small in-memory
 * stream stands in for a file in the last test.
 */
#include "platform/gui/value_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vorlan {
namespace {
namespace value_fields_test {

// The arguments follow what the tests vary, not the order of the fields: time mode, colour mode,
// hide flag, then length unit. Units(0, 1) therefore sets colour mode 1 and leaves the time mode
// at 0.
UnitSettings Units(int32_t timeMode, int32_t colorMode = 0, int32_t hide = 0, int32_t unit = 2) {
  UnitSettings u;
  u.lengthUnit = unit;
  u.timeMode = timeMode;
  u.colorMode = colorMode;
  u.hideUnits = hide;
  return u;
}

TEST(ValueFieldsTest, NumberPercentDegreeAndColourTexts) {
  char text[kFieldTextSize];
  FormatFieldReal(0.5, text);
  EXPECT_STREQ(text, "0.5");
  // Three decimals are kept, so -0.0001 rounds to zero, and the zero must come out without a minus
  // sign.
  FormatFieldReal(-0.0001, text);
  EXPECT_STREQ(text, "0");
  FormatFieldReal(1.23456, text);
  EXPECT_STREQ(text, "1.235");
  FormatPercentText(0.25, 0, text);
  EXPECT_STREQ(text, "25 %");
  // With the hide flag set only the sign goes; the value is still scaled by 100.
  FormatPercentText(0.25, 1, text);
  EXPECT_STREQ(text, "25");
  FormatDegreeText(M_PI / 2, 0, text);
  EXPECT_STREQ(text, "90 \xB0");
  std::string meter = "3";
  char withUnit[kFieldTextSize] = "3";
  AppendUnitSuffix(withUnit, 3, 0, 0, 0);
  EXPECT_STREQ(withUnit, "3 cm");
  // A unit number without a suffix leaves the text as it is. The buffer still holds "3 cm" from
  // the call before, so anything appended would show.
  AppendUnitSuffix(withUnit, 11, 0, 0, 0);
  EXPECT_STREQ(withUnit, "3 cm");
  // Half of 255 is 127.5 and the text is cut to 127, not rounded to 128.
  FormatColorComponentText(0.5, Units(0, 1), text);
  EXPECT_STREQ(text, "127");
  FormatColorComponentText(1.0, Units(0, 5), text);
  EXPECT_STREQ(text, "65535");
  FormatColorComponentText(0.5, Units(0, 3), text);
  EXPECT_STREQ(text, "50 %");
  // NaN has no integer value to convert to, so it has to be caught and shown as 0.
  FormatColorComponentText(NAN, Units(0, 1), text);
  EXPECT_STREQ(text, "0");
}

TEST(ValueFieldsTest, FormatTimeInEveryMode) {
  // At 25 frames per second 65.5 s is one minute, five seconds and half a second, or 12.5 frames:
  // "1:05:12.5". Likewise 5.2 s leaves 0.2 * 25 = 5 frames. The 20000 s row shows the upper limit
  // of 10000 s, and a third of a second is 8.333 frames, cut to two decimals.
  struct Case {
    int32_t mode, hide;
    double seconds;
    const char* text;
  } cases[] = {
      {2, 0, 65.5, "1:05:12.5"}, {2, 0, 5.2, "00:05:05"}, {2, 0, 0, "00:00:00"},
      {2, 0, -65.5, "-1:05:12.5"}, {0, 0, 2, "50 F"},     {1, 0, 2, "2 S"},
      {0, 1, 2, "50"},           {1, 0, 20000, "10000 S"}, {0, 0, 1.0 / 3, "8.33 F"},
  };
  for (const Case& c : cases) {
    char text[kFieldTextSize];
    FormatTime(25, Units(c.mode, 0, c.hide), c.seconds, text);
    EXPECT_STREQ(text, c.text) << c.seconds << " in mode " << c.mode;
  }
  char text[kFieldTextSize];
  FormatTime(0, Units(2), 3, text);  // no frame rate: no division, no frames
  EXPECT_STREQ(text, "00:03:00");
}

TEST(ValueFieldsTest, ParseTimeForms) {
  // Read at 25 frames per second, "1:12" is 1 + 12/25 = 1.48 s. A part behind a larger one must
  // stay below its limit, so 25 frames or 60 seconds are refused there, while the leading part may
  // be large: "60:00:00" is an hour. One minus sign in front negates the whole time. Fractions go
  // to whole frames: "50.9" becomes 51 frames, or 2.04 s, and "2.03" in mode 1 is 50.75 frames and
  // gives the same. The seconds of refused rows are not compared.
  struct Case {
    int32_t mode;
    const char* text;
    int32_t ok;
    double seconds;
  } cases[] = {
      {0, "50F", 1, 2},        {0, "50 f", 1, 2},    {0, "2S", 1, 2},        {0, "1:12", 1, 1.48},
      {0, "1:00:00", 1, 60},   {0, "1:25", 0, 0},    {0, "1:60:00", 0, 0},   {0, "60:00:00", 1, 3600},
      {0, "-1:12", 1, -1.48},  {0, "1:-2:00", 0, 0}, {0, "1.5:3", 0, 0},     {0, "1:2:3:4", 0, 0},
      {0, "--1:12", 0, 0},     {0, "-", 0, 0},       {0, "-:5", 0, 0},       {0, "1:2-", 0, 0},
      {0, "", 0, 0},           {0, "   ", 0, 0},     {0, "50", 1, 2},        {0, "50.9", 1, 2.04},
      {1, "2", 1, 2},          {1, "2.03", 1, 2.04}, {2, "0.04", 1, 0.04},   {0, "xF", 0, 0},
      {0, "1:12.5", 1, 1.52},  {0, "abc", 0, 0},       {0, "  ", 0, 0},
  };
  for (const Case& c : cases) {
    TimeFraction t;
    int32_t hasValue = 0;
    EXPECT_EQ(ParseTimeText(25, Units(c.mode), c.text, &t, &hasValue), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(t.Seconds(), c.seconds, 1e-9) << c.text;
    }
  }
  // Whole frames stay exact fractions of the rate.
  TimeFraction t;
  int32_t hasValue;
  ASSERT_EQ(ParseTimeText(25, Units(0), "1:12", &t, &hasValue), 1);
  EXPECT_EQ(t.numerator, 37);
  EXPECT_EQ(t.denominator, 25);
  // A formula in an unknown time mode is accepted without a value.
  ASSERT_EQ(ParseTimeText(25, Units(7), "3", &t, &hasValue), 1);
  // A return of 1 alone does not promise a time; callers have to look at hasValue as well before
  // they use the fraction.
  EXPECT_EQ(hasValue, 0);
}

// Every frame shown in every mode reads back as that frame, at the usual rates,
// an odd one and the limits of a document's rate, near whole seconds, minutes
// and hours, and up to the longest time shown.
TEST(ValueFieldsTest, EveryShownFrameReadsBackAsItsFrame) {
  struct Mode {
    int32_t timeMode, hide;
  } const modes[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}};
  const double marks[] = {1, 59, 60, 61, 3599, 3600, 3661, 5000, 9999, 10000};
  std::string misses;
  int32_t missCount = 0, checked = 0;
  for (int32_t fps : {1, 7, 24, 25, 30, 1000}) {
    std::vector<int64_t> frames;
    // Two seconds below zero to three above, so signs and the step across zero are covered: -50 to
    // 75 at 25 frames per second.
    for (int64_t k = -2 * fps; k <= 3 * fps; ++k) frames.push_back(k);
    // Beyond the first seconds a time is a float a little off its frame.
    for (double mark : marks) {
      // The marks ascend, so the break drops the rest of them too: at 1000 frames per second the
      // last one tried is 60 s.
      if (fps == 1000 && mark > 60) break;
      // Takes the frame on the mark and the two before it, such as 1498, 1499 and 1500 for 60 s at
      // 25 frames per second. Rounding up there would carry into the seconds or minutes.
      for (int64_t k = int64_t(mark) * fps - 2; k <= int64_t(mark) * fps; ++k) frames.push_back(k);
    }
    for (const Mode& mode : modes) {
      const UnitSettings units = Units(mode.timeMode, 0, mode.hide);
      for (int64_t k : frames) {
        // As the scene hands a time over: a float division of whole numbers.
        const float seconds = float(k) / float(fps);
        char text[kFieldTextSize];
        FormatTime(fps, units, seconds, text);
        TimeFraction t;
        int32_t hasValue = 0;
        const int32_t ok = ParseTimeText(fps, units, text, &t, &hasValue);
        ++checked;
        // The fraction must come back unreduced: frame 50 at 25 frames per second has to read as
        // 50/25, not 2/1.
        if (ok && hasValue && t.numerator == double(k) && t.denominator == fps) continue;
        // All misses are counted but just the first twelve are written out, which keeps the report
        // readable when a whole mode breaks.
        if (++missCount <= 12) {
          misses += std::to_string(fps) + " fps mode " + std::to_string(mode.timeMode) +
                    (mode.hide ? " hidden" : "") + ": frame " + std::to_string(k) + " shown \"" +
                    text + "\" read " + std::to_string(t.numerator) + "/" +
                    std::to_string(t.denominator) + "\n";
        }
      }
    }
  }
  EXPECT_EQ(missCount, 0) << "of " << checked << "\n" << misses;
}

TEST(ValueFieldsTest, ATypedTimeTakesTheNearestFrame) {
  // The expected frame is the typed time multiplied by the rate and rounded. At 24 frames per
  // second 0.07 s is 1.68 and gives frame 2, while 0.06 s is 1.44 and gives 1. Halves go up: 0.05
  // s at 30 is 1.5 and gives 2. In the split form the frames are added first, so "1:2.6" is 24 +
  // 2.6 = 26.6, frame 27.
  struct Case {
    int32_t fps, mode;
    const char* text;
    double frame;
  } const cases[] = {
      {24, 1, "0.083", 2},    {24, 1, "0.07", 2},     {24, 1, "0.06", 1},   {24, 0, "0.1S", 2},
      {24, 0, "0.105S", 3},   {24, 0, "-0.083S", -2}, {24, 2, "0.083", 2},  {24, 0, "2.7", 3},
      {24, 0, "2.4F", 2},     {24, 0, "2.6F", 3},     {24, 0, "1:2.6", 27}, {24, 2, "00:00:02.6", 3},
      {24, 2, "-00:00:05", -5}, {24, 2, "-1:00:00", -1440}, {24, 2, "61:00:00", 3660 * 24},
      {30, 1, "0.033", 1},    {30, 1, "0.016", 0},    {30, 1, "0.017", 1},  {30, 1, "0.05", 2},
      {30, 1, "1/30", 1},     {30, 1, "9999.967", 299999},
      {25, 0, "2S", 50},      {25, 0, "1:12", 37},
      {7, 1, "0.5", 4},       {7, 1, "0.42", 3},      {7, 2, "00:01:03.4", 10},
  };
  for (const Case& c : cases) {
    TimeFraction t;
    int32_t hasValue = 0;
    // A refused text ends the whole test here, since the fraction would hold nothing worth
    // comparing.
    ASSERT_EQ(ParseTimeText(c.fps, Units(c.mode), c.text, &t, &hasValue), 1) << c.text;
    EXPECT_EQ(t.numerator, c.frame) << c.text << " at " << c.fps << " fps";
    EXPECT_EQ(t.denominator, c.fps) << c.text;
  }
}

// A rate of zero or less is refused even for plain seconds, because the result is a fraction with
// the rate as its denominator.
TEST(ValueFieldsTest, BadTimeInputFailsWithoutDividingByZero) {
  const char* texts[] = {"50F", "2S", "1:12", "1:00:00", "12"};
  for (const char* text : texts) {
    TimeFraction t;
    int32_t hasValue;
    EXPECT_EQ(ParseTimeText(0, Units(0), text, &t, &hasValue), 0) << text;
    EXPECT_EQ(ParseTimeText(-25, Units(1), text, &t, &hasValue), 0) << text;
  }
  // Two hundred nines still fit the range of a double, whereas 1e999 is beyond it and must fail.
  // Just the acceptance of the long number is checked, not its value.
  std::string huge(200, '9');
  TimeFraction t;
  int32_t hasValue;
  EXPECT_EQ(ParseTimeText(25, Units(0), (huge + "F").c_str(), &t, &hasValue), 1);
  EXPECT_EQ(ParseTimeText(25, Units(0), "1e999", &t, &hasValue), 0);
}

TEST(ValueFieldsTest, FieldNumbersThroughTheFormulaParser) {
  // A comma counts as the decimal point, and "10 mm" read in unit 3 becomes 1. With symbolsOnly
  // the percent and degree signs are dropped without scaling, so "25 %" is 25 and not 0.25.
  struct Case {
    const char* text;
    int32_t unit;
    bool symbolsOnly;
    int32_t ok;
    float value;
  } cases[] = {
      {"1,5", 3, false, 1, 1.5f},  {"10 mm", 3, false, 1, 1.0f}, {"2*3", 2, false, 1, 6.0f},
      {"25 %", 2, true, 1, 25.0f}, {"90 \xB0", 2, true, 1, 90.0f}, {"abc", 2, false, 0, 0},
      {"1e999", 2, false, 0, 0},   {"1/0", 2, false, 0, 0},      {"\x80\xFF\xB0", 2, false, 0, 0},
      {"", 2, false, 0, 0},        {"7", 0, false, 1, 7.0f},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that the 0 expected in the refused rows proves the parser wrote it.
    float value = -1;
    EXPECT_EQ(ParseFieldReal(c.text, c.unit, c.symbolsOnly, &value), c.ok) << c.text;
    EXPECT_FLOAT_EQ(value, c.value) << c.text;
  }
  std::string huge(10000, '7');
  float value;
  ParseFieldReal(huge.c_str(), 2, false, &value);  // cut, never overrun
  std::string bytes;
  // The cast is needed because += with an int would not state which byte is meant; the loop
  // collects the 128 byte values above ASCII, the degree sign among them.
  for (int c = 0x80; c <= 0xFF; ++c) bytes += char(c);
  EXPECT_EQ(ParseFieldReal(bytes.c_str(), 2, true, &value), 0);

  int32_t number = -1;
  EXPECT_EQ(ParseFieldLong("1000000", 2, &number), 1);
  EXPECT_EQ(number, 1000000);
  // One past the limit of a million is refused, and the million left by the call before must be
  // replaced by 0.
  EXPECT_EQ(ParseFieldLong("1000001", 2, &number), 0);
  EXPECT_EQ(number, 0);
  // The fraction is cut toward zero, so -2.9 becomes -2 rather than -3.
  EXPECT_EQ(ParseFieldLong("-2.9", 2, &number), 1);
  EXPECT_EQ(number, -2);
}

// The mode sets the divisor: 255 in mode 1, 65535 in mode 2 and 100 in mode 3. Values above the
// full scale are not clamped, as the 300 in mode 4 shows.
TEST(ValueFieldsTest, ColourComponentsByMode) {
  float v;
  ASSERT_EQ(ParseColorComponent("128", Units(0, 1), &v), 1);
  EXPECT_FLOAT_EQ(v, 128.0f / 255.0f);
  ASSERT_EQ(ParseColorComponent("65535", Units(0, 2), &v), 1);
  EXPECT_FLOAT_EQ(v, 1.0f);
  ASSERT_EQ(ParseColorComponent("50", Units(0, 3), &v), 1);
  EXPECT_FLOAT_EQ(v, 0.5f);
  ASSERT_EQ(ParseColorComponent("300", Units(0, 4), &v), 1);
  EXPECT_GT(v, 1.0f);  // the check, not the reading, refuses it
  // The groups overlap: mode 2 is both RGB and 16-bit, mode 3 both HSV and percent.
  EXPECT_TRUE(IsRgbMode(2) && IsHsvMode(3) && IsPercentMode(3) && Is8BitMode(4) && Is16BitMode(2));
  EXPECT_FALSE(IsRgbMode(3) || IsHsvMode(6) || IsPercentMode(1));
}

TEST(ValueFieldsTest, ComparisonsAndTheirMessages) {
  using enum RangeCheck;
  // A number beyond the named modes, as a stored record may hold, means kDiffers.
  const RangeCheck kBeyond = RangeCheck(9);
  // The limits are 1 and 3, and most rows put the value right on one of them, where open and
  // closed ends differ: 1 fails kBetween but passes kWithin. kDiffers compares with the first
  // limit alone. NaN must fail there too, although a bare != would let it pass.
  struct Case {
    RangeCheck compare;
    double value;
    bool pass;
    int32_t id;
  } cases[] = {
      {kAbove, 1, false, 6045},         {kAtLeast, 1, true, 6046},
      {kBelow, 1, false, 6047},         {kAtMost, 1, true, 6048},
      {kBetween, 1, false, 6049},       {kWithin, 1, true, 6052},
      {kAtLeastBelow, 3, false, 6050},  {kAboveAtMost, 1, false, 6051},
      {kAboveAtMost, 3, true, 6051},    {kDiffers, 1, false, 6053},
      {kDiffers, 2, true, 6053},        {kBeyond, 1, false, 6053},
      {kBeyond, 2, true, 6053},         {kWithin, NAN, false, 6052},
      {kBeyond, NAN, false, 6053},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareValue(c.compare, c.value, 1, 3), c.pass) << int32_t(c.compare);
    EXPECT_EQ(CompareMessageId(c.compare), c.id);
  }
  // The numbers stay those of the stored records and callers.
  const RangeCheck inOrder[] = {kAbove,  kAtLeast,      kBelow,       kAtMost, kBetween,
                                kWithin, kAtLeastBelow, kAboveAtMost, kDiffers};
  // Inserting a check in the middle would shift the numbers after it and change what existing
  // records mean, which this loop catches.
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(int32_t(inOrder[i]), i);
  char text[kFieldTextSize];
  FormatRangeMessage(kWithin, 0, 255, 0, text);
  EXPECT_STREQ(text,
               "Wrong value|Select a value greater than or equal to 0|and less than or equal to 255");
  // The last argument picks the sign behind the limit. The number itself is printed as given: 0.5
  // stays "0.5 %" and is not multiplied by 100 as in FormatPercentText.
  FormatRangeMessage(kAbove, 0.5, 0, 2, text);
  EXPECT_STREQ(text, "Wrong value|Select a value greater than 0.5 %");
  FormatRangeMessage(kBelow, 90, 0, 1, text);
  EXPECT_STREQ(text, "Wrong value|Select a value less than 90 \xB0");
  FormatTimeLimit(25, Units(0), 2, text);
  EXPECT_STREQ(text, "50 F Frames");
  FormatTimeLimit(25, Units(2), 2, text);
  EXPECT_STREQ(text, "00:02:00");
}

// A stream with the two calls the settings use, big-endian as the files.
struct ByteStream {
  // Writes append while reads advance their own position, so a stream can be read from its start
  // right after writing. Reads do not check the length; ask for no more than was written.
  std::string bytes;
  size_t at = 0;
  void WriteLong(int32_t v) {
    // The shift works on the unsigned value, which keeps it well defined for negative numbers.
    for (int s = 24; s >= 0; s -= 8) bytes += char((uint32_t(v) >> s) & 0xFF);
  }
  void WriteBool(int32_t v) { bytes += char(v ? 1 : 0); }
  void ReadLong(int32_t* v) {
    uint32_t u = 0;
    // Without the cast to uint8_t a byte of 0x80 or more could be sign-extended and overwrite the
    // higher bytes.
    for (int i = 0; i < 4; ++i) u = u << 8 | uint8_t(bytes[at++]);
    *v = int32_t(u);
  }
  void ReadBool(int32_t* v) { *v = bytes[at++] != 0; }
};

TEST(ValueFieldsTest, UnitSettingsStoredAsThreeLongsAndAByte) {
  // Four different values, so two fields swapped in the stored order would show.
  UnitSettings written = Units(2, 4, 1, 9);
  ByteStream stream;
  written.Write(&stream);
  // The length 13 is given because the bytes contain zeros, at which a plain C string would end:
  // three longs of four bytes and one flag byte.
  EXPECT_EQ(stream.bytes, std::string("\0\0\0\x09\0\0\0\x02\0\0\0\x04\x01", 13));
  UnitSettings read;
  read.Read(&stream);
  EXPECT_EQ(read.lengthUnit, 9);
  EXPECT_EQ(read.timeMode, 2);
  EXPECT_EQ(read.colorMode, 4);
  EXPECT_EQ(read.hideUnits, 1);
  UnitSettings defaults;
  EXPECT_EQ(defaults.lengthUnit, 2);
  EXPECT_EQ(defaults.timeMode + defaults.colorMode + defaults.hideUnits, 0);
}

}  // namespace value_fields_test
}  // namespace
}  // namespace vorlan
