/*
 * Moves values between the controls of four option dialogs and the settings records that the
 * placement commands read. An opener builds the dialog on the stack around its run-wide record and
 * hands both to OpenModellingDialog. InitValues fills the controls from the record, and OnCommand
 * writes them back. Arrange and Centre store their simple choices on any command, while Randomise
 * and Duplicate read and check their fields only on OK.
 */
#include "geometry/functions/placement_dialogs.h"

#include "geometry/functions/centre_preview.h"
#include "geometry/functions/dialog_fields.h"
#include "geometry/functions/modelling_dialogs.h"
#include "geometry/functions/modelling_settings.h"
#include "resources/dialog_ids.h"

namespace vorlan {

namespace {

constexpr int32_t kArrangeTemplate = 162, kCentreTemplate = 115, kRandomiseTemplate = 116, kDuplicateTemplate = 388;

using namespace dialog_ids::PlacementDialogs;
using enum RangeCheck;
// Bound for the size of moves, scales and rotations; it applies to the values as the Check calls
// compare them.
constexpr double kLargest = 10000000.0;
constexpr double kMostCopies = 10000.0;

}  // namespace

// ---------------------------------------------------------------- Arrange

ArrangeDialog::ArrangeDialog(ArrangeSettings* record) : ValueDialog(kArrangeTemplate), record_(record) {}

// Closing belongs in the derived destructor: once the base destructor runs, the overrides and
// members of this class are gone.
ArrangeDialog::~ArrangeDialog() {
  Close();
}

// The name field is filled before the match is worked out, because ShowNameMatch reads the typed
// text from it.
int32_t ArrangeDialog::InitValues() {
  SetCheck(kParallel, record_->parallel);
  SetSelection(kTangentialAxis, record_->tangentialAxis);
  SetString(kNameEdit, record_->path);
  ShowNameMatch(this, kNameEdit, kNameDisplay);
  return 1;
}

// Keeps the shown match in step with the typing, so that OK judges the name the user sees.
int32_t ArrangeDialog::EditChanged(int32_t id) {
  if (id == kNameEdit) ShowNameMatch(this, kNameEdit, kNameDisplay);
  return 1;
}

// The check box and the axis go into the record on any command, but the path waits for OK, since a
// half-typed name need not belong to a spline.
int32_t ArrangeDialog::OnCommand(int32_t id) {
  // Folds any nonzero state into 1, so the record holds just 0 or 1.
  record_->parallel = DialogWindow::GetCheck(kParallel) ? 1 : 0;
  ReadCombo(this, kTangentialAxis, &record_->tangentialAxis);
  if (id == kIdOk) GetSplineNameField(this, kNameDisplay, kNameEdit, record_->path);
  return 1;
}

int32_t RunArrangeDialog(Document* document, DialogWindow* parent) {
  ArrangeDialog dialog(&arrangeSettings);
  // The final 1, which the other openers leave out, makes this dialog open even when option
  // dialogs are switched off.
  return OpenModellingDialog(&dialog, &arrangeSettings, int32_t(sizeof arrangeSettings), document, parent, 1);
}

// ---------------------------------------------------------------- Centre

CentreDialog::CentreDialog(CentreSettings* record) : ValueDialog(kCentreTemplate), record_(record) {}

// Closes while preview_ still exists, since DrawItem blits from it.
CentreDialog::~CentreDialog() {
  Close();
}

int32_t CentreDialog::InitValues() {
  SetSelection(kModeX, record_->xMode);
  SetSelection(kModeY, record_->yMode);
  SetSelection(kModeZ, record_->zMode);
  int32_t width = 0, height = 0;
  // The bitmap takes its size from the dialog item, so it can be made only here and not in the
  // constructor. Without a rectangle or a bitmap the answer is 0 and nothing is drawn.
  if (!GetItemRect(kPreview, nullptr, nullptr, &width, &height) || !preview_.Init(width, height, 24)) return 0;
  DrawCentrePreview(&preview_, *record_);
  RedrawItem(kPreview);
  return 1;
}

void CentreDialog::DrawItem(int32_t item) {
  if (item == kPreview) preview_.Blit(this, item);
}

// Ignores the id and compares the modes before and after reading the combos. A command that
// changes no mode, such as a plain OK, thus causes no redraw.
int32_t CentreDialog::OnCommand(int32_t) {
  const CentreSettings shown = *record_;
  ReadCombo(this, kModeX, &record_->xMode);
  ReadCombo(this, kModeY, &record_->yMode);
  ReadCombo(this, kModeZ, &record_->zMode);
  if (shown.xMode != record_->xMode || shown.yMode != record_->yMode || shown.zMode != record_->zMode) {
    // The bitmap is redrawn before the item is invalidated, because DrawItem merely copies what
    // the bitmap holds.
    DrawCentrePreview(&preview_, *record_);
    RedrawItem(kPreview);
  }
  return 1;
}

int32_t RunCentreDialog(Document* document, DialogWindow* parent) {
  CentreDialog dialog(&centreSettings);
  return OpenModellingDialog(&dialog, &centreSettings, int32_t(sizeof centreSettings), document, parent);
}

// ---------------------------------------------------------------- Randomise

RandomiseDialog::RandomiseDialog(RandomiseSettings* record) : ValueDialog(kRandomiseTemplate), record_(record) {}

RandomiseDialog::~RandomiseDialog() {
  Close();
}

int32_t RandomiseDialog::InitValues() {
  SetMeterVector(kMoveX, kMoveY, kMoveZ, record_->move);
  SetRealVector(kScaleX, kScaleY, kScaleZ, record_->scale);
  SetDegreeVector(kRotateH, kRotateP, kRotateB, record_->rotation);
  return 1;
}

int32_t RandomiseDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  // Negative ranges are allowed: the offset is spread evenly to both sides, so the sign only
  // mirrors it.
  CheckMeterVector(kMoveX, kMoveY, kMoveZ, &record_->move, kWithin, -kLargest, kLargest);
  // The range s stands for factors from 1/s to s, so 1 is the neutral and lowest value: 2 means
  // 0.5 to 2.
  CheckRealVector(kScaleX, kScaleY, kScaleZ, &record_->scale, kWithin, 1, kLargest);
  CheckDegreeVector(kRotateH, kRotateP, kRotateB, &record_->rotation, kWithin, -kLargest, kLargest);
  return 1;
}

