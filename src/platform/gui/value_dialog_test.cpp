/*
 * Exercises ValueDialog through a small subclass, FieldsDialog, whose controls show and edit a
 * Record. A test hands the record, units and frame rate to SetData, opens the dialog, writes texts
 * into controls, then either calls a getter or check directly or sends a command, which reaches
 * OnCommand and runs the checks in a fixed order. Where a test holds a PromptRecorder, it counts
 * the messages and compares their text. The record pointer has to be set before the dialog opens,
 * because InitValues reads through it.
 */
#include "platform/gui/value_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QLineEdit>
#include <QTimer>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/window_test_support.h"
#include "platform/math/vector.h"
#include "platform/os/memory.h"

namespace vorlan {
namespace {
namespace value_dialog_test {

constexpr int32_t kValuesTemplate = 9920;

// A time as the scene keeps it, enough for the time fields.
struct FakeTime {
  double n = 0, d = 1;
  // Both parts are floored, so only whole numerators and denominators survive: Set(131, 2) keeps
  // 131/2 exactly, while a denominator below 1 would become 0 or less. Returning the object lets a
  // test set a time and pass it on in one expression.
  FakeTime& Set(double numerator, double denominator) {
    n = std::floor(numerator);
    d = std::floor(denominator);
    return *this;
  }
  float Get() const { return float(n / d); }
  float GetNumerator() const { return float(n); }
  float GetDenominator() const { return float(d); }
};

struct Record {
  float length = 1.0f;
  float percent = 0.5f;
  int32_t count = 3;
  Vector colour{0.2f, 0.4f, 0.6f};
  char name[32] = "Cube";
};

class FieldsDialog : public ValueDialog {
 public:
  FieldsDialog() : ValueDialog(kValuesTemplate) {}
  // Closing here, while the object is still a FieldsDialog, lets virtual calls made during Close
  // reach the overrides below; from the base destructor they no longer would.
  ~FieldsDialog() override { Close(); }
  Record* record = nullptr;

