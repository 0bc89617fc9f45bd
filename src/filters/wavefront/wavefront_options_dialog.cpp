#include "filters/wavefront/wavefront_options_dialog.h"

#include "filters/kit/preferences_dialog.h"
#include "filters/wavefront/wavefront_settings.h"
#include "scene/documents/application.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 411;
constexpr int32_t kFactorField = 1361;
constexpr int32_t kUseGroupsBox = 1362;
constexpr int32_t kOk = 1;
constexpr int32_t kOkKey = 71;
// 0 < factor <= max: a factor of 0 would collapse every point.
constexpr int32_t kCompareAboveUpTo = 7;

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
  if (id != kOk && id != kOkKey) return 1;
  WavefrontSettings& settings = preferences_->filters.wavefront;
  GetCheck(kUseGroupsBox, &settings.useGroups);
  CheckMeter(kFactorField, &settings.factor, kCompareAboveUpTo, 0.0, kWavefrontFactorMax);
  return 1;
}

int32_t WavefrontOptionsDialog::Run(DialogWindow* parent) { return RunOnPreferences<WavefrontOptionsDialog>(parent); }

}  // namespace vorlan
