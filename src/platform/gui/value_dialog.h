#pragma once
// Modal base of the settings dialogs: edits the caller's parameter record in
// place (optionally keeping a backup that Cancel restores) through typed field
// operations, each read value optionally checked against a range with a
// standard message. Subclasses fill their controls in InitValues and read and
// check them in OnCommand when OK is pressed. Only the first failing check of
// one press is reported; it leaves the result 9999 and the dialog open.
#include <cstdint>
#include <vector>

#include "platform/gui/dialog_window.h"
#include "platform/gui/value_fields.h"

namespace vorlan {

struct Vector;

// The result while a field check has failed: the dialog stays open.
inline constexpr int32_t kCheckFailed = 9999;
// Memory tag of the backup copy.
inline constexpr int32_t kTagValueBackup = 52453;

class ValueDialog : public DialogWindow {
 public:
  using DialogWindow::DialogWindow;
  ~ValueDialog() override;

  // Record and size; fps and units copied when given. With backup a copy of
  // the record is kept for Cancel: 0 when it cannot be made (do not open).
  int32_t SetData(void* record, int32_t size, const int32_t* fps, const UnitSettings* units,
                  bool backup);
  int32_t SetUnits(const int32_t* fps, const UnitSettings* units);
  // The subclass's command handler, called before the dialog decides to close.
  virtual int32_t OnCommand(int32_t id);
  // Results kIdOk, kIdLeavePage (both OK) and kIdCancel (backup restored) close the dialog.
  int32_t Command(int32_t id) override;
  int32_t IsOk() const { return result_ == kIdOk || result_ == kIdLeavePage; }
  int32_t GetResult() const { return result_; }
  // A check made outside the typed checks failed: the dialog stays open.
  void FailCheck() { result_ = kCheckFailed; }
  int32_t GetFps() const { return fps_; }
  const UnitSettings& GetUnits() const { return units_; }

  bool IsRgbMode() const { return vorlan::IsRgbMode(units_.colorMode); }
  bool IsHsvMode() const { return vorlan::IsHsvMode(units_.colorMode); }
  bool IsPercentMode() const { return vorlan::IsPercentMode(units_.colorMode); }
  bool Is8BitMode() const { return vorlan::Is8BitMode(units_.colorMode); }
  bool Is16BitMode() const { return vorlan::Is16BitMode(units_.colorMode); }

  // Controls, changed only when the value differs (no needless change notice).
  void SetCheck(int32_t item, int32_t state) override;
  void SetString(int32_t item, const char* text);
  void SetSelection(int32_t item, int32_t index) override;
  int32_t GetCheck(int32_t item, int32_t* out);
  int32_t GetString(int32_t item, char* buffer, int32_t size);
  int32_t GetSelection(int32_t item, int32_t* out);
  using DialogWindow::GetCheck;
  using DialogWindow::GetSelection;

  // Setters.
  void SetReal(int32_t item, double value);
  void SetLongText(int32_t item, int32_t value);
  void SetMeter(int32_t item, double value);
  void SetPercent(int32_t item, double value);
  void SetDegree(int32_t item, double radians);
  void SetColorComponent(int32_t item, double value);
  void SetColor(int32_t r, int32_t g, int32_t b, const Vector& color);
  void SetRealVector(int32_t x, int32_t y, int32_t z, const Vector& v);
  void SetMeterVector(int32_t x, int32_t y, int32_t z, const Vector& v);
  void SetPercentVector(int32_t x, int32_t y, int32_t z, const Vector& v);
  void SetDegreeVector(int32_t x, int32_t y, int32_t z, const Vector& v);
  void SetPath(int32_t item, const char* path);
  void SetFileName(int32_t item, const char* path);

  // Getters: 1 when understood, else 0 with the output 0.
  int32_t ParseReal(int32_t item, float* out, bool symbolsOnly);
  int32_t GetReal(int32_t item, float* out);
  int32_t GetPercent(int32_t item, float* out);
  int32_t GetDegree(int32_t item, float* out);
  int32_t ParseLong(int32_t item, int32_t* out);
  int32_t GetColorComponent(int32_t item, float* out);
  int32_t GetColor(int32_t r, int32_t g, int32_t b, Vector* out);
  int32_t GetRealVector(int32_t x, int32_t y, int32_t z, Vector* out);
  int32_t GetMeterVector(int32_t x, int32_t y, int32_t z, Vector* out);
  int32_t GetDegreeVector(int32_t x, int32_t y, int32_t z, Vector* out);
  int32_t GetPercentVector(int32_t x, int32_t y, int32_t z, Vector* out);
  // out: kFieldTextSize bytes.
  int32_t GetPath(int32_t item, char* out);
  int32_t GetFileName(int32_t item, char* out);

