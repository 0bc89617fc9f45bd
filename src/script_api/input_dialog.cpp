/*
 * Shows a script's field records in a dialog and writes the user's entries back into the same
 * array. Bind hands the array and the unit preferences to the base dialog, InitValues puts the
 * records into the controls by type, and OnCommand reads them back by the same type on OK. kLabels
 * and kEdits tie record i to its two controls, so showing and reading share one index.
 */
#include "script_api/input_dialog.h"

#include <cmath>
#include <cstdint>

#include "resources/dialog_ids.h"
#include "scene/documents/application.h"

namespace vorlan {

namespace {

constexpr int32_t kInputTemplate = 369;
using enum RangeCheck;

using namespace dialog_ids::InputDialog;
constexpr int32_t kLabels[kSimpleDialogFields] = {kLabel0, kLabel1, kLabel2, kLabel3, kLabel4,
                                                  kLabel5, kLabel6, kLabel7, kLabel8, kLabel9};
constexpr int32_t kEdits[kSimpleDialogFields] = {kField0, kField1, kField2, kField3, kField4,
                                                 kField5, kField6, kField7, kField8, kField9};

}  // namespace

// The tests come before the cast because C++ leaves converting NaN or an out-of-range float
// undefined. 3e9 gives INT32_MAX, 2.9 gives 2 and -2.9 gives -2.
int32_t FieldLong(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

InputDialog::InputDialog(SimpleDialogField* fields, const char* title)
    : ValueDialog(kInputTemplate), fields_(fields), title_(title) {}

// Closing before the base destructor starts lets virtual calls made by Close still reach this
// class's overrides.
InputDialog::~InputDialog() {
  Close();
}

int32_t InputDialog::Bind() {
  Application* application = GetApplication();
  return SetData(fields_, int32_t(sizeof(SimpleDialogField) * kSimpleDialogFields), nullptr,
                 application ? &application->preferences.units : nullptr, true);
}

int32_t InputDialog::InitValues() {
  if (title_ && title_[0]) SetTitle(title_);
  for (int32_t i = 0; i < kSimpleDialogFields; ++i) {
    const SimpleDialogField& f = fields_[i];
    const int32_t edit = kEdits[i];
    SetString(kLabels[i], f.label);
    switch (f.type) {
      case FIELD_INTEGER:
        SetLongText(edit, FieldLong(f.value));
        break;
      case FIELD_FLOAT:
        SetReal(edit, f.value);
        break;
      case FIELD_METER:
        SetMeter(edit, f.value);
        break;
      case FIELD_PERCENT:
        SetPercent(edit, f.value);
        break;
      case FIELD_DEGREE:
        SetDegree(edit, f.value);
        break;
      case FIELD_STRING:
        SetString(edit, f.text);
        break;
      default:
        SetString(edit, "----");
        break;
    }
    // FIELD_NOTHING took the default case, so its row shows "----" and is greyed here.
    EnableItem(kLabels[i], f.type != FIELD_NOTHING);
    EnableItem(edit, f.type != FIELD_NOTHING);
  }
  return 1;
}

// Each field is read back as it was shown; the first one outside its range
// keeps the dialog open with the range message.
int32_t InputDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  for (int32_t i = 0; i < kSimpleDialogFields; ++i) {
    SimpleDialogField& f = fields_[i];
    const int32_t edit = kEdits[i];
    const double low = f.minimum, high = f.maximum;
    switch (f.type) {
      case FIELD_INTEGER: {
        int32_t v = 0;
        // Limits lose their fractions towards zero: 0.5 to 9.7 is checked as 0 to 9.
        if (CheckLong(edit, &v, kWithin, std::trunc(low), std::trunc(high))) f.value = float(v);
        break;
      }
      case FIELD_FLOAT:
        CheckReal(edit, &f.value, kWithin, low, high);
        break;
      case FIELD_METER:
        CheckMeter(edit, &f.value, kWithin, low, high);
        break;
      case FIELD_PERCENT:
        // The record holds a fraction but the limits go in as percent: 0 to 0.5 becomes 0 to 50.
        CheckPercent(edit, &f.value, kWithin, low * 100.0, high * 100.0);
        break;
      case FIELD_DEGREE:
        CheckDegree(edit, &f.value, kWithin, low * kDegreesPerRadian, high * kDegreesPerRadian);
        break;
      case FIELD_STRING:
        GetString(edit, f.text, kSimpleDialogTextSize);
        break;
      default:
        break;
    }
  }
  return 1;
}

}  // namespace vorlan
