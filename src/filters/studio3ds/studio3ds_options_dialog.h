#pragma once
// The options dialog of the 3D Studio format: the factor by which the reader
// multiplies and the writer divides lengths, and whether the reader replaces
// the suffix of texture names with its own.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

struct PreferencesRecord;

class Studio3dsOptionsDialog : public ValueDialog {
 public:
  explicit Studio3dsOptionsDialog(PreferencesRecord* preferences);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

  // Writes the settings into the controls.
  void Init();
  // The suffix field takes input only while "Adapt Textures" is on.
  void UpdateEnabling();

  // Edits the application's preferences; 1 when closed with OK, 0 for Cancel or
  // without an application.
  static int32_t Run(DialogWindow* parent);

 private:
  PreferencesRecord* preferences_;
};

}  // namespace vorlan
