/*
 * Runs small modal dialogs that edit a caller's memory in place. A run function refuses a null
 * pointer, binds the memory to a dialog and passes both to RunBlockDialog, which registers the
 * block for backup, opens the dialog and reports whether OK was accepted.
 */
#include "animation/dialogs/object_dialogs.h"

#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/name_fields.h"

namespace vorlan {
namespace {

using namespace dialog_ids::ObjectDialogs;
constexpr int32_t kPointItems[3] = {1029, 106, 1134};
using enum RangeCheck;
constexpr double kPointLimit = 10000000.0;

}  // namespace

int32_t RunBlockDialog(ValueDialog* dialog, void* block, int32_t size, const Document* document,
                       DialogWindow* parent) {
  const int32_t fps = document ? document->GetFps() : 0;
  Application* application = GetApplication();
  // The dialog gets the address of the local fps, which stays valid because this function does not
  // return before the modal run has ended.
  if (!dialog->SetData(block, size, document ? &fps : nullptr,
                       application ? &application->preferences.units : nullptr, true))
    return 0;
  dialog->OpenModal(parent);
  return dialog->IsOk();
}

void ObjectNameDialog::ShowMatch(const char* text) {
  // The field takes the match's spelling; the text typed stays as it is.
  char match[kNameFieldLength];
  // The field call gets a local copy, so neither the typed text nor the bound name is touched
  // while the user is still searching.
  StrCopyBounded(match, text, kNameFieldLength);
  SetObjectNameField(this, kMatchItem, match);
}

int32_t ObjectNameDialog::InitValues() {
  SetString(kSearchItem, name_);
  ShowMatch(name_);
  return 1;
}

int32_t ObjectNameDialog::EditChanged(int32_t id) {
  // ShowMatch writes to the match field, so reacting to the search field alone keeps that write
  // from starting another search.
  if (id != kSearchItem) return 1;
  char text[kNameFieldLength] = {};
  GetString(kSearchItem, text, kNameFieldLength);
  ShowMatch(text);
  return 1;
}

int32_t ObjectNameDialog::OnCommand(int32_t id) {
  if (id == kIdOk) GetObjectNameField(this, kMatchItem, kSearchItem, name_);
  return 1;
}

int32_t AlignToPointDialog::InitValues() {
  SetMeterVector(kPointItems[0], kPointItems[1], kPointItems[2], *point_);
  return 1;
}

int32_t AlignToPointDialog::OnCommand(int32_t id) {
  if (id == kIdOk) {
    // Both ends of the range are allowed.
    CheckRealVector(kPointItems[0], kPointItems[1], kPointItems[2], point_, kWithin, -kPointLimit,
                     kPointLimit);
  }
  return 1;
}

int32_t RunObjectNameDialog(Document* document, DialogWindow* parent, char* name) {
  if (!name) return 0;
  ObjectNameDialog dialog;
  // Binding comes first because InitValues reads name_ when the dialog opens.
  dialog.Bind(name);
  return RunBlockDialog(&dialog, name, kNameFieldLength, document, parent);
}

int32_t RunMorphKeyDialog(Document* document, DialogWindow* parent, char* name) {
  if (!name) return 0;
  MorphKeyDialog dialog;
  dialog.Bind(name);
  return RunBlockDialog(&dialog, name, kNameFieldLength, document, parent);
}

int32_t RunAlignToPointDialog(Document* document, DialogWindow* parent, Vector* point) {
  if (!point) return 0;
  AlignToPointDialog dialog;
  dialog.Bind(point);
  return RunBlockDialog(&dialog, point, int32_t(sizeof(Vector)), document, parent);
}

}  // namespace vorlan
