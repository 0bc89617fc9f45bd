/*
 * Fills the controls of a settings dialog from values and reads them back. Setters format a value
 * in the dialog's units and hand the text to SetString; the typed getters fetch the text and parse
 * it, and the checks add a range test and a message. The checks and Command share result_: Command
 * sets it to the pressed id, OnCommand runs the checks, and a failure leaves kCheckFailed there,
 * which makes later checks return 0 at once and keeps the dialog open. Frame rate and units shape
 * both formatting and parsing, so they must be set before fields are filled.
 */
#include "platform/gui/value_dialog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/gui/message_box.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"
#include "platform/os/memory.h"
#include "platform/os/path.h"
#include "platform/os/prompt.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"

namespace vorlan {
namespace {

// How a range message writes its limits. The limits themselves are in the unit the user types, so
// a degree check takes -90 and 90, not radians.
enum : int32_t { kPlainLimits = 0, kDegreeLimits = 1, kPercentLimits = 2 };

// Takes a va_list so that both variadic functions below can share it; they keep the va_start and
// va_end. A text longer than the buffer is cut by vsnprintf, and the fallback text has no
// conversions, so it ignores the arguments.
int32_t AskWithIcon(DialogWindow* window, int32_t stringId, int32_t flags, va_list args) {
  char text[kResStringSize];
  const char* format = FindResString(stringId);
  std::vsnprintf(text, sizeof text, format ? format : "String not found", args);
  return MessageBoxText(text, flags, window);
}

}  // namespace

ValueDialog::~ValueDialog() { FreeBackup(); }

// Also runs at the start of SetData, so giving the dialog a second record does not leak the copy
// of the first. The record itself belongs to the caller.
void ValueDialog::FreeBackup() { MemFreePtr(&backup_); }

// The record must stay alive as long as Command can run, because Cancel writes the backup into it.
int32_t ValueDialog::SetData(void* record, int32_t size, const int32_t* fps,
                             const UnitSettings* units, bool backup) {
  FreeBackup();
  record_ = record;
  size_ = size;
  SetUnits(fps, units);
  // Having nothing to copy counts as success; Cancel then leaves the record as it is.
  if (!backup || !record || size <= 0) return 1;
  backup_ = MemAlloc(size, kTagValueBackup);
  // Without the copy Cancel could not undo what the checks wrote.
  if (!backup_) return 0;
  // A bytewise copy, so the record must be a plain struct: data reached through a pointer inside
  // it is neither saved nor restored.
  std::memcpy(backup_, record, size_t(size));
  return 1;
}

// A null argument keeps the current setting. Fields already filled are not rewritten, so their
// text stays in the former units.
int32_t ValueDialog::SetUnits(const int32_t* fps, const UnitSettings* units) {
  if (fps) fps_ = *fps;
  if (units) units_ = *units;
  return 1;
}

// Command ignores the return value. A handler keeps the dialog open through a failed check or
// FailCheck, not by returning 0.
int32_t ValueDialog::OnCommand(int32_t) { return 1; }

// Setting result_ first clears a failure left by the previous press; otherwise the checks would go
// on returning 0 without reading their fields.
int32_t ValueDialog::Command(int32_t id) {
  result_ = id;
  OnCommand(id);
  // A passing check leaves its item id in result_, so the pressed id is put back here. If OK runs
  // two checks and the second fails, 9999 stays and the function returns 1; if both pass, kIdOk is
  // back and it returns 0. Cancel overrides even a failed check.
  if (!(result_ == kCheckFailed && id != kIdCancel)) result_ = id;
  if (result_ == kIdCancel && backup_ && record_) std::memcpy(record_, backup_, size_t(size_));
  return result_ == kIdOk || result_ == kIdCancel || result_ == kIdLeavePage ? 0 : 1;
}

// --- Controls ---

void ValueDialog::SetCheck(int32_t item, int32_t state) {
  // The qualified calls reach the base class; unqualified ones would call this override again
  // without end.
  if (DialogWindow::GetCheck(item) != state) DialogWindow::SetCheck(item, state);
}

// A null text clears the field. A text too long for the comparison buffer counts as different and
// is written again.
void ValueDialog::SetString(int32_t item, const char* text) {
  char current[kFieldTextSize];
  DialogWindow::GetText(item, current, sizeof current);
  if (std::strcmp(current, text ? text : "") != 0) SetText(item, text ? text : "");
}

void ValueDialog::SetSelection(int32_t item, int32_t index) {
  if (DialogWindow::GetSelection(item) != index) DialogWindow::SetSelection(item, index);
}

int32_t ValueDialog::GetCheck(int32_t item, int32_t* out) {
  *out = DialogWindow::GetCheck(item);
  return 1;
}

int32_t ValueDialog::GetString(int32_t item, char* buffer, int32_t size) {
  if (size < 1) return 1;
  // Emptied first, so a read that stores nothing yields an empty text rather than leftover bytes.
  buffer[0] = 0;
  GetText(item, buffer, size);
  return 1;
}

int32_t ValueDialog::GetSelection(int32_t item, int32_t* out) {
  *out = DialogWindow::GetSelection(item);
  return 1;
}

// --- Setters ---

void ValueDialog::SetReal(int32_t item, double value) {
  char text[kFieldTextSize];
  FormatFieldReal(value, text);
  SetString(item, text);
}

void ValueDialog::SetLongText(int32_t item, int32_t value) {
  char text[kFieldTextSize];
  std::snprintf(text, sizeof text, "%d", value);
  SetString(item, text);
}

// The number is written as passed in, with no conversion here; only the suffix depends on the
// unit.
void ValueDialog::SetMeter(int32_t item, double value) {
  char text[kFieldTextSize];
  FormatFieldReal(value, text);
  AppendUnitSuffix(text, units_.lengthUnit, units_.timeMode, units_.colorMode, units_.hideUnits);
  SetString(item, text);
}

void ValueDialog::SetPercent(int32_t item, double value) {
  char text[kFieldTextSize];
  FormatPercentText(value, units_.hideUnits, text);
  SetString(item, text);
}

// Takes radians, the unit in which GetDegree returns the angle.
void ValueDialog::SetDegree(int32_t item, double radians) {
  char text[kFieldTextSize];
  FormatDegreeText(radians, units_.hideUnits, text);
  SetString(item, text);
}

void ValueDialog::SetColorComponent(int32_t item, double value) {
  char text[kFieldTextSize];
  FormatColorComponentText(value, units_, text);
  SetString(item, text);
}

// The colour comes in as RGB. In HSV mode a converted copy is shown, so the three items then hold
// hue, saturation and value.
void ValueDialog::SetColor(int32_t r, int32_t g, int32_t b, const Vector& color) {
  Vector c = color;
  if (IsHsvMode()) RgbToHsv(c);
  SetColorComponent(r, c.x);
  SetColorComponent(g, c.y);
  SetColorComponent(b, c.z);
}

namespace {

template <class Set>
void SetVector(int32_t x, int32_t y, int32_t z, const Vector& v, Set set) {
  set(x, v.x);
  set(y, v.y);
  set(z, v.z);
}

}  // namespace

void ValueDialog::SetRealVector(int32_t x, int32_t y, int32_t z, const Vector& v) {
  SetVector(x, y, z, v, [this](int32_t i, double c) { SetReal(i, c); });
}

void ValueDialog::SetMeterVector(int32_t x, int32_t y, int32_t z, const Vector& v) {
  SetVector(x, y, z, v, [this](int32_t i, double c) { SetMeter(i, c); });
}

void ValueDialog::SetPercentVector(int32_t x, int32_t y, int32_t z, const Vector& v) {
  SetVector(x, y, z, v, [this](int32_t i, double c) { SetPercent(i, c); });
}

void ValueDialog::SetDegreeVector(int32_t x, int32_t y, int32_t z, const Vector& v) {
  SetVector(x, y, z, v, [this](int32_t i, double c) { SetDegree(i, c); });
}

void ValueDialog::SetPath(int32_t item, const char* path) {
  // The user reads and types paths with this system's separators; GetPath
  // still takes a stored one.
  SetString(item, path ? path : "");
}

// Only the name is shown, so a caller that needs the directory must keep it elsewhere.
void ValueDialog::SetFileName(int32_t item, const char* path) {
  char directory[kMaxPath], name[kMaxPath];
  SplitPath(path ? path : "", directory, name);
  SetString(item, name);
}

// --- Getters ---

int32_t ValueDialog::ParseReal(int32_t item, float* out, bool symbolsOnly) {
  char text[kFieldTextSize];
  GetString(item, text, sizeof text);
  return ParseFieldReal(text, units_.lengthUnit, symbolsOnly, out);
}

int32_t ValueDialog::GetReal(int32_t item, float* out) { return ParseReal(item, out, false); }

// Typing 50 gives 0.5.
int32_t ValueDialog::GetPercent(int32_t item, float* out) {
  if (!ParseReal(item, out, true)) return 0;
  *out *= 0.01f;
  return 1;
}

// Typing 180 gives about 3.1416.
int32_t ValueDialog::GetDegree(int32_t item, float* out) {
  if (!ParseReal(item, out, true)) return 0;
  *out = float(*out * kRadiansPerDegree);
  return 1;
}

int32_t ValueDialog::ParseLong(int32_t item, int32_t* out) {
  char text[kFieldTextSize];
  GetString(item, text, sizeof text);
  return ParseFieldLong(text, units_.lengthUnit, out);
}

int32_t ValueDialog::GetColorComponent(int32_t item, float* out) {
  char text[kFieldTextSize];
  GetString(item, text, sizeof text);
  return ParseColorComponent(text, units_, out);
}

// Unlike CheckColor, this ignores whether the components were understood: a bad field counts as 0,
// and the call still returns 1.
int32_t ValueDialog::GetColor(int32_t r, int32_t g, int32_t b, Vector* out) {
  float c[3];
  GetColorComponent(r, &c[0]);
  GetColorComponent(g, &c[1]);
  GetColorComponent(b, &c[2]);
  ClampColor(*out, c[0], c[1], c[2]);
  if (IsHsvMode()) HsvToRgb(*out);
  return 1;
}

namespace {

// Reading stops at the first field that fails. As out was reset beforehand, it may then hold a new
// x beside reset components; CheckVector below leaves out untouched instead.
template <class Read>
int32_t ReadVector(int32_t x, int32_t y, int32_t z, Vector* out, Read read) {
  *out = Vector();
  return read(x, &out->x) && read(y, &out->y) && read(z, &out->z) ? 1 : 0;
}

}  // namespace

int32_t ValueDialog::GetRealVector(int32_t x, int32_t y, int32_t z, Vector* out) {
  return ReadVector(x, y, z, out, [this](int32_t i, float* v) { return GetReal(i, v); });
}

int32_t ValueDialog::GetMeterVector(int32_t x, int32_t y, int32_t z, Vector* out) {
  return ReadVector(x, y, z, out, [this](int32_t i, float* v) { return ParseReal(i, v, false); });
}

int32_t ValueDialog::GetDegreeVector(int32_t x, int32_t y, int32_t z, Vector* out) {
  return ReadVector(x, y, z, out, [this](int32_t i, float* v) { return GetDegree(i, v); });
}

int32_t ValueDialog::GetPercentVector(int32_t x, int32_t y, int32_t z, Vector* out) {
  return ReadVector(x, y, z, out, [this](int32_t i, float* v) { return GetPercent(i, v); });
}

int32_t ValueDialog::GetPath(int32_t item, char* out) {
  char text[kFieldTextSize];
  GetString(item, text, sizeof text);
  char local[kMaxPath];
  PathFromStored(text, local);
  StrCopyBounded(out, local, kFieldTextSize);
  return 1;
}

// Drops any directory the user typed along with the name.
int32_t ValueDialog::GetFileName(int32_t item, char* out) {
  char text[kFieldTextSize];
  GetString(item, text, sizeof text);
  char directory[kMaxPath], name[kMaxPath];
  SplitPath(text, directory, name);
  StrCopyBounded(out, name, kFieldTextSize);
  return 1;
}

// Must run after the field is written: it reads the text back from the control, so that
// ReadTimeField later compares two texts obtained the same way. An earlier entry for the item is
// removed, leaving at most one per field.
void ValueDialog::KeepShownTime(int32_t item, const TimeFraction& time) {
  ShownTime shown{item, {}, time};
  GetString(item, shown.text, sizeof shown.text);
  std::erase_if(shownTimes_, [item](const ShownTime& s) { return s.item == item; });
  // No control, no text to leave alone.
  if (shown.text[0]) shownTimes_.push_back(shown);
}

// An unchanged text returns the stored fraction instead of being parsed. A time of 1/3 second
// shown as 0.333 thus comes back as 1/3, not as 333/1000.
int32_t ValueDialog::ReadTimeField(int32_t item, TimeFraction* out, int32_t* hasValue) {
  char text[kFieldTextSize];
  GetString(item, text, sizeof text);
  for (const ShownTime& shown : shownTimes_) {
    if (shown.item == item && std::strcmp(shown.text, text) == 0) {
      *out = shown.time;
      *hasValue = 1;
      return 1;
    }
  }
  // Accepts a decimal comma: "1,5" is parsed as "1.5". This follows the comparison above, which
  // needs the text unaltered.
  for (char* p = text; *p; ++p) {
    if (*p == ',') *p = '.';
  }
  return ParseTimeText(fps_, units_, text, out, hasValue);
}

// --- Checks ---

int32_t ValueDialog::CheckValue(int32_t item, bool passes, RangeCheck compare, double a, double b,
                                int32_t kind) {
  if (passes) {
    result_ = item;
    return 1;
  }
  // The output is not touched here; the callers store their value only after a pass, so a refused
  // entry leaves the record's field as it was.
  result_ = kCheckFailed;
  ShowRangeMessage(item, compare, a, b, kind);
  return 0;
}

// The reader returns the stored unit (radians, a fraction), while a and b are in the typed unit;
// shownScale leads from the first to the second.
int32_t ValueDialog::CheckFloat(int32_t item, float* out, FloatReader read, double shownScale,
                               RangeCheck compare, double a, double b, int32_t kind) {
  if (result_ == kCheckFailed) return 0;
  float v;
  const int32_t understood = (this->*read)(item, &v);
  // The range holds for the value as typed: converted and scaled back, a value
  // on a limit (-90 degrees) can land just outside it.
  float shown = v;
  // Parses the text again with the symbolsOnly setting GetPercent and GetDegree use, which gives
  // the typed number without the round trip. The scaled value is just the fallback.
  if (shownScale != 1.0 && !(understood && ParseReal(item, &shown, true))) shown = float(v * shownScale);
  // The field holds a float: a limit that no float holds exactly (9e18, 33.3)
  // is compared as the float it rounds to, so that typing the limit as the
  // message prints it lands on it and not one rounding step beyond.
  const bool passes = understood && CompareValue(compare, shown, float(a), float(b));
  // The message gets the limits as doubles, so 33.3 is not printed from its float neighbour
  // 33.2999992.
  if (!CheckValue(item, passes, compare, a, b, kind)) return 0;
  *out = v;
  return 1;
}

// A length reads as any real field: the formula parser knows the dialog's unit.
int32_t ValueDialog::CheckMeter(int32_t item, float* out, RangeCheck compare, double a, double b) {
  return CheckReal(item, out, compare, a, b);
}

int32_t ValueDialog::CheckReal(int32_t item, float* out, RangeCheck compare, double a, double b) {
  return CheckFloat(item, out, &ValueDialog::GetReal, 1.0, compare, a, b, kPlainLimits);
}

// A double holds every int32_t exactly, so the limits need no rounding to float as in CheckFloat.
int32_t ValueDialog::CheckLong(int32_t item, int32_t* out, RangeCheck compare, double a, double b) {
  if (result_ == kCheckFailed) return 0;
  int32_t v;
  const int32_t understood = ParseLong(item, &v);
  if (!CheckValue(item, understood && CompareValue(compare, v, a, b), compare, a, b, kPlainLimits))
    return 0;
  *out = v;
  return 1;
}

// Limits are in percent, the output is a fraction: with limits 0 and 100, typing 50 stores 0.5.
int32_t ValueDialog::CheckPercent(int32_t item, float* out, RangeCheck compare, double a,
                                  double b) {
  return CheckFloat(item, out, &ValueDialog::GetPercent, 100.0, compare, a, b, kPercentLimits);
}

// Limits are in degrees, the output is in radians: with limits -90 and 90, typing 90 stores about
// 1.5708.
int32_t ValueDialog::CheckDegree(int32_t item, float* out, RangeCheck compare, double a, double b) {
  return CheckFloat(item, out, &ValueDialog::GetDegree, kDegreesPerRadian, compare, a, b,
                    kDegreeLimits);
}

int32_t ValueDialog::CheckColor(int32_t r, int32_t g, int32_t b, Vector* out) {
  if (result_ == kCheckFailed) return 0;
  // Used for the message alone, to name the range in the scale the user types. The comparison
  // below is on the parsed component, from 0 to 1 in every mode.
  const double top = IsPercentMode() ? 100.0 : Is16BitMode() ? 65535.0 : 255.0;
  const int32_t items[3] = {r, g, b};
  float c[3];
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t read = GetColorComponent(items[i], &c[i]);
    if (!read || !CompareValue(RangeCheck::kWithin, c[i], 0.0, 1.0)) {
      result_ = kCheckFailed;
      ShowRangeMessage(items[i], RangeCheck::kWithin, 0.0, top, kPlainLimits);
      return 0;
    }
  }
  *out = Vector(c[0], c[1], c[2]);
  // Converted after the range test, which therefore applies to the hue, saturation and value as
  // typed.
  if (IsHsvMode()) HsvToRgb(*out);
  result_ = b;
  return 1;
}

