// Loft NURBS' dialog (323), its editing and its create command.
#include <cstring>

#include "objects/nurbs/loft_object.h"
#include "objects/nurbs/nurbs_dialog.h"

namespace vorlan {

namespace {

constexpr int32_t kLoftTemplate = 323;

}  // namespace

LoftNurbsDefaults loftNurbsDefaults;

int32_t RunLoftNurbsDialog(Document* document, DialogWindow* parent, LoftNurbsDefaults* block) {
  return RunSharedNurbsDialog(kLoftTemplate, document, parent, block);
}

int32_t LoftObject::Edit(DialogWindow* window) {
  Document* document = GetDocument();
  if (!document) return 0;
  // The command's own record: Cancel leaves this object's values in it.
  std::memcpy(loftNurbsDefaults.name, GetName(), sizeof loftNurbsDefaults.name);
  loftNurbsDefaults.data = data;
  if (!RunLoftNurbsDialog(document, window, &loftNurbsDefaults)) return 0;
  data = loftNurbsDefaults.data;
  SetName(loftNurbsDefaults.name);
  return 1;
}

int32_t CmdLoftNurbs(Document* document, DialogWindow* parent) {
  return CreateNurbsObject(document, parent, OBJECT_LOFT_NURBS, &loftNurbsDefaults, &RunLoftNurbsDialog);
}

}  // namespace vorlan