  int32_t InitValues() override {
    SetMeter(1001, record->length);
    SetPercent(1002, record->percent);
    SetLongText(1003, record->count);
    SetColor(1004, 1005, 1006, record->colour);
    return 1;
  }
  // Only the OK and leave-page ids read the fields; other ids return 1 with the record untouched.
  // The checks' results are ignored and 1 is returned even after a refusal, so a test learns of a
  // failure from GetResult and from the dialog staying open. The order of the calls matters: it
  // decides which of several bad fields is reported.
  int32_t OnCommand(int32_t id) override {
    if (id != kIdOk && id != kIdLeavePage) return 1;
    CheckMeter(1001, &record->length, RangeCheck::kAbove, 0, 0);
    // The limits are in the typed unit, 0 to 100, although the record keeps a fraction such as
    // 0.5.
    CheckPercent(1002, &record->percent, RangeCheck::kWithin, 0, 100);
    CheckLong(1003, &record->count, RangeCheck::kWithin, 1, 10);
    CheckColor(1004, 1005, 1006, &record->colour);
    return 1;
  }
  std::string Text(int32_t id) {
    char text[kFieldTextSize];
    GetText(id, text, sizeof text);
    return text;
  }
  QWidget* Focused() { return GetHwnd() ? GetHwnd()->focusWidget() : nullptr; }
};

// Opens d modeless on r.
bool OpenOn(FieldsDialog& d, Record& r, const UnitSettings* units = nullptr, bool backup = false,
            const int32_t* fps = nullptr) {
  // Must come before Open, since InitValues dereferences record to fill the controls.
  d.record = &r;
  // When SetData refuses, Open is not called and the helper returns false.
  return d.SetData(&r, sizeof r, fps, units, backup) && d.Open() != nullptr;
}

class ValueDialogTest : public ::testing::Test {
 protected:
  // Runs after the test body has returned, so the dialogs declared in the body are already
  // destroyed and closed by then.
  void TearDown() override { Settle(); }
};

TEST_F(ValueDialogTest, SettersShowUnitsAndGettersReadThemBack) {
  FieldsDialog d;
  Record r;
  UnitSettings units;
  // Unit 3 is centimetres. The setter adds the suffix without converting, so a length of 1.0 shows
  // as "1 cm".
  units.lengthUnit = 3;
  ASSERT_TRUE(OpenOn(d, r, &units));
  EXPECT_EQ(d.Text(1001), "1 cm");
  EXPECT_EQ(d.Text(1002), "50 %");
  // The called setter picks the form of the text, not the control: 1001 showed a length before and
  // takes a percentage now.
  d.SetPercent(1001, 0.25);
  EXPECT_EQ(d.Text(1001), "25 %");
  d.SetDegree(1002, M_PI / 2);
  EXPECT_EQ(d.Text(1002), "90 \xB0");
  float v = 0;
  EXPECT_EQ(d.GetPercent(1001, &v), 1);
  EXPECT_FLOAT_EQ(v, 0.25f);
  EXPECT_EQ(d.GetDegree(1002, &v), 1);
  EXPECT_NEAR(v, M_PI / 2, 1e-6);
  d.SetString(1003, "1,5");
  EXPECT_EQ(d.GetReal(1003, &v), 1);
  EXPECT_FLOAT_EQ(v, 1.5f);
  // The typed unit is converted to the dialog's unit, so 10 mm reads as 1 in centimetres.
  d.SetString(1003, "10 mm");
  EXPECT_EQ(d.GetReal(1003, &v), 1);
  EXPECT_FLOAT_EQ(v, 1.0f);
  d.SetPath(1004, "/a/b/c.vlx");
  EXPECT_EQ(d.Text(1004), "/a/b/c.vlx");
  char path[kFieldTextSize];
  d.GetPath(1004, path);
  EXPECT_STREQ(path, "/a/b/c.vlx");
  // Backslashes typed in a path come back as forward slashes, and GetFileName then finds the last
  // part of the same text.
  d.SetString(1004, "\\a\\b\\c.vlx");
  d.GetPath(1004, path);
  EXPECT_STREQ(path, "/a/b/c.vlx");
  d.GetFileName(1004, path);
  EXPECT_STREQ(path, "c.vlx");
  d.SetFileName(1005, "/x/y/z.bmp");
  EXPECT_EQ(d.Text(1005), "z.bmp");
  Vector read;
  d.SetRealVector(1001, 1002, 1003, Vector(1, 2, 3));
  EXPECT_EQ(d.GetRealVector(1001, 1002, 1003, &read), 1);
  EXPECT_EQ(read.z, 3.0f);
  // One unreadable component is enough to make the whole vector read fail.
  d.SetString(1002, "x");
  EXPECT_EQ(d.GetRealVector(1001, 1002, 1003, &read), 0);
  d.SetSelection(1008, 2);
  // Starts at -1 so that a GetSelection that wrote nothing would be noticed.
  int32_t index = -1;
  d.GetSelection(1008, &index);
  EXPECT_EQ(index, 2);
}

TEST_F(ValueDialogTest, TimeFieldsUseTheDialogsRateAndMode) {
  FieldsDialog d;
  Record r;
  UnitSettings units;
  units.timeMode = 2;
  const int32_t fps = 25;
  ASSERT_TRUE(OpenOn(d, r, &units, false, &fps));
  FakeTime t;
  // At 25 frames per second this is 1 minute, 5 seconds and 0.5 * 25 = 12.5 frames.
  t.Set(131, 2);  // 65.5 s
  d.SetTime(1001, t);
  EXPECT_EQ(d.Text(1001), "1:05:12.5");
  // Two parts mean seconds and frames: 1 * 25 + 12 = 37 frames, kept as 37/25.
  d.SetString(1001, "1:12");
  ASSERT_EQ(d.GetTime(1001, &t), 1);
  EXPECT_EQ(t.n, 37);
  EXPECT_EQ(t.d, 25);
  ASSERT_EQ(ParseTime(&d, "50F", &t), 1);
  EXPECT_FLOAT_EQ(t.Get(), 2.0f);
  // Frames within a second run from 0 to 24 at this rate, so 25 is refused instead of carried into
  // the next second.
  EXPECT_EQ(ParseTime(&d, "1:25", &t), 0);

  PromptRecorder prompts;
  FakeTime lo, hi, out;
  hi.Set(2, 1);
  // Reads as 75/25, that is 3 seconds, which lies above the limit of 2. The lower limit is the
  // default FakeTime, 0/1.
  d.SetString(1001, "3S");
  EXPECT_EQ(d.CheckTime(1001, &out, RangeCheck::kWithin, lo, hi), 0);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text,
            "Wrong value\rSelect a value greater than or equal to 00:00:00\rand less than or "
            "equal to 00:02:00");
  EXPECT_EQ(d.GetResult(), kCheckFailed);

