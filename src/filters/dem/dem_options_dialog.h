#pragma once
// The DEM options (template 408): the factor that scales what is read.
#include <cstdint>

#include "filters/kit/factor_options_dialog.h"

namespace vorlan {

class Document;
struct PreferencesRecord;


class DemOptionsDialog : public FactorOptionsDialog {
 public:
  explicit DemOptionsDialog(PreferencesRecord* preferences);
  // 1 when closed with OK; Cancel leaves the preferences as they were.
  static int32_t Run(DialogWindow* parent);
};

// The menu command over the main window.
int32_t CmdDemPreferences(Document* document, DialogWindow* parent);

}  // namespace vorlan
