#pragma once
// The DXF options (template 406): the factor, frozen layers, 2D elements, normal
// alignment, triangulation, how objects connect, the export form and the
// circle segments, edited in the application's preferences.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;
struct PreferencesRecord;


class DxfOptionsDialog : public ValueDialog {
 public:
  explicit DxfOptionsDialog(PreferencesRecord* preferences);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

  // 1 when closed with OK; Cancel leaves the preferences as they were.
  static int32_t Run(DialogWindow* parent);

 private:
  PreferencesRecord* preferences_;
};

// The menu command over the main window.
int32_t CmdDxfPreferences(Document* document, DialogWindow* parent);

}  // namespace vorlan