  FieldsDialog zero;
  // With a rate of 0 a frame count cannot become a time, so the read fails and the numerator is
  // expected to be 0.
  const int32_t noRate = 0;
  ASSERT_TRUE(OpenOn(zero, r, nullptr, false, &noRate));
  zero.SetString(1001, "50F");
  EXPECT_EQ(zero.GetTime(1001, &t), 0);
  EXPECT_EQ(t.n, 0);
}

// The text rounds what it shows; a field left as shown gives back the time itself.
TEST_F(ValueDialogTest, ATimeFieldLeftAloneGivesBackItsTime) {
  PromptRecorder prompts;
  const int32_t fps = 24;
  // Each row's text, read on its own, can lose something. For 1/7 at 24 frames per second, "0.143
  // S" is 143 ms or 3.432 frames and would read as 3/24, so getting 1/7 back shows that the dialog
  // keeps the time it was given.
  struct Row {
    int32_t timeMode;
    double n, d;
  } const rows[] = {
      {1, 2, 24},       // 0.083 S
      {1, 1, 7},        // off its frame: 0.143 S
      {0, 1, 7},        // 3.43 F
      {2, 1, 7},        // 00:00:03.43
      {1, 20000, 1},    // shown as 10000 S
      {2, 90001, 24},   // past an hour: 62:30:01
  };
  for (const Row& r : rows) {
    FieldsDialog d;
    Record record;
    UnitSettings units;
    units.timeMode = r.timeMode;
    ASSERT_TRUE(OpenOn(d, record, &units, false, &fps));
    FakeTime given, lo, hi, out;
    given.Set(r.n, r.d);
    // The upper limit equals the given time, so a value rounded up from the text would fall
    // outside it.
    hi.Set(r.n, r.d);
    d.SetTime(1001, given);
    ASSERT_EQ(d.GetTime(1001, &out), 1) << d.Text(1001);
    EXPECT_EQ(out.n, r.n) << d.Text(1001);
    EXPECT_EQ(out.d, r.d) << d.Text(1001);
    // The check compares the time itself: on its limit it passes.
    EXPECT_EQ(d.CheckTime(1001, &out, RangeCheck::kWithin, lo, hi), 1) << d.Text(1001);
    EXPECT_EQ(out.n, r.n);
    // Typed, the text is read; typed back as shown, it is the time again.
    const std::string shown = d.Text(1001);
    // A different text has to win over the remembered time. The result stays 3/24, not reduced to
    // 1/8, so the denominator can be compared with the rate.
    d.SetString(1001, "3F");
    ASSERT_EQ(d.GetTime(1001, &out), 1);
    EXPECT_EQ(out.n, 3);
    EXPECT_EQ(out.d, fps);
    d.SetString(1001, shown.c_str());
    ASSERT_EQ(d.GetTime(1001, &out), 1);
    EXPECT_EQ(out.n, r.n);
  }
  // A time shown again replaces the one before.
  FieldsDialog d;
  Record record;
  UnitSettings units;
  units.timeMode = 1;
  ASSERT_TRUE(OpenOn(d, record, &units, false, &fps));
  FakeTime first, second, out;
  d.SetTime(1001, first.Set(1, 7));
  d.SetTime(1001, second.Set(1, 6));
  // This is how the first time, 1/7, was shown. If that time were still remembered the numerator
  // would be 1; read as text, 143 ms gives 3.432 frames, rounded to 3.
  d.SetString(1001, "0.143 S");
  ASSERT_EQ(d.GetTime(1001, &out), 1);
  EXPECT_EQ(out.n, 3) << "read from the text";
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ValueDialogTest, OnlyTheFirstFailingCheckOfAPressIsReported) {
  PromptRecorder prompts;
  FieldsDialog d;
  Record r;
  UnitSettings units;
  // Mode 1 shows colour components on a 0 to 255 scale, so 128 reads as 128/255.
  units.colorMode = 1;
  ASSERT_TRUE(OpenOn(d, r, &units, true));
  d.SetString(1004, "128");
  Vector c;
  EXPECT_EQ(d.GetColor(1004, 1005, 1006, &c), 1);
  EXPECT_FLOAT_EQ(c.x, 128.0f / 255.0f);

  d.SetString(1005, "300");
  // OnCommand checks 1003 before the colour fields, so the message and the focus belong to 1003
  // although 1005 is out of range too.
  d.SetString(1003, "11");  // also out of range, but checked earlier
  d.SendCommand(1);
  ASSERT_TRUE(d.IsOpen());
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text,
            "Wrong value\rSelect a value greater than or equal to 1\rand less than or equal to 10");
  EXPECT_EQ(d.Focused(), d.GetControl(1003));

