/*
 * Holds one program-wide Name dialog callback, which SetNameDialogHook swaps and CallNameDialog
 * forwards to, with 0 as the fallback answer.
 */
#include "geometry/polygon/name_dialog_hook.h"

#include "platform/os/hook.h"

namespace vorlan {

namespace {
Hook<NameDialogHook> nameDialogHook;
}  // namespace

NameDialogHook SetNameDialogHook(NameDialogHook hook) { return nameDialogHook.Set(hook); }

int32_t CallNameDialog(Document* document, DialogWindow* parent, char* name) {
  return nameDialogHook.CallOr(0, document, parent, name);
}

}  // namespace vorlan
