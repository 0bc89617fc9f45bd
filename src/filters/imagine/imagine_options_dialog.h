#pragma once
// The Imagine options (template 404): the factor for every length read.
#include <cstdint>

#include "filters/kit/factor_options_dialog.h"

namespace vorlan {

class Document;
struct PreferencesRecord;


class ImagineOptionsDialog : public FactorOptionsDialog {
 public:
  explicit ImagineOptionsDialog(PreferencesRecord* preferences);
  // Edits the application's preferences; 1 when closed with OK.
  static int32_t Run(DialogWindow* parent);
};

// The main window's command: the dialog over the main window; 1 for OK.
int32_t CmdImaginePreferences(Document* document, DialogWindow* parent);

}  // namespace vorlan
