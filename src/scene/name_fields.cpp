/*
 * Connects name fields of a value dialog with the active document. Showing a name replaces it with
 * the exact name of the best match, while reading accepts the typed text only if it leads to an
 * object of the wanted kind.
 */
#include "scene/name_fields.h"

#include "platform/gui/value_dialog.h"
#include "platform/os/text.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/material.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr int32_t kSelectObject = 6178, kSelectSpline = 6177;

// One body serves objects and materials, with find as the Document search to call. The buffer
// needs room for kNameFieldLength bytes, since the match may have a longer name than the one
// passed in.
template <class Element, class Find>
void SetNameField(ValueDialog* dialog, int32_t item, char* name, Find find) {
  Document* document = ActiveDocument();
  Element* found = document && name[0] ? (document->*find)(name) : nullptr;
  if (!found) {
    dialog->SetString(item, "");
    return;
  }
  StrCopyBounded(name, found->GetName(), kNameFieldLength);
  dialog->SetString(item, name);
}

int32_t GetNameField(ValueDialog* dialog, int32_t item, int32_t focusItem, char* out,
                     bool spline) {
  // After an earlier failure out stays untouched and no second message appears.
  if (dialog->GetResult() == kCheckFailed) return 0;
  dialog->GetString(item, out, kNameFieldLength);
  Document* document = ActiveDocument();
  SceneObject* found = document && out[0] ? document->FindObjectBestMatch(out) : nullptr;
  // On success out still holds the typed text, not the exact name of the match.
  if (found && (!spline || found->GetType() == OBJECT_SPLINE)) return 1;
  ShowMessage(dialog, spline ? kSelectSpline : kSelectObject);
  dialog->FailCheck();
  dialog->FocusItem(focusItem);
  return 0;
}

}  // namespace

void SetObjectNameField(ValueDialog* dialog, int32_t item, char* name) {
  SetNameField<SceneObject>(dialog, item, name, &Document::FindObjectBestMatch);
}

void SetMaterialNameField(ValueDialog* dialog, int32_t item, char* name) {
  SetNameField<Material>(dialog, item, name, &Document::FindMaterialBestMatch);
}

int32_t GetObjectNameField(ValueDialog* dialog, int32_t item, int32_t focusItem, char* out) {
  return GetNameField(dialog, item, focusItem, out, false);
}

int32_t GetSplineNameField(ValueDialog* dialog, int32_t item, int32_t focusItem, char* out) {
  return GetNameField(dialog, item, focusItem, out, true);
}

}  // namespace vorlan
