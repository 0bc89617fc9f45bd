#pragma once
// The Boolean command: names two objects of the active document and a mode in
// dialog 107, runs the engine on them, inserts the result as a new first-level
// object and hides the two operands.
#include <cstdint>

#include "geometry/boolean_settings.h"
#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;

// Edits one BooleanSettings block. Each name field shows beside it the exact name
// of the object that best matches what is typed; OK reads those exact names.
// Locked, object A's fields are disabled and name A is not read back.
class BooleanDialog : public ValueDialog {
 public:
  BooleanDialog(BooleanSettings* settings, int32_t locked);
  ~BooleanDialog() override;
  int32_t GetTemplate() override;
  int32_t InitValues() override;
  int32_t EditChanged(int32_t id) override;
  int32_t OnCommand(int32_t id) override;

 private:
  // Shows the best match of the edit item's text in the label.
  void ShowMatch(int32_t edit, int32_t label);

  BooleanSettings* settings_;
  int32_t locked_;
};

// The command's record for the whole run: both names empty, "A Minus B".
void InitBooleanSettings();
BooleanSettings* GetBooleanSettings();

// The dialog on the block with the document's frame rate and the preferences'
// units, Cancel restoring the block; 1 when it ended with OK.
int32_t RunBooleanDialog(Document* document, DialogWindow* parent, BooleanSettings* settings, int32_t locked);

// Command kToolsBoolean; the window also shows the engine's progress and is where Escape
// ends the run. 1 only when a result object was inserted.
int32_t CmdBoolean(Document* document, DialogWindow* window);

}  // namespace vorlan
