/*
 * Holds one program-wide Point dialog callback, which SetPointDialogHook swaps and CallPointDialog
 * forwards to, with 0 as the fallback answer.
 */
#include "geometry/polygon/point_dialog_hook.h"

#include "platform/os/hook.h"

namespace vorlan {

namespace {
Hook<PointDialogHook> pointDialogHook;
}  // namespace

PointDialogHook SetPointDialogHook(PointDialogHook hook) { return pointDialogHook.Set(hook); }

int32_t CallPointDialog(Document* document, DialogWindow* parent, Vector* point) {
  return pointDialogHook.CallOr(0, document, parent, point);
}

}  // namespace vorlan
