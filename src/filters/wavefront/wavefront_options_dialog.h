#pragma once
// The options dialog of the Wavefront format: the factor by which the reader
// multiplies and the writer divides coordinates, and whether groups become
// objects of their own.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

struct PreferencesRecord;

class WavefrontOptionsDialog : public ValueDialog {
 public:
  explicit WavefrontOptionsDialog(PreferencesRecord* preferences);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

  // Edits the application's preferences; 1 when closed with OK, 0 for Cancel or
  // without an application.
  static int32_t Run(DialogWindow* parent);

 private:
  PreferencesRecord* preferences_;
};

}  // namespace vorlan
