#include "filters/imagine/imagine_options_dialog.h"

#include "filters/kit/preferences_dialog.h"
#include "scene/preferences_record.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 404;
constexpr int32_t kFactorField = 1094;
constexpr int32_t kOk = 1;
constexpr int32_t kCompareWithin = 5;

}  // namespace

ImagineOptionsDialog::ImagineOptionsDialog(PreferencesRecord* preferences)
    : ValueDialog(kTemplate), preferences_(preferences) {}

int32_t ImagineOptionsDialog::InitValues() {
  SetMeter(kFactorField, preferences_->filters.imagine.factor);
  return 1;
}

int32_t ImagineOptionsDialog::OnCommand(int32_t id) {
  if (id == kOk) CheckMeter(kFactorField, &preferences_->filters.imagine.factor, kCompareWithin, 0.001, 1000.0);
  return 1;
}

int32_t ImagineOptionsDialog::Run(DialogWindow* parent) {
  return RunOnPreferences<ImagineOptionsDialog>(parent);
}

int32_t CmdImaginePreferences(Document*, DialogWindow* parent) {
  return ImagineOptionsDialog::Run(parent);
}

}  // namespace vorlan
