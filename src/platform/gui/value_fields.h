#pragma once
// Texts of the typed fields of value dialogs: numbers, lengths, percentages,
// angles, colour components and times written for a control and read back,
// with the range comparison of their checks. No window is needed here.
#include <cstdint>

namespace vorlan {

// The user's display units, shared by the preferences and the dialogs.
struct UnitSettings {
  int32_t lengthUnit = 2;  // 1 km, 2 m, 3 cm, 4 mm, 5 um, 6 nm, 7 mi, 8 yd, 9 ft, 10 in
  int32_t timeMode = 0;    // 0 frames, 1 seconds, 2 minutes:seconds:frames
  int32_t colorMode = 0;   // 0-2 RGB in percent, 0..255, 0..65535; 3-5 HSV the same
  int32_t hideUnits = 0;

  // Stored as three longs and one bool byte. The stream type is the scene
  // library's DataStream, which sits above this layer; callers instantiate.
  template <class Stream>
  void Read(Stream* stream) {
    stream->ReadLong(&lengthUnit);
    stream->ReadLong(&timeMode);
    stream->ReadLong(&colorMode);
    stream->ReadBool(&hideUnits);
  }
  template <class Stream>
  void Write(Stream* stream) const {
    stream->WriteLong(lengthUnit);
    stream->WriteLong(timeMode);
    stream->WriteLong(colorMode);
    stream->WriteBool(hideUnits);
  }
};

bool IsRgbMode(int32_t colorMode);      // 0..2
bool IsHsvMode(int32_t colorMode);      // 3..5
bool IsPercentMode(int32_t colorMode);  // 0 or 3
bool Is8BitMode(int32_t colorMode);     // 1 or 4
bool Is16BitMode(int32_t colorMode);    // 2 or 5

inline constexpr double kDegreesPerRadian = 57.29577951308232;
inline constexpr double kRadiansPerDegree = 0.017453292519943295;

// Every field text fits this (a control keeps at most 255 characters).
inline constexpr int32_t kFieldTextSize = 256;

// Up to 3 decimals, trailing zeros and point removed, "-0" as "0".
void FormatFieldReal(double value, char* out);
// " km" ... " in" for units 1 to 10 unless hidden; other units append nothing.
void AppendUnitSuffix(char* text, int32_t lengthUnit, int32_t timeMode, int32_t colorMode,
                      int32_t hideUnits);
// value x 100, then " %" unless hidden.
void FormatPercentText(double value, int32_t hideUnits, char* out);
// Radians shown in degrees, then a blank and the degree sign unless hidden.
void FormatDegreeText(double radians, int32_t hideUnits, char* out);
// A colour component 0..1 in the colour mode's scale.
void FormatColorComponentText(double value, const UnitSettings& units, char* out);
// Times above 10000 s are shown as 10000 s. out holds kFieldTextSize bytes.
void FormatTime(int32_t fps, const UnitSettings& units, double seconds, char* out);

// Reads a field text: "," as ".", with symbolsOnly every character outside
// "!".."9" as a blank, then the formula parser in the length unit (2 when 0).
// 1 with the value, or 0 with out = 0.
int32_t ParseFieldReal(const char* text, int32_t lengthUnit, bool symbolsOnly, float* out);
// As ParseFieldReal keeping all characters; the value must lie in
// -1000000..1000000 and is truncated.
int32_t ParseFieldLong(const char* text, int32_t lengthUnit, int32_t* out);
// A colour component of the colour mode's scale as 0..1 (not clamped).
int32_t ParseColorComponent(const char* text, const UnitSettings& units, float* out);

// A time as an exact fraction of seconds for Time::Set.
struct TimeFraction {
  double numerator = 0;
  double denominator = 1;
  double Seconds() const { return numerator / denominator; }
};
// The text forms of a time field: "50F" (frames), "2S" (seconds), "1:12"
// (seconds:frames), "1:00:00" (minutes:seconds:frames, "-" before for a
// negative time) or a formula in the time mode's unit. Every form takes the
// nearest whole frame, so the text FormatTime shows reads back as its frame.
// 1 when understood; *hasValue is 0 for a formula in an unknown time mode,
// which is accepted without a value. A frame rate below 1 reads nothing that
// needs it.
int32_t ParseTimeText(int32_t fps, const UnitSettings& units, const char* text,
                      TimeFraction* out, int32_t* hasValue);

// Range comparisons of the checks, numbered 0..8 in this order: the numbers
// the dialogs have always passed (the order must not change). A number from
// outside becomes a RangeCheck where it enters; any other number than 0..7
// means kDiffers.
enum class RangeCheck : int32_t {
  kAbove,         // 0: value > a
  kAtLeast,       // 1: value >= a
  kBelow,         // 2: value < a
  kAtMost,        // 3: value <= a
  kBetween,       // 4: a < value < b
  kWithin,        // 5: a <= value <= b
  kAtLeastBelow,  // 6: a <= value < b
  kAboveAtMost,   // 7: a < value <= b
  kDiffers,       // 8: value != a
};

// NaN never passes.
bool CompareValue(RangeCheck compare, double value, double a, double b);
// The message string (6045-6053) of a comparison.
int32_t CompareMessageId(RangeCheck compare);
// Range message of a comparison: limits as field texts, kind 2 with " %",
// kind 1 with the degree sign. out holds kFieldTextSize bytes.
void FormatRangeMessage(RangeCheck compare, double a, double b, int32_t kind, char* out);
// The same with limits already written.
void FormatRangeMessageText(RangeCheck compare, const char* a, const char* b, char* out);
// Limits of a time check: FormatTime, plus " Frames" or " Seconds" in time modes 0 and 1.
void FormatTimeLimit(int32_t fps, const UnitSettings& units, double seconds, char* out);

}  // namespace vorlan
