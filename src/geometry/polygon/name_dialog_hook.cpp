#include "geometry/polygon/name_dialog_hook.h"

namespace vorlan {

namespace {
NameDialogHook nameDialogHook = nullptr;
}  // namespace

NameDialogHook SetNameDialogHook(NameDialogHook hook) {
  NameDialogHook old = nameDialogHook;
  nameDialogHook = hook;
  return old;
}

int32_t CallNameDialog(Document* document, DialogWindow* parent, char* name) {
  return nameDialogHook ? nameDialogHook(document, parent, name) : 0;
}

}  // namespace vorlan
