#pragma once
// The options dialog of the LightWave readers: the factor for every length,
// and whether textures, lights and aligned normals are taken over.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;
struct PreferencesRecord;


class LightwaveOptionsDialog : public ValueDialog {
 public:
  explicit LightwaveOptionsDialog(PreferencesRecord* preferences);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

  // Edits the application's preferences; 1 when closed with OK, 0 for Cancel or
  // without an application.
  static int32_t Run(DialogWindow* parent);

 private:
  PreferencesRecord* preferences_;
};

// The main window's command: the dialog over the main window; 1 for OK.
int32_t CmdLightwavePreferences(Document* document, DialogWindow* parent);

}  // namespace vorlan
