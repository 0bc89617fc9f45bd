#pragma once
// The Illustrator options (template 407): the factor that scales what is read.
#include <cstdint>

#include "filters/kit/factor_options_dialog.h"

namespace vorlan {

class Document;
struct PreferencesRecord;


class IllustratorOptionsDialog : public FactorOptionsDialog {
 public:
  explicit IllustratorOptionsDialog(PreferencesRecord* preferences);
  // 1 when closed with OK; Cancel leaves the preferences as they were.
  static int32_t Run(DialogWindow* parent);
};

// The menu command over the main window.
int32_t CmdIllustratorPreferences(Document* document, DialogWindow* parent);

}  // namespace vorlan
