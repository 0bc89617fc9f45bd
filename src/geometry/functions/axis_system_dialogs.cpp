/*
 * Connects three dialogs to the run-wide settings records. InitValues copies a record into the
 * controls, and OnCommand copies the controls back on each command it receives, not just on OK.
 * The record therefore changes while the dialog is open, and the openers hand its address and size
 * to OpenModellingDialog along with the dialog; a cancelled dialog leaves the record as it was
 * before.
 */
#include "geometry/functions/axis_system_dialogs.h"

#include "geometry/functions/dialog_fields.h"
#include "geometry/functions/modelling_dialogs.h"
#include "geometry/functions/modelling_settings.h"
#include "resources/dialog_ids.h"

namespace vorlan {

namespace {

constexpr int32_t kResetSystemTemplate = 418, kTransferTemplate = 111, kMirrorTemplate = 110;
using namespace dialog_ids::AxisSystemDialogs;

}  // namespace

// ---------------------------------------------------------------- Reset System

ResetSystemDialog::ResetSystemDialog(ResetSystemSettings* record)
    : ValueDialog(kResetSystemTemplate), record_(record) {}

// Closed here, while the derived part still exists; from the base destructor virtual calls would
// no longer reach these overrides.
ResetSystemDialog::~ResetSystemDialog() {
  Close();
}

int32_t ResetSystemDialog::InitValues() {
  // The pairs of control and field must agree with those in OnCommand, or a value would be shown
  // from one field and stored in another.
  ShowChecks(this, {{1379, &record_->axisNormals},
                    {1380, &record_->alignOrthogonally},
                    {1381, &record_->offsets},
                    {1382, &record_->resetSubObjects}});
  return 1;
}

int32_t ResetSystemDialog::OnCommand(int32_t) {
  ReadChecks(this, {{1379, &record_->axisNormals},
                    {1380, &record_->alignOrthogonally},
                    {1381, &record_->offsets},
                    {1382, &record_->resetSubObjects}});
  return 1;
}

int32_t RunResetSystemDialog(Document* document, DialogWindow* parent) {
  ResetSystemDialog dialog(&resetSystemSettings);
  return OpenModellingDialog(&dialog, &resetSystemSettings, int32_t(sizeof resetSystemSettings), document, parent);
}

// ---------------------------------------------------------------- Transfer

TransferDialog::TransferDialog(TransferSettings* record) : ValueDialog(kTransferTemplate), record_(record) {}

TransferDialog::~TransferDialog() {
  Close();
}

int32_t TransferDialog::InitValues() {
  ShowChecks(this, {{1077, &record_->position}, {1042, &record_->scale}, {1044, &record_->rotation}});
  SetString(kNameEdit, record_->object);
  // Fills in the match for the stored name at once, since EditChanged answers later typing.
  ShowNameMatch(this, kNameEdit, kNameDisplay);
  return 1;
}

int32_t TransferDialog::EditChanged(int32_t id) {
  if (id == kNameEdit) ShowNameMatch(this, kNameEdit, kNameDisplay);
  return 1;
}

int32_t TransferDialog::OnCommand(int32_t id) {
  ReadChecks(this, {{1077, &record_->position}, {1042, &record_->scale}, {1044, &record_->rotation}});
  // Left to OK because it replaces the typed text with the name of the matched object: "targ" is
  // stored as "Target". While nothing matches, the dialog stays open.
  if (id == kIdOk) GetObjectNameField(this, kNameDisplay, kNameEdit, record_->object);
  return 1;
}

int32_t RunTransferDialog(Document* document, DialogWindow* parent) {
  TransferDialog dialog(&transferSettings);
  // The last argument makes the dialog open even when option dialogs are switched off.
  return OpenModellingDialog(&dialog, &transferSettings, int32_t(sizeof transferSettings), document, parent, 1);
}

// ---------------------------------------------------------------- Mirror

MirrorDialog::MirrorDialog(MirrorSettings* record) : ValueDialog(kMirrorTemplate), record_(record) {}

MirrorDialog::~MirrorDialog() {
  Close();
}

int32_t MirrorDialog::InitValues() {
  SetSelection(kPlane, record_->plane);
  SetSelection(kSystem, record_->system);
  return 1;
}

int32_t MirrorDialog::OnCommand(int32_t) {
  ReadCombo(this, kPlane, &record_->plane);
  ReadCombo(this, kSystem, &record_->system);
  return 1;
}

int32_t RunMirrorDialog(Document* document, DialogWindow* parent) {
  MirrorDialog dialog(&mirrorSettings);
  return OpenModellingDialog(&dialog, &mirrorSettings, int32_t(sizeof mirrorSettings), document, parent);
}

}  // namespace vorlan
