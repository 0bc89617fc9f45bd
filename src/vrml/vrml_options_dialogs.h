#pragma once
// The options dialogs of the VRML 1 and VRML 2 formats, on the preferences'
// filter settings; Cancel leaves the whole record as it was.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

struct PreferencesRecord;

class Vrml1OptionsDialog : public ValueDialog {
 public:
  explicit Vrml1OptionsDialog(PreferencesRecord* preferences);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
  // Edits the application's preferences; 1 when closed with OK.
  static int32_t Run(DialogWindow* parent);

 private:
  PreferencesRecord* preferences_;
};

class Vrml2OptionsDialog : public ValueDialog {
 public:
  explicit Vrml2OptionsDialog(PreferencesRecord* preferences);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
  static int32_t Run(DialogWindow* parent);

 private:
  PreferencesRecord* preferences_;
};

}  // namespace vorlan
