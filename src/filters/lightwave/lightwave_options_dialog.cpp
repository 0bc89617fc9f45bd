/*
 * Shows the LightWave settings of a preferences record in a dialog and writes them back when the
 * user confirms or leaves the page. InitValues fills the fields from the record given to the
 * constructor, and OnCommand stores them in that same record. The menu command only forwards to
 * Run.
 */
#include "filters/lightwave/lightwave_options_dialog.h"

#include "filters/kit/preferences_dialog.h"
#include "resources/dialog_ids.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 403;
using namespace dialog_ids::LightwaveOptionsDialog;
using enum RangeCheck;

}  // namespace

LightwaveOptionsDialog::LightwaveOptionsDialog(PreferencesRecord* preferences)
    : ValueDialog(kTemplate), preferences_(preferences) {}

int32_t LightwaveOptionsDialog::InitValues() {
  const LightwaveSettings& settings = preferences_->filters.lightwave;
  SetReal(kFactorField, settings.factor);
  SetCheck(kTexturesBox, settings.textures);
  SetCheck(kLightsBox, settings.lights);
  SetCheck(kAlignNormalsBox, settings.alignNormals);
  return 1;
}

int32_t LightwaveOptionsDialog::OnCommand(int32_t id) {
  if (id == kIdOk || id == kIdLeavePage) {
    LightwaveSettings& settings = preferences_->filters.lightwave;
    GetCheck(kTexturesBox, &settings.textures);
    GetCheck(kLightsBox, &settings.lights);
    GetCheck(kAlignNormalsBox, &settings.alignNormals);
    // Checked last: a factor of 2000 lies above 1000 and is refused, yet by then the boxes are
    // already stored in the record.
    CheckMeter(kFactorField, &settings.factor, kWithin, 0.001, 1000.0);
  }
  return 1;
}

int32_t LightwaveOptionsDialog::Run(DialogWindow* parent) { return RunOnPreferences<LightwaveOptionsDialog>(parent); }

int32_t CmdLightwavePreferences(Document*, DialogWindow* parent) {
  return LightwaveOptionsDialog::Run(parent);
}

}  // namespace vorlan
