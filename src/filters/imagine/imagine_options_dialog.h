#pragma once
// The options dialog of the Imagine reader: the factor for every length.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;
struct PreferencesRecord;

inline constexpr int32_t kCommandImaginePreferences = 40569;

class ImagineOptionsDialog : public ValueDialog {
 public:
  explicit ImagineOptionsDialog(PreferencesRecord* preferences);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

  // Edits the application's preferences; 1 when closed with OK.
  static int32_t Run(DialogWindow* parent);

 private:
  PreferencesRecord* preferences_;
};

// The main window's command: the dialog over the main window; 1 for OK.
int32_t CmdImaginePreferences(Document* document, DialogWindow* parent);

}  // namespace vorlan
