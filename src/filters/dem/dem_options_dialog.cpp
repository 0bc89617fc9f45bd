/*
 * Ties the shared factor dialog, with template 408, to the DEM factor of the given preferences
 * record; the menu command runs it over its parent window.
 */
#include "filters/dem/dem_options_dialog.h"

#include "filters/kit/preferences_dialog.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

DemOptionsDialog::DemOptionsDialog(PreferencesRecord* preferences)
    : FactorOptionsDialog(408, &preferences->filters.dem.factor) {}

int32_t DemOptionsDialog::Run(DialogWindow* parent) { return RunOnPreferences<DemOptionsDialog>(parent); }

int32_t CmdDemPreferences(Document*, DialogWindow* parent) { return DemOptionsDialog::Run(parent); }

}  // namespace vorlan