  // Sending OK again starts a new press, so the earlier refusal no longer silences the checks and
  // the colour field gets its own message.
  d.SetString(1003, "4");
  d.SendCommand(1);
  ASSERT_TRUE(d.IsOpen());
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[1].text,
            "Wrong value\rSelect a value greater than or equal to 0\rand less than or equal to 255");
  EXPECT_EQ(prompts.shown[1].style, PROMPT_OK | PROMPT_ICONEXCLAMATION);
  EXPECT_EQ(d.Focused(), d.GetControl(1005));
  EXPECT_EQ(d.GetResult(), kCheckFailed);
  EXPECT_EQ(r.count, 4);  // the checks that passed wrote their fields
}

TEST_F(ValueDialogTest, ValuesOnTheLimitsPassAsTyped) {
  PromptRecorder prompts;
  // Degrees and percents are stored converted; the range holds for the typed value.
  struct Case {
    const char* text;
    int32_t accepted;
  } degrees[] = {{"-90", 1}, {"90", 1}, {"-90.01", 0}, {"90.01", 0}, {"33.3", 1}};
  for (const Case& c : degrees) {
    // A fresh dialog for each text, because a refused check keeps later checks of the same press
    // from showing their message.
    FieldsDialog d;
    Record r;
    ASSERT_TRUE(OpenOn(d, r));
    d.SetString(1001, c.text);
    float radians = 7.0f;
    const size_t before = prompts.shown.size();
    EXPECT_EQ(d.CheckDegree(1001, &radians, RangeCheck::kWithin, -90.0, 90.0), c.accepted)
        << c.text;
    EXPECT_EQ(prompts.shown.size(), before + (c.accepted ? 0 : 1)) << c.text;
    if (c.accepted) {
      EXPECT_NEAR(radians, std::atof(c.text) / 57.29577951308232, 1e-6) << c.text;
    }
  }
  FieldsDialog d;
  Record r;
  ASSERT_TRUE(OpenOn(d, r));
  // Stored as a float, 0.333 times 100 is about 33.3000004, so comparing the stored fraction would
  // refuse the limit itself.
  d.SetString(1002, "33.3");
  float fraction = 0.0f;
  EXPECT_EQ(d.CheckPercent(1002, &fraction, RangeCheck::kWithin, 0.0, 33.3), 1);
  EXPECT_FLOAT_EQ(fraction, 0.333f);
}

