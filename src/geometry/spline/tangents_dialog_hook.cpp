#include "geometry/spline/tangents_dialog_hook.h"

#include "platform/os/hook.h"

namespace vorlan {

namespace {
Hook<TangentsDialogHook> tangentsDialog;
}  // namespace

TangentsDialogHook SetTangentsDialogHook(TangentsDialogHook hook) {
  return tangentsDialog.Set(hook);
}

int32_t CallTangentsDialog(Document* document, DialogWindow* parent, Vector* value, Vector* left, Vector* right) {
  // Mode 0: the vectors are plain values, no angles.
  return tangentsDialog.CallOr(0, document, parent, value, left, right, 0);
}

}  // namespace vorlan
