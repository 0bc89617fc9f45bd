/*
 * Converts between the values of dialog fields and their texts, without touching a window.
 * Formatting functions write a number into a caller's buffer and let Append add units within
 * kFieldTextSize; parsing functions work on a local copy of the text and return 0 when they cannot
 * read it. Lengths, percentages and colours go through ParseFieldReal to the formula parser, while
 * times with a letter or colon are read by ReadPlainNumber and rounded to whole frames. The range
 * comparison and its message use the same RangeCheck number, so both tables must follow that
 * enum's order.
 */
#include "platform/gui/value_fields.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/math/formula_parser.h"
#include "platform/os/number_text.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"

namespace vorlan {
namespace {

constexpr double kLongFieldLimit = 1000000.0;
constexpr double kLongestShownTime = 10000.0;
// The same two strings serve both directions: FormatTime appends them as units, and ParseTimeText
// recognises their first letter at the end of a typed time.
constexpr int32_t kFrameLetterId = 6043;
constexpr int32_t kSecondsLetterId = 6099;

// Indexed by lengthUnit - 1, so the order has to follow the unit numbers: unit 3 gives " cm". The
// leading blank is part of each suffix.
const char* const kUnitSuffixes[] = {" km", " m", " cm", " mm", " um",
                                     " nm", " mi", " yd", " ft", " in"};

// out must already be terminated and hold kFieldTextSize bytes. Text that does not fit is cut, and
// a full buffer is left as it is.
void Append(char* out, const char* text) {
  const size_t used = std::strlen(out);
  if (used + 1 >= size_t(kFieldTextSize)) return;
  std::snprintf(out + used, size_t(kFieldTextSize) - used, "%s", text);
}

// Truncates toward zero; values that are no number or beyond a long give 0 or the limit.
int32_t TruncateToLong(double v) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it as for
  // values beyond the type.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

char Letter(int32_t id) {
  // A missing or empty string gives '?', so the letter test still has something to compare with.
  const char* text = FindResString(id);
  return CharToUpper(text && text[0] ? text[0] : '?');
}

// A plain decimal number filling the whole text: optional "-", digits, at
// most one point. whole: no point allowed.
bool ReadPlainNumber(const char* text, bool whole, double* out) {
  const char* p = text;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  double value = 0;
  int32_t digits = 0;
  // Zero means no point has been seen yet; afterwards it is the weight of the next digit. "12.5"
  // builds 12, then adds 5 * 0.1. A second point finds scale nonzero and is refused.
  double scale = 0;
  for (; *p; ++p) {
    if (*p >= '0' && *p <= '9') {
      if (scale == 0) {
        value = value * 10 + (*p - '0');
      } else {
        value += (*p - '0') * scale;
        scale *= 0.1;
      }
      ++digits;
    } else if (*p == '.' && !whole && scale == 0) {
      scale = 0.1;
    } else {
      return false;
    }
  }
  // A lone "-" or "." passes the loop but has no digit. On failure out is not written.
  if (digits == 0 || !std::isfinite(value)) return false;
  *out = negative ? -value : value;
  return true;
}

// A typed time takes the nearest frame, as an exact fraction of the frame rate.
// The texts round (seconds to milliseconds, frames to hundredths, and a float
// time is a little off its frame), so the frame below would move a time read
// back from its own text a frame early.
TimeFraction FramesAt(double frames, int32_t fps) { return {std::round(frames), double(fps)}; }

// Seconds to milliseconds first, as the scene's times take them.
TimeFraction SecondsAt(double seconds, int32_t fps) {
  // For "0.083" at 24 frames per second: 83 ms * 24 / 1000 = 1.992, which FramesAt rounds to 2/24.
  const double ms = std::floor(seconds * 1000.0 + 0.5);
  return FramesAt(ms * fps / 1000.0, fps);
}

}  // namespace

bool IsRgbMode(int32_t m) { return m >= 0 && m <= 2; }
bool IsHsvMode(int32_t m) { return m >= 3 && m <= 5; }
bool IsPercentMode(int32_t m) { return m == 0 || m == 3; }
bool Is8BitMode(int32_t m) { return m == 1 || m == 4; }
bool Is16BitMode(int32_t m) { return m == 2 || m == 5; }

void FormatFieldReal(double value, char* out) {
  // out needs at least 32 bytes. Narrowing to float hides double noise, so 70.00000000000001 is
  // written as 70.
  FormatReal(float(value), out, 32, 0, true);
}

void AppendUnitSuffix(char* text, int32_t lengthUnit, int32_t, int32_t, int32_t hideUnits) {
  if (hideUnits || lengthUnit < 1 || lengthUnit > 10) return;
  Append(text, kUnitSuffixes[lengthUnit - 1]);
}

void FormatPercentText(double value, int32_t hideUnits, char* out) {
  FormatFieldReal(value * 100.0, out);
  if (!hideUnits) Append(out, " %");
}

void FormatDegreeText(double radians, int32_t hideUnits, char* out) {
  FormatFieldReal(radians * kDegreesPerRadian, out);
  if (!hideUnits) Append(out, " \xB0");
}

void FormatColorComponentText(double value, const UnitSettings& units, char* out) {
  if (IsPercentMode(units.colorMode)) {
    FormatPercentText(value, units.hideUnits, out);
  } else {
    // Modes 1 and 4, and any number outside 0 to 5, use 255.
    const double scale = Is16BitMode(units.colorMode) ? 65535.0 : 255.0;
    // The scaled value is truncated, not rounded: 0.5 gives 127.5 and shows as 127. Nothing is
    // clamped to the scale, so 2.0 shows as 510.
    std::snprintf(out, size_t(kFieldTextSize), "%d", TruncateToLong(value * scale));
  }
}

void FormatTime(int32_t fps, const UnitSettings& units, double seconds, char* out) {
  char number[kMaxRealText];
  out[0] = 0;
  // NaN is shown as 0; it would pass the limit test below unchanged.
  if (!(seconds == seconds)) seconds = 0;
  if (seconds > kLongestShownTime) seconds = kLongestShownTime;
  if (units.timeMode == 2) {
    // The sign is written once in front and the parts are computed from the positive time, as
    // floor would otherwise round them away from zero. At 25 frames per second, -2 s becomes
    // "-00:02:00".
    if (seconds < 0) {
      Append(out, "-");
      seconds = -seconds;
    }
    const double minutes = std::floor(seconds / 60.0);
    const double secs = std::floor(seconds) - 60.0 * minutes;
    // The whole seconds are taken off in frames, leaving the part within the current second: 1/7 s
    // at 24 gives 3.43, padded below to "03.43".
    const double frames = seconds * fps - (60.0 * minutes + secs) * fps;
    char part[kFieldTextSize];
    if (minutes >= 1) {
      std::snprintf(part, sizeof part, "%.0f:", minutes);
      Append(out, part);
    } else {
      Append(out, "00:");
    }
    std::snprintf(part, sizeof part, "%02.0f:", secs);
    Append(out, part);
    if (frames > 9) {
      FormatReal(float(frames), number, 32, 3, true);
      Append(out, number);
    } else if (frames > 0) {
      FormatReal(float(frames), number, 32, 2, true);
      Append(out, "0");
      Append(out, number);
    } else {
      Append(out, "00");
    }
    return;
  }
  // Time modes other than 1 and 2 are shown in frames.
  const bool inSeconds = units.timeMode == 1;
  FormatReal(float(inSeconds ? seconds : seconds * fps), number, 32, inSeconds ? 3 : 2, true);
  Append(out, number);
  if (!units.hideUnits) {
    Append(out, " ");
    Append(out, GetResString(inSeconds ? kSecondsLetterId : kFrameLetterId));
  }
}

int32_t ParseFieldReal(const char* text, int32_t lengthUnit, bool symbolsOnly, float* out) {
  *out = 0;
  if (!text) return 0;
  char field[kFieldTextSize];
  // The text is edited in place below, so work on a copy; longer input is cut to the field size.
  StrCopyBounded(field, text, sizeof field);
  for (char* p = field; *p; ++p) {
    if (*p == ',') *p = '.';
    const unsigned char c = static_cast<unsigned char>(*p);
    // Compared as unsigned, so bytes above 127 are blanked too. Letters go, but digits, points and
    // operators stay: "2*3" is kept, and "5 m" becomes a plain 5.
    if (symbolsOnly && (c < '!' || c > '9')) *p = ' ';
  }
  // The parser takes an empty formula as 0; an empty field is no entry.
  if (field[std::strspn(field, " ")] == 0) return 0;
  int32_t error = 0;
  const float value = EvaluateFormula(field, &error, lengthUnit ? lengthUnit : UNIT_M, 0, 10);
  // Overflow to infinity counts as unreadable, and out keeps the 0 set at the start.
  if (error != FORMULA_OK || !std::isfinite(value)) return 0;
  *out = value;
  return 1;
}

int32_t ParseFieldLong(const char* text, int32_t lengthUnit, int32_t* out) {
  *out = 0;
  float value;
  if (!ParseFieldReal(text, lengthUnit, false, &value)) return 0;
  // Tested before the cast, so the value is known to fit an int32_t. "2.9" then gives 2 and "-2.9"
  // gives -2.
  if (value < -kLongFieldLimit || value > kLongFieldLimit) return 0;
  *out = int32_t(value);
  return 1;
}

int32_t ParseColorComponent(const char* text, const UnitSettings& units, float* out) {
  *out = 0;
  if (IsPercentMode(units.colorMode)) {
    if (!ParseFieldReal(text, units.lengthUnit, false, out)) return 0;
    *out *= 0.01f;
    return 1;
  }
  int32_t value;
  // Whole steps only: "127.9" is cut to 127 before scaling. "300" gives about 1.18, so a caller's
  // range check can still refuse it.
  if (!ParseFieldLong(text, units.lengthUnit, &value)) return 0;
  *out = float(value / (Is16BitMode(units.colorMode) ? 65535.0 : 255.0));
  return 1;
}

// Tries the forms in turn: a final letter, then a formula without a colon, then two or three parts
// split at colons. out is written only when a time is found, so it keeps its old content after a
// refusal or when hasValue is 0.
int32_t ParseTimeText(int32_t fps, const UnitSettings& units, const char* text,
                      TimeFraction* out, int32_t* hasValue) {
  *hasValue = 1;
  char t[kFieldTextSize];
  int32_t n = 0;
  for (const char* p = text ? text : ""; *p && n < kFieldTextSize - 1; ++p) {
    // Blanks are dropped everywhere, so "50 F" and "1 : 12" read like "50F" and "1:12".
    if (*p != ' ') t[n++] = *p;
  }
  t[n] = 0;
  if (n == 0) return 0;
  const char last = CharToUpper(t[n - 1]);
  double a, b, c;

  // Both sides are upper-cased, so "50f" works as well. The letter is then cut off and the rest
  // must be a plain number, not a formula.
  if (last == Letter(kFrameLetterId) || last == Letter(kSecondsLetterId)) {
    t[n - 1] = 0;
    if (fps < 1 || !ReadPlainNumber(t, false, &a)) return 0;
    *out = last == Letter(kFrameLetterId) ? FramesAt(a, fps) : SecondsAt(a, fps);
    return 1;
  }

  char* first = std::strchr(t, ':');
  if (!first) {
    float value;
    if (!ParseFieldReal(t, units.lengthUnit, true, &value)) return 0;
    if (units.timeMode == 0) {
      if (fps < 1) return 0;
      *out = FramesAt(value, fps);
    } else if (units.timeMode == 1 || units.timeMode == 2) {
      if (fps < 1) return 0;
      *out = SecondsAt(value, fps);
    } else {
      *hasValue = 0;
    }
    return 1;
  }

  // A leading "-" negates the whole time, as FormatTime writes a negative one;
  // the parts themselves count up from a start, so a sign inside is refused.
  if (fps < 1) return 0;
  // Taken from the text and not from the first number, because "-0:12" would lose its sign there:
  // minus zero plus 12 frames is 12.
  const double sign = t[0] == '-' ? -1.0 : 1.0;
  char* whole = sign < 0 ? t + 1 : t;
  if (std::strchr(whole, '-')) return 0;
  *first = 0;
  char* second = std::strchr(first + 1, ':');
  if (!second) {
    if (!ReadPlainNumber(whole, true, &a) || !ReadPlainNumber(first + 1, false, &b)) return 0;
    // The seconds of this form have no limit, so "90:00" is 90 s, but the frames must stay below
    // the rate.
    if (b >= fps) return 0;
    *out = FramesAt(sign * (a * fps + b), fps);
    return 1;
  }
  *second = 0;
  if (std::strchr(second + 1, ':')) return 0;
  if (!ReadPlainNumber(whole, true, &a) || !ReadPlainNumber(first + 1, true, &b) ||
      !ReadPlainNumber(second + 1, false, &c)) {
    return 0;
  }
  // Minutes have no upper limit: FormatTime shows times up to 10000 s.
  if (b > 59 || c >= fps) return 0;
  *out = FramesAt(sign * ((60 * a + b) * fps + c), fps);
  return 1;
}

bool CompareValue(RangeCheck compare, double value, double a, double b) {
  switch (compare) {
    case RangeCheck::kAbove: return value > a;
    case RangeCheck::kAtLeast: return value >= a;
    case RangeCheck::kBelow: return value < a;
    case RangeCheck::kAtMost: return value <= a;
    case RangeCheck::kBetween: return a < value && value < b;
    case RangeCheck::kWithin: return a <= value && value <= b;
    case RangeCheck::kAtLeastBelow: return a <= value && value < b;
    case RangeCheck::kAboveAtMost: return a < value && value <= b;
    // NaN fails the comparisons above by itself, but it differs from everything, so value == value
    // is needed here.
    default: return value == value && value != a;
  }
}

int32_t CompareMessageId(RangeCheck compare) {
  // Indexed by the enum's number, and not in ascending order: kWithin takes 6052, while the two
  // half-open ranges after it take 6050 and 6051.
  static const int32_t kIds[] = {6045, 6046, 6047, 6048, 6049, 6052, 6050, 6051};
  const int32_t mode = static_cast<int32_t>(compare);
  return mode >= 0 && mode <= 7 ? kIds[mode] : 6053;
}

void FormatRangeMessageText(RangeCheck compare, const char* a, const char* b, char* out) {
  const char* format = FindResString(CompareMessageId(compare));
  out[0] = 0;
  if (!format) return;
  // The table's text has at most two "%s", filled with a, then b.
  const char* args[2] = {a, b};
  int32_t next = 0;
  // The string is copied by hand instead of serving as a printf format, so other percent signs
  // stay as they are and a third "%s" adds nothing. With a single "%s" only a is used.
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      Append(out, next < 2 ? args[next++] : "");
      ++p;
    } else {
      const char one[2] = {*p, 0};
      Append(out, one);
    }
  }
}

void FormatRangeMessage(RangeCheck compare, double a, double b, int32_t kind, char* out) {
  char limits[2][kFieldTextSize];
  const double values[2] = {a, b};
  for (int32_t i = 0; i < 2; ++i) {
    FormatFieldReal(values[i], limits[i]);
    if (kind == 2) Append(limits[i], " %");
    if (kind == 1) Append(limits[i], " \xB0");
  }
  FormatRangeMessageText(compare, limits[0], limits[1], out);
}

void FormatTimeLimit(int32_t fps, const UnitSettings& units, double seconds, char* out) {
  FormatTime(fps, units, seconds, out);
  // Mode 2 adds no word, since its colons already show the form.
  if (units.timeMode == 0 || units.timeMode == 1) {
    Append(out, " ");
    Append(out, GetResString(units.timeMode == 0 ? 6322 : 6321));
  }
}

}  // namespace vorlan