// Limits the dialogs pass, many of them no exact float: each inclusive end
// typed as its message prints it passes, an exclusive end and a value just
// beyond either end are refused.
TEST_F(ValueDialogTest, EveryFieldAcceptsItsLimitsAsItsMessagePrintsThem) {
  enum Field { kReal, kMeter, kPercent, kDegree, kLong };
  // Limits are in the unit that is typed. Comparisons with one limit use a alone and have b set to
  // 0.
  struct Case {
    Field field;
    RangeCheck compare;
    double a, b;
  } cases[] = {
      {kReal, RangeCheck::kWithin, 0, 9e18},  // fog distance
      {kReal, RangeCheck::kWithin, -9e18, 9e18},
      {kReal, RangeCheck::kAtMost, 9e18, 0},
      {kReal, RangeCheck::kAtLeast, -9e18, 0},
      {kReal, RangeCheck::kAboveAtMost, 0, 1e7},
      {kReal, RangeCheck::kWithin, 0.25, 4},
      {kReal, RangeCheck::kBetween, 0.1, 0.7},
      {kMeter, RangeCheck::kWithin, 0.001, 1000},
      {kMeter, RangeCheck::kAbove, 0, 0},
      {kMeter, RangeCheck::kBelow, 1e-3, 0},
      {kPercent, RangeCheck::kWithin, 0, 33.3},
      {kPercent, RangeCheck::kAtLeastBelow, 0, 100},
      {kPercent, RangeCheck::kWithin, 0.1 * 100.0, 0.7 * 100.0},  // 10.000000000000002, 70.00000000000001
      {kPercent, RangeCheck::kWithin, -9e18, 9e18},
      {kDegree, RangeCheck::kWithin, -90, 90},
      {kDegree, RangeCheck::kAboveAtMost, -33.3, 359.9},
      {kLong, RangeCheck::kWithin, 1, 500},
      {kLong, RangeCheck::kAboveAtMost, 0, 32000},
      {kLong, RangeCheck::kWithin, -1000000, 1000000},
      {kLong, RangeCheck::kAtLeastBelow, 0, 10},
  };
  PromptRecorder prompts;
  FieldsDialog d;
  Record r;
  ASSERT_TRUE(OpenOn(d, r));
  // Runs one check on text; 1 when it passed. Each run is a new OK press.
  const auto check = [&](const Case& c, const std::string& text, float* value) {
    // OnCommand ignores id 1007, so its only use here is to begin a new press. Without it the
    // first refusal would silence the later ones, and the message counts below would stop growing.
    d.Command(1007);
    d.SetString(1001, text.c_str());
    int32_t whole = 0;
    switch (c.field) {
      case kReal: return d.CheckReal(1001, value, c.compare, c.a, c.b);
      case kMeter: return d.CheckMeter(1001, value, c.compare, c.a, c.b);
      case kPercent: return d.CheckPercent(1001, value, c.compare, c.a, c.b);
      case kDegree: return d.CheckDegree(1001, value, c.compare, c.a, c.b);
      // CheckLong writes an int32_t, which is copied into value so that the caller can compare all
      // kinds of field the same way.
      case kLong: {
        const int32_t passed = d.CheckLong(1001, &whole, c.compare, c.a, c.b);
        *value = float(whole);
        return passed;
      }
    }
    return 0;
  };
  // Builds the limit text expected in the message. FormatFieldReal narrows to float, so
  // 70.00000000000001 becomes "70" and typing that must still pass.
  const auto printed = [](const Case& c, double limit) {
    char text[kFieldTextSize];
    FormatFieldReal(limit, text);
    return std::string(text) + (c.field == kPercent ? " %" : c.field == kDegree ? " \xB0" : "");
  };
  // The smallest step a person would type beyond a limit that the field can tell apart.
  const auto beyond = [](const Case& c, double limit, double direction) {
    // The step grows with the limit because a float holds only about seven digits: near 9e18
    // neighbouring floats are some 5.5e11 apart, so a step of 1e-4 would vanish, while 9e12 is
    // kept. Small limits use 1e-4, so 0.25 gives 0.2499, and whole numbers move by 1.
    const double step = c.field == kLong ? 1.0 : std::max(std::fabs(limit) * 1e-6, 1e-4);
    char text[kFieldTextSize];
    std::snprintf(text, sizeof text, c.field == kLong ? "%.0f" : "%.6f", limit + direction * step);
    return std::string(text);
  };
  for (const Case& c : cases) {
    // One end of a range. inclusive tells whether the limit itself passes; outward is -1 for a
    // lower end and 1 for an upper one, pointing to the refused side.
    struct End {
      double limit;
      bool inclusive;
      double outward;
    };
    std::vector<End> ends;
    // Turns the comparison into the ends to probe. kWithin 1 to 500 gives two inclusive ends,
    // tried with "0" and "501"; kAbove gives a single exclusive one. Among the cases above, only
    // kAboveAtMost reaches the default.
    switch (c.compare) {
      case RangeCheck::kAbove: ends = {{c.a, false, -1}}; break;
      case RangeCheck::kAtLeast: ends = {{c.a, true, -1}}; break;
      case RangeCheck::kBelow: ends = {{c.a, false, 1}}; break;
      case RangeCheck::kAtMost: ends = {{c.a, true, 1}}; break;
      case RangeCheck::kBetween: ends = {{c.a, false, -1}, {c.b, false, 1}}; break;
      case RangeCheck::kWithin: ends = {{c.a, true, -1}, {c.b, true, 1}}; break;
      case RangeCheck::kAtLeastBelow: ends = {{c.a, true, -1}, {c.b, false, 1}}; break;
      default: ends = {{c.a, false, -1}, {c.b, true, 1}}; break;
    }
    for (const End& end : ends) {
      const std::string limit = printed(c, end.limit);
      const std::string far = beyond(c, end.limit, end.outward);
      // All cases share the same expectations, so the trace names the one that failed.
      SCOPED_TRACE(::testing::Message() << "field " << c.field << " compare " << int(c.compare)
                                        << " limit " << limit << " beyond " << far);
      float value = -1;
      const size_t before = prompts.shown.size();
      EXPECT_EQ(check(c, far, &value), 0);
      // An assertion that ends the test, as back() below needs at least one recorded message.
      ASSERT_EQ(prompts.shown.size(), before + 1);
      EXPECT_NE(prompts.shown.back().text.find(limit), std::string::npos) << prompts.shown.back().text;

      value = -1;
      EXPECT_EQ(check(c, limit, &value), end.inclusive ? 1 : 0);
      // Percentages and degrees are stored converted, so their value would not equal the typed
      // limit.
      if (end.inclusive && (c.field == kReal || c.field == kLong)) {
        EXPECT_EQ(value, float(end.limit));
      }
    }
  }
}

