/*
 * Ties the shared factor dialog to the Illustrator factor inside the preferences record. The menu
 * command ignores its document and passes the parent window to Run, which leaves the work to
 * RunOnPreferences.
 */
#include "filters/illustrator/illustrator_options_dialog.h"

#include "filters/kit/preferences_dialog.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

IllustratorOptionsDialog::IllustratorOptionsDialog(PreferencesRecord* preferences)
    : FactorOptionsDialog(407, &preferences->filters.illustrator.factor) {}

int32_t IllustratorOptionsDialog::Run(DialogWindow* parent) { return RunOnPreferences<IllustratorOptionsDialog>(parent); }

int32_t CmdIllustratorPreferences(Document*, DialogWindow* parent) { return IllustratorOptionsDialog::Run(parent); }

}  // namespace vorlan
