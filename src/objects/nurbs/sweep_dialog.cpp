// Sweep NURBS' dialog (335), its editing and its create command.
#include "objects/nurbs/nurbs_dialog.h"
#include "objects/nurbs/sweep_object.h"

namespace vorlan {

namespace {

constexpr int32_t kSweepTemplate = 335;

}  // namespace

SweepNurbsDefaults sweepNurbsDefaults;

// The object's Edit and the create command both pass this function on, so they show the same
// template.
int32_t RunSweepNurbsDialog(Document* document, DialogWindow* parent, SweepNurbsDefaults* block) {
  return RunSharedNurbsDialog(kSweepTemplate, document, parent, block);
}

int32_t SweepObject::Edit(DialogWindow* window) {
  return EditNurbsObject<SweepNurbsDefaults>(this, &data, window, &RunSweepNurbsDialog);
}

// Handing over the shared record's address lets values confirmed in the dialog become the start
// values of the next run.
int32_t CmdSweepNurbs(Document* document, DialogWindow* parent) {
  return CreateNurbsObject(document, parent, OBJECT_SWEEP_NURBS, &sweepNurbsDefaults, &RunSweepNurbsDialog);
}

}  // namespace vorlan