TEST_F(ValueDialogTest, CancelRestoresTheRecordFromTheBackup) {
  PromptRecorder prompts;
  FieldsDialog d;
  Record r;
  // Taken before the dialog opens, so it also covers the bytes that no control edits, such as
  // name.
  Record original = r;
  ASSERT_TRUE(OpenOn(d, r, nullptr, true));
  d.SetString(1001, "7");
  d.SetString(1002, "20");
  d.SetString(1003, "99");  // fails after the first two were written
  // The lengths and percentages are written before the count is refused, leaving the record half
  // changed. Cancel must then bring back the whole block, not just the refused field.
  d.SendCommand(1);
  ASSERT_TRUE(d.IsOpen());
  EXPECT_FLOAT_EQ(r.length, 7.0f);
  d.SendCommand(2);
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(d.IsOk(), 0);
  EXPECT_EQ(std::memcmp(&r, &original, sizeof r), 0);
}

TEST_F(ValueDialogTest, OkClosesForBothOkIds) {
  // The checks take the texts a user may type: a comma as decimal point, and a percent sign after
  // the number.
  for (int32_t okId : {1, 71}) {
    PromptRecorder prompts;
    FieldsDialog d;
    Record r;
    ASSERT_TRUE(OpenOn(d, r, nullptr, true));
    d.SetString(1001, "2,5");
    d.SetString(1002, "25 %");
    d.SendCommand(okId);
    EXPECT_FALSE(d.IsOpen()) << okId;
    EXPECT_EQ(d.IsOk(), 1);
    EXPECT_FLOAT_EQ(r.length, 2.5f);
    EXPECT_FLOAT_EQ(r.percent, 0.25f);
    EXPECT_TRUE(prompts.shown.empty());
  }
  // Any other command keeps the dialog open.
  FieldsDialog d;
  Record r;
  ASSERT_TRUE(OpenOn(d, r));
  d.SendCommand(1007);
  EXPECT_TRUE(d.IsOpen());
}

