/*
 * Moves the 3DS settings between a PreferencesRecord and the dialog's controls. InitValues fills
 * the controls from the record, OnCommand reads them back on OK or when the page is left, and both
 * finish by matching the suffix field to the box. The dialog keeps just the pointer it was given,
 * so the record must outlive it.
 */
#include "filters/studio3ds/studio3ds_options_dialog.h"

#include "filters/kit/preferences_dialog.h"
#include "filters/studio3ds/studio3ds_settings.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 410;
using namespace dialog_ids::Studio3dsOptionsDialog;
using enum RangeCheck;

}  // namespace

Studio3dsOptionsDialog::Studio3dsOptionsDialog(PreferencesRecord* preferences)
    : ValueDialog(kTemplate), preferences_(preferences) {}

int32_t Studio3dsOptionsDialog::InitValues() {
  Init();
  return 1;
}

void Studio3dsOptionsDialog::Init() {
  const Studio3dsSettings& settings = preferences_->filters.studio3ds;
  SetReal(kFactorField, settings.factor);
  SetCheck(kAdaptTexturesBox, settings.adaptTextures);
  SetString(kSuffixField, settings.suffix);
  UpdateEnabling();
}

int32_t Studio3dsOptionsDialog::OnCommand(int32_t id) {
  if (id == kIdOk || id == kIdLeavePage) {
    Studio3dsSettings& settings = preferences_->filters.studio3ds;
    // Stored before the factor is checked, so a refused factor does not take the new box value
    // back out of the record.
    GetCheck(kAdaptTexturesBox, &settings.adaptTextures);
    // 0 < factor <= max: a factor of 0 would collapse every point.
    CheckMeter(kFactorField, &settings.factor, kAboveAtMost, 0.0, kStudio3dsFactorMax);
    CheckString(kSuffixField, settings.suffix, kSuffixLength);
  }
  UpdateEnabling();
  return 1;
}

void Studio3dsOptionsDialog::UpdateEnabling() {
  // Reads the control, not the settings, so a click on the box takes effect before anything is
  // stored.
  EnableItem(kSuffixField, GetCheck(kAdaptTexturesBox) != 0);
}

int32_t Studio3dsOptionsDialog::Run(DialogWindow* parent) { return RunOnPreferences<Studio3dsOptionsDialog>(parent); }

}  // namespace vorlan
