/*
 * Lets the user edit a name in a working buffer and copies it back after OK. RunNameDialog binds
 * the dialog to that buffer; InitValues shows it and OnCommand reads the field into it.
 * InstallNameDialog registers the same function as a hook, so that lower-level code can call it.
 */
#include "managers/dialogs/name_dialog.h"

#include <cstring>

#include "geometry/polygon/name_dialog_hook.h"
#include "managers/dialogs/dialog_data.h"
#include "resources/dialog_ids.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr int32_t kNameTemplate = 267;
using namespace dialog_ids::NameDialog;

}  // namespace

NameDialog::NameDialog() : ValueDialog(kNameTemplate) {}

NameDialog::~NameDialog() {
  Close();
}

int32_t NameDialog::Bind(char* name, const Document* document) {
  name_ = name;
  return BindDialogData(this, name, kNameLength, document);
}

int32_t NameDialog::InitValues() {
  SetString(kNameField, name_);
  return 1;
}

int32_t NameDialog::OnCommand(int32_t id) {
  // The check's result is not passed on: an empty text prompts the user and leaves the dialog open
  // although 1 is returned.
  if (id == kIdOk) CheckString(kNameField, name_, kNameLength);
  return 1;
}

int32_t RunNameDialog(Document* document, DialogWindow* parent, char* name) {
  // Copying at most 31 characters into a zeroed buffer keeps the last byte zero, so a longer name
  // is cut but still terminated.
  char copy[kNameLength] = {};
  std::strncpy(copy, name, kNameLength - 1);
  NameDialog dialog;
  if (!dialog.Bind(copy, document)) return 0;
  dialog.OpenModal(parent);
  if (!dialog.IsOk()) return 0;
  // Copies all 32 bytes whatever the text's length, so the caller's buffer must be at least that
  // large.
  std::memcpy(name, copy, kNameLength);
  return 1;
}

void InstallNameDialog() {
  SetNameDialogHook(&RunNameDialog);
}

}  // namespace vorlan
