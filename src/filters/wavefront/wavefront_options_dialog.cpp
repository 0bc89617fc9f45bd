/*
 * Carries the two Wavefront settings between the preferences record and the dialog's fields.
 * InitValues fills the fields from the record, and OnCommand writes them back on OK or when the
 * page is left.
 */
#include "filters/wavefront/wavefront_options_dialog.h"

#include "filters/kit/preferences_dialog.h"
#include "filters/wavefront/wavefront_settings.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 411;
using namespace dialog_ids::WavefrontOptionsDialog;
using enum RangeCheck;

}  // namespace

WavefrontOptionsDialog::WavefrontOptionsDialog(PreferencesRecord* preferences)
    : ValueDialog(kTemplate), preferences_(preferences) {}

int32_t WavefrontOptionsDialog::InitValues() {
  const WavefrontSettings& settings = preferences_->filters.wavefront;
  SetCheck(kUseGroupsBox, settings.useGroups);
  SetReal(kFactorField, settings.factor);
  return 1;
}

int32_t WavefrontOptionsDialog::OnCommand(int32_t id) {
  if (id != kIdOk && id != kIdLeavePage) return 1;
  WavefrontSettings& settings = preferences_->filters.wavefront;
  // Stored before the factor is checked, so a refused factor leaves useGroups already changed in
  // the record. Cancel must therefore bring back the whole record, not just skip this step.
  GetCheck(kUseGroupsBox, &settings.useGroups);
  // 0 < factor <= max: a factor of 0 would collapse every point.
  CheckMeter(kFactorField, &settings.factor, kAboveAtMost, 0.0, kWavefrontFactorMax);
  return 1;
}

int32_t WavefrontOptionsDialog::Run(DialogWindow* parent) { return RunOnPreferences<WavefrontOptionsDialog>(parent); }

}  // namespace vorlan