int32_t ValueDialog::CheckString(int32_t item, char* out, int32_t size) {
  // A size below 1 returns 0 without marking a failure, so it does not keep the dialog open.
  if (result_ == kCheckFailed || size < 1) return 0;
  char text[kFieldTextSize];
  GetText(item, text, size < kFieldTextSize ? size : kFieldTextSize);
  if (text[0] == 0) {
    result_ = kCheckFailed;
    ShowMessage(this, 6054);
    FocusItem(item);
    return 0;
  }
  StrCopyBounded(out, text, size);
  result_ = item;
  return 1;
}

int32_t ValueDialog::CheckFileName(int32_t item, char* out) {
  if (result_ == kCheckFailed) return 0;
  char name[kFieldTextSize];
  GetFileName(item, name);
  // Tested after the directory is split off, so a text that names just a directory is refused too.
  if (name[0] == 0) {
    result_ = kCheckFailed;
    ShowMessage(this, 6054);
    FocusItem(item);
    return 0;
  }
  StrCopyBounded(out, name, kFieldTextSize);
  result_ = item;
  return 1;
}

namespace {

template <class Check>
int32_t CheckVector(int32_t x, int32_t y, int32_t z, Vector* out, Check check) {
  // Works on a copy so that the vector changes as a whole: if x passes and y fails, out keeps its
  // former x as well.
  Vector v = *out;
  if (!check(x, &v.x) || !check(y, &v.y) || !check(z, &v.z)) return 0;
  *out = v;
  return 1;
}

}  // namespace

