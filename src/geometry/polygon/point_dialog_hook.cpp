#include "geometry/polygon/point_dialog_hook.h"

namespace vorlan {

namespace {
PointDialogHook pointDialogHook = nullptr;
}  // namespace

PointDialogHook SetPointDialogHook(PointDialogHook hook) {
  PointDialogHook old = pointDialogHook;
  pointDialogHook = hook;
  return old;
}

int32_t CallPointDialog(Document* document, DialogWindow* parent, Vector* point) {
  return pointDialogHook ? pointDialogHook(document, parent, point) : 0;
}

}  // namespace vorlan