int32_t RunRandomiseDialog(Document* document, DialogWindow* parent) {
  RandomiseDialog dialog(&randomiseSettings);
  return OpenModellingDialog(&dialog, &randomiseSettings, int32_t(sizeof randomiseSettings), document, parent);
}

// ---------------------------------------------------------------- Duplicate

DuplicateDialog::DuplicateDialog(DuplicateSettings* record) : ValueDialog(kDuplicateTemplate), record_(record) {}

DuplicateDialog::~DuplicateDialog() {
  Close();
}

int32_t DuplicateDialog::InitValues() {
  SetLongText(kCopies, record_->copies);
  SetMeterVector(kCopyMoveX, kCopyMoveY, kCopyMoveZ, record_->move);
  SetRealVector(kCopyScaleX, kCopyScaleY, kCopyScaleZ, record_->scale);
  SetDegreeVector(kCopyRotateH, kCopyRotateP, kCopyRotateB, record_->rotation);
  return 1;
}

int32_t DuplicateDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  // At least one copy is required, as the command returns a group of them; both 1 and 10000 are
  // accepted.
  CheckLong(kCopies, &record_->copies, kWithin, 1, kMostCopies);
  CheckMeterVector(kCopyMoveX, kCopyMoveY, kCopyMoveZ, &record_->move, kWithin, -kLargest, kLargest);
  // Zero itself is excluded, but values below 1 are fine, unlike in Randomise: the scale is that
  // of the last copy, so 0.5 makes the copies of an unscaled object shrink towards half size.
  CheckRealVector(kCopyScaleX, kCopyScaleY, kCopyScaleZ, &record_->scale, kAboveAtMost, 0,
                  kLargest);
  CheckDegreeVector(kCopyRotateH, kCopyRotateP, kCopyRotateB, &record_->rotation, kWithin, -kLargest, kLargest);
  return 1;
}

int32_t RunDuplicateDialog(Document* document, DialogWindow* parent) {
  DuplicateDialog dialog(&duplicateSettings);
  return OpenModellingDialog(&dialog, &duplicateSettings, int32_t(sizeof duplicateSettings), document, parent);
}

}  // namespace vorlan