TEST_F(ValueDialogTest, ModalRunEndsWithOk) {
  FieldsDialog d;
  Record r;
  d.record = &r;
  d.SetData(&r, sizeof r, nullptr, nullptr, true);
  // OpenModal does not return until the dialog ends, so the input is queued beforehand and runs
  // once the modal event loop is going.
  QTimer::singleShot(0, [&] {
    d.SetString(1003, "5");
    d.SendCommand(1);
  });
  EXPECT_EQ(d.OpenModal(nullptr), 1);
  EXPECT_EQ(d.IsOk(), 1);
  EXPECT_EQ(r.count, 5);
}

TEST_F(ValueDialogTest, StringChecksKeepTheWholeName) {
  PromptRecorder prompts;
  FieldsDialog d;
  Record r;
  ASSERT_TRUE(OpenOn(d, r));
  const std::string name31(31, 'n');
  // The buffer has 32 bytes, so 31 characters and the terminator fit and "tail" is cut off, which
  // still counts as a pass.
  d.SetString(1001, (name31 + "tail").c_str());
  char out[32];
  ASSERT_EQ(d.CheckString(1001, out, sizeof out), 1);
  EXPECT_EQ(std::string(out), name31);
  d.SetString(1001, "");
  EXPECT_EQ(d.CheckString(1001, out, sizeof out), 0);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, "Invalid entry\rPlease enter text into the box.");
  // An empty name would be refused anyway, but within a press that has already failed no second
  // message may appear.
  EXPECT_EQ(d.CheckFileName(1001, out), 0);  // the press already failed
  EXPECT_EQ(prompts.shown.size(), 1u);
}

TEST_F(ValueDialogTest, HostileFieldTextsFailCleanly) {
  PromptRecorder prompts;
  FieldsDialog d;
  Record r;
  ASSERT_TRUE(OpenOn(d, r));
  std::string bytes;
  for (int c = 0x80; c <= 0xFF; ++c) bytes += char(c);
  // Two texts are far longer than a field keeps, two are numbers beyond a float, and one holds
  // only bytes above ASCII.
  const std::string texts[] = {std::string(10000, '9'), "1e999", bytes, std::string(10000, 'x')};
  for (const std::string& text : texts) {
    d.SetString(1001, text.c_str());
    float v = -1;
    int32_t n = -1;
    char name[kFieldTextSize];
    d.GetReal(1001, &v);
    d.GetPercent(1001, &v);
    d.ParseLong(1001, &n);
    d.GetColorComponent(1001, &v);
    d.GetFileName(1001, name);
    // Whatever the control held, the name must be terminated inside its buffer.
    EXPECT_LT(std::strlen(name), size_t(kFieldTextSize));
    // Beyond a float, or no number.
    EXPECT_EQ(d.CheckReal(1001, &v, RangeCheck::kDiffers, 0, 0), 0);
    d.Command(1007);  // a new press
  }
}

TEST_F(ValueDialogTest, SetDataWithoutMemoryForTheBackupRefuses) {
  FieldsDialog d;
  std::string big(64, 'x');
  EXPECT_EQ(d.SetData(big.data(), -5, nullptr, nullptr, true), 1);  // no size, no copy
  // The block behind the pointer has only 64 bytes, so the refusal must come before anything is
  // copied from it.
  EXPECT_EQ(d.SetData(big.data(), kMaxBlockSize, nullptr, nullptr, true), 0);
}

}  // namespace value_dialog_test
}  // namespace
}  // namespace vorlan
