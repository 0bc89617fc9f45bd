#pragma once
// Field helpers that several modelling dialogs share: check boxes bound to the
// long switches of a record, and a typed name with the display of its best match.
#include <cstdint>
#include <initializer_list>

#include "platform/gui/value_dialog.h"
#include "scene/name_fields.h"

namespace vorlan {

struct CheckField {
  int32_t item;
  int32_t* value;
};

inline void ShowChecks(ValueDialog* dialog, std::initializer_list<CheckField> fields) {
  for (const CheckField& f : fields) dialog->SetCheck(f.item, *f.value);
}

inline void ReadChecks(ValueDialog* dialog, std::initializer_list<CheckField> fields) {
  for (const CheckField& f : fields) *f.value = dialog->DialogWindow::GetCheck(f.item) ? 1 : 0;
}

// A combo's position into the record; nothing while none is chosen.
inline void ReadCombo(ValueDialog* dialog, int32_t item, int32_t* value) {
  const int32_t position = dialog->DialogWindow::GetSelection(item);
  if (position >= 0) *value = position;
}

// The display shows the exact name of the object that best matches what the
// edit holds, or stays empty.
inline void ShowNameMatch(ValueDialog* dialog, int32_t edit, int32_t display) {
  char typed[kNameFieldLength] = {};
  dialog->GetString(edit, typed, kNameFieldLength);
  SetObjectNameField(dialog, display, typed);
}

}  // namespace vorlan
