/*
 * Runs a boolean operation on two named objects from the user's choice to the inserted result. One
 * settings record lives as long as the program, so the dialog reopens with the last names and
 * mode, and CmdBoolean reads the operands from it. The dialog turns typed text into exact object
 * names, which FindObject then looks up. The engine's result is named and cleared of display tags
 * before it is inserted, and the operands are hidden only after the insertion succeeded.
 */
#include "geometry/boolean/boolean_command.h"

#include <cstdio>
#include <cstring>

#include "geometry/boolean/boolean_engine.h"
#include "platform/gui/key_state_poller.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/name_fields.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/tag_dialogs.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 107;
using namespace dialog_ids::BooleanDialog;
constexpr int32_t kNotIndependentMessage = 4011, kTooComplexMessage = 4008;

BooleanSettings booleanSettings;

// The result is named after the operands and the operation: Cube-Sphere.
void NameResult(SceneObject* result, const BooleanSettings& s) {
  static const char* const kOperators[] = {"+", "-", "*", "-("};
  // A mode outside 0 to 3 would index past the table, so it is named as a subtraction.
  const int32_t mode = s.mode >= 0 && s.mode <= 3 ? s.mode : 1;
  // Two names of at most kBooleanNameLength - 1 characters, up to two for the operator, one for
  // the closing bracket and the terminator fit with room to spare.
  char name[2 * kBooleanNameLength + 4];
  std::snprintf(name, sizeof name, "%s%s%s%s", s.object_a, kOperators[mode], s.object_b, mode == 3 ? ")" : "");
  result->SetName(name);
}

// The result carries copies of the operands' display tags, which are about to
// hide the operands: it must stay visible.
void RemoveDisplayTags(SceneObject* object) {
  object->KillTag(TAG_DISPLAY, 0);
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) RemoveDisplayTags(child);
}

void HideOperand(SceneObject* object) {
  // An operand that already has a display tag keeps it, and only its two hide flags change.
  if (!object->GetTag(TAG_DISPLAY)) object->MakeTag(TAG_DISPLAY, 0, nullptr);
  if (DisplayInfo* display = object->GetDisplayInfo()) {
    display->hide_render = 1;
    display->hide_editor = 1;
  }
}

}  // namespace

BooleanDialog::BooleanDialog(BooleanSettings* settings, int32_t locked)
    : ValueDialog(kTemplate), settings_(settings), locked_(locked) {}

BooleanDialog::~BooleanDialog() {
  Close();
}

int32_t BooleanDialog::GetTemplate() {
  return kTemplate;
}

void BooleanDialog::ShowMatch(int32_t edit, int32_t label) {
  char typed[kBooleanNameLength];
  GetString(edit, typed, kBooleanNameLength);
  SetObjectNameField(this, label, typed);
}

int32_t BooleanDialog::InitValues() {
  // The text goes in before ShowMatch, which reads the edit item back to find the match.
  SetString(kNameBEdit, settings_->object_b);
  ShowMatch(kNameBEdit, kNameBLabel);
  SetSelection(kModeCombo, settings_->mode);
  SetString(kNameAEdit, settings_->object_a);
  ShowMatch(kNameAEdit, kNameALabel);
  if (locked_) {
    EnableItem(kNameAEdit, false);
    EnableItem(kNameALabel, false);
  }
  return 1;
}

int32_t BooleanDialog::EditChanged(int32_t id) {
  if (id == kNameBEdit) ShowMatch(kNameBEdit, kNameBLabel);
  if (id == kNameAEdit && !locked_) ShowMatch(kNameAEdit, kNameALabel);
  return 1;
}

int32_t BooleanDialog::OnCommand(int32_t id) {
  // The mode is stored on any command, even Cancel, and relies on the caller restoring the block;
  // the names are read only on OK or when the page is left.
  GetSelection(kModeCombo, &settings_->mode);
  if (id != kIdOk && id != kIdLeavePage) return 1;
  if (!locked_) GetObjectNameField(this, kNameALabel, kNameAEdit, settings_->object_a);
  GetObjectNameField(this, kNameBLabel, kNameBEdit, settings_->object_b);
  return 1;
}

void InitBooleanSettings() {
  booleanSettings = BooleanSettings();
}

BooleanSettings* GetBooleanSettings() {
  return &booleanSettings;
}

int32_t RunBooleanDialog(Document* document, DialogWindow* parent, BooleanSettings* settings, int32_t locked) {
  BooleanDialog dialog(settings, locked);
  return RunTagDialog(&dialog, settings, int32_t(sizeof *settings), document, parent);
}

int32_t CmdBoolean(Document* document, DialogWindow* window) {
  if (!document) return 0;
  BooleanSettings* settings = GetBooleanSettings();
  if (OptionDialogsOn() && !RunBooleanDialog(document, window, settings, 0)) return 0;
  if (window) {
    window->Invalidate();
    window->SetProgress(-1, 1);
  }
  SceneObject* a = document->FindObject(settings->object_a);
  SceneObject* b = document->FindObject(settings->object_b);
  // Nothing has been set up yet, so this return needs no clean-up; from here on the function runs
  // through to the cursor reset and FreeBooleanState.
  if (!a || !b) return 0;
  SetMouseCursor(MOUSE_BUSY);
  BooleanState state;
  // The engine's state starts as all zeros, so its lists, tables and error code begin empty.
  std::memset(static_cast<void*>(&state), 0, sizeof state);
  KeyStatePoller poller;
  state.inputPoll = &poller;
  SceneObject* result = nullptr;
  const int32_t code = CombineObjects(&state, document, a, b, settings->mode, window, 0, &result);
  // Only these two outcomes are reported; after an abort or a memory failure the command ends
  // silently with 0.
  if (code == BOOLEAN_NOT_INDEPENDENT) ShowMessage(window, kNotIndependentMessage);
  if (code == BOOLEAN_TOO_COMPLEX) ShowMessage(window, kTooComplexMessage);
  int32_t inserted = 0;
  if (result) {
    NameResult(result, *settings);
    RemoveDisplayTags(result);
    // Only an insertion that undo can take back hides the operands.
    inserted = InsertCreatedObject(document, result, 0);
    if (inserted) {
      HideOperand(a);
      HideOperand(b);
    }
  }
  SetMouseCursor(MOUSE_ARROW);
  if (window) window->SetProgress(-1, 1);
  FreeBooleanState(&state);
  return inserted;
}

}  // namespace vorlan
