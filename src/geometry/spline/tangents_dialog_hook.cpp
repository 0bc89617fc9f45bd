#include "geometry/spline/tangents_dialog_hook.h"

namespace vorlan {

namespace {

TangentsDialogHook tangentsDialog = nullptr;

}  // namespace

TangentsDialogHook SetTangentsDialogHook(TangentsDialogHook hook) {
  const TangentsDialogHook previous = tangentsDialog;
  tangentsDialog = hook;
  return previous;
}

int32_t CallTangentsDialog(Document* document, DialogWindow* parent, Vector* value, Vector* left, Vector* right) {
  // Mode 0: the vectors are plain values, no angles.
  return tangentsDialog ? tangentsDialog(document, parent, value, left, right, 0) : 0;
}

}  // namespace vorlan