// The same limits apply to each of the three components.
int32_t ValueDialog::CheckMeterVector(int32_t x, int32_t y, int32_t z, Vector* out,
                                      RangeCheck compare, double a, double b) {
  return CheckVector(x, y, z, out, [&](int32_t i, float* v) {
    return CheckMeter(i, v, compare, a, b);
  });
}

int32_t ValueDialog::CheckRealVector(int32_t x, int32_t y, int32_t z, Vector* out,
                                     RangeCheck compare, double a, double b) {
  return CheckVector(x, y, z, out, [&](int32_t i, float* v) {
    return CheckReal(i, v, compare, a, b);
  });
}

int32_t ValueDialog::CheckDegreeVector(int32_t x, int32_t y, int32_t z, Vector* out,
                                       RangeCheck compare, double a, double b) {
  return CheckVector(x, y, z, out, [&](int32_t i, float* v) {
    return CheckDegree(i, v, compare, a, b);
  });
}

int32_t ValueDialog::CheckPercentVector(int32_t x, int32_t y, int32_t z, Vector* out,
                                        RangeCheck compare, double a, double b) {
  return CheckVector(x, y, z, out, [&](int32_t i, float* v) {
    return CheckPercent(i, v, compare, a, b);
  });
}

// --- Messages ---

void ValueDialog::ShowRangeMessage(int32_t item, RangeCheck compare, double a, double b,
                                   int32_t kind) {
  char text[kFieldTextSize];
  FormatRangeMessage(compare, a, b, kind, text);
  vorlan::MessageBoxText(text, PROMPT_OK | PROMPT_ICONEXCLAMATION, this);
  // Moved after the message box has returned, which puts the user in the refused field.
  FocusItem(item);
}

