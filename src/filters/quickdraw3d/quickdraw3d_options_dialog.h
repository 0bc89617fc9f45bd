#pragma once
// The options dialog of the QuickDraw 3D filter: the factor for every length,
// the segments of spheres, cones, cylinders and NURBS patches, and the two
// writer settings.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;
struct PreferencesRecord;


class QuickDraw3DOptionsDialog : public ValueDialog {
 public:
  explicit QuickDraw3DOptionsDialog(PreferencesRecord* preferences);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

  // Edits the application's preferences; 1 when closed with OK.
  static int32_t Run(DialogWindow* parent);

 private:
  PreferencesRecord* preferences_;
};

// The main window's command: the dialog over the main window; 1 for OK.
int32_t CmdQuickDraw3DPreferences(Document* document, DialogWindow* parent);

}  // namespace vorlan