  // Checks: 1 with the value stored when understood and in range; else the
  // result 9999, the message and the focus on the item, 0. Nothing while the
  // result is already 9999.
  int32_t CheckMeter(int32_t item, float* out, RangeCheck compare, double a, double b);
  int32_t CheckReal(int32_t item, float* out, RangeCheck compare, double a, double b);
  int32_t CheckLong(int32_t item, int32_t* out, RangeCheck compare, double a, double b);
  int32_t CheckPercent(int32_t item, float* out, RangeCheck compare, double a, double b);
  int32_t CheckDegree(int32_t item, float* out, RangeCheck compare, double a, double b);
  int32_t CheckColor(int32_t r, int32_t g, int32_t b, Vector* out);
  // At most size - 1 characters (never more than 255); empty is refused.
  int32_t CheckString(int32_t item, char* out, int32_t size);
  // out: kFieldTextSize bytes.
  int32_t CheckFileName(int32_t item, char* out);
  int32_t CheckMeterVector(int32_t x, int32_t y, int32_t z, Vector* out, RangeCheck compare,
                           double a, double b);
  int32_t CheckRealVector(int32_t x, int32_t y, int32_t z, Vector* out, RangeCheck compare,
                          double a, double b);
  int32_t CheckDegreeVector(int32_t x, int32_t y, int32_t z, Vector* out, RangeCheck compare,
                            double a, double b);
  int32_t CheckPercentVector(int32_t x, int32_t y, int32_t z, Vector* out, RangeCheck compare,
                             double a, double b);

  // Time fields. Time belongs to the scene library above this layer, so these
  // are instantiated by their callers. A field still showing the text SetTime
  // wrote gives back exactly the time it was given.
  template <class TimeT>
  void SetTime(int32_t item, const TimeT& time) {
    char text[kFieldTextSize];
    FormatTime(fps_, units_, time.Get(), text);
    SetString(item, text);
    KeepShownTime(item, {time.GetNumerator(), time.GetDenominator()});
  }
  template <class TimeT>
  int32_t GetTime(int32_t item, TimeT* out) {
    TimeFraction t;
    int32_t hasValue = 0;
    if (!ReadTimeField(item, &t, &hasValue)) {
      out->Set(0, 1);
      return 0;
    }
    if (hasValue) out->Set(t.numerator, t.denominator);
    return 1;
  }
  template <class TimeT>
  int32_t CheckTime(int32_t item, TimeT* out, RangeCheck compare, const TimeT& a, const TimeT& b) {
    if (result_ == kCheckFailed) return 0;
    TimeT value;
    if (GetTime(item, &value) && CompareValue(compare, value.Get(), a.Get(), b.Get())) {
      *out = value;
      result_ = item;
      return 1;
    }
    result_ = kCheckFailed;
    ShowTimeRangeMessage(item, compare, a.Get(), b.Get());
    return 0;
  }

  void ShowRangeMessage(int32_t item, RangeCheck compare, double a, double b, int32_t kind);
  void ShowTimeRangeMessage(int32_t item, RangeCheck compare, double a, double b);

 protected:
  int32_t fps_ = 25;
  UnitSettings units_;

 private:
  int32_t ReadTimeField(int32_t item, TimeFraction* out, int32_t* hasValue);
  // The text rounds the time (to milliseconds, hundredths of a frame, 10000 s at
  // most), so a field left alone must not be read back from it.
  struct ShownTime {
    int32_t item;
    char text[kFieldTextSize];
    TimeFraction time;
  };
  void KeepShownTime(int32_t item, const TimeFraction& time);
  // Shared end of the single checks: the message for a value that did not pass,
  // its limits shown as kind says.
  int32_t CheckValue(int32_t item, bool passes, RangeCheck compare, double a, double b,
                     int32_t kind);
  // A real field read by read, compared as value x shownScale.
  using FloatReader = int32_t (ValueDialog::*)(int32_t, float*);
  int32_t CheckFloat(int32_t item, float* out, FloatReader read, double shownScale,
                     RangeCheck compare, double a, double b, int32_t kind);
  void FreeBackup();

  std::vector<ShownTime> shownTimes_;
  void* backup_ = nullptr;
  void* record_ = nullptr;
  int32_t size_ = 0;
};

// The string-table text formatted printf-style, with the exclamation icon.
void ShowMessage(DialogWindow* window, int32_t stringId, ...);
// The same as a Yes/No question with the question icon; 1 for Yes.
int32_t AskYesNo(DialogWindow* window, int32_t stringId, ...);

// The text forms of a time field in the dialog's frame rate and units.
template <class TimeT>
int32_t ParseTime(ValueDialog* dialog, const char* text, TimeT* out) {
  TimeFraction t;
  int32_t hasValue = 0;
  if (!ParseTimeText(dialog->GetFps(), dialog->GetUnits(), text, &t, &hasValue)) {
    out->Set(0, 1);
    return 0;
  }
  if (hasValue) out->Set(t.numerator, t.denominator);
  return 1;
}

}  // namespace vorlan