// The limits are turned into time texts first, in the dialog's frame rate and units, so that the
// message reads like the field.
void ValueDialog::ShowTimeRangeMessage(int32_t item, RangeCheck compare, double a, double b) {
  char limitA[kFieldTextSize], limitB[kFieldTextSize], text[kFieldTextSize];
  FormatTimeLimit(fps_, units_, a, limitA);
  FormatTimeLimit(fps_, units_, b, limitB);
  FormatRangeMessageText(compare, limitA, limitB, text);
  vorlan::MessageBoxText(text, PROMPT_OK | PROMPT_ICONEXCLAMATION, this);
  FocusItem(item);
}

// The arguments must match the conversions in the string-table text in number and type; the
// compiler cannot check them, as the format is looked up at run time.
void ShowMessage(DialogWindow* window, int32_t stringId, ...) {
  va_list args;
  va_start(args, stringId);
  AskWithIcon(window, stringId, PROMPT_OK | PROMPT_ICONEXCLAMATION, args);
  va_end(args);
}

int32_t AskYesNo(DialogWindow* window, int32_t stringId, ...) {
  va_list args;
  va_start(args, stringId);
  const int32_t answer = AskWithIcon(window, stringId, PROMPT_YESNO | PROMPT_ICONQUESTION, args);
  va_end(args);
  // Any answer other than Yes counts as No.
  return answer == ANSWER_YES ? 1 : 0;
}

}  // namespace vorlan
