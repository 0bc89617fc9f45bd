/*
 * Hands the factor dialog the address of the Imagine factor inside the preferences record, which
 * must not be null; the command ignores its document and passes the parent window to Run.
 */
#include "filters/imagine/imagine_options_dialog.h"

#include "filters/kit/preferences_dialog.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 404;

}  // namespace

ImagineOptionsDialog::ImagineOptionsDialog(PreferencesRecord* preferences)
    : FactorOptionsDialog(kTemplate, &preferences->filters.imagine.factor) {}

int32_t ImagineOptionsDialog::Run(DialogWindow* parent) {
  return RunOnPreferences<ImagineOptionsDialog>(parent);
}

int32_t CmdImaginePreferences(Document*, DialogWindow* parent) {
  return ImagineOptionsDialog::Run(parent);
}

}  // namespace vorlan
