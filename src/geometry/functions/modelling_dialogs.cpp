/*
 * Lets the user edit and check the run-wide records of four modelling commands. A Run function
 * opens its dialog over the record or, with option dialogs off, answers for the stored record
 * without one. In a dialog, InitValues fills the items from the record and OnCommand copies the
 * combos and check boxes back on each command, but the number fields only on OK, where a failed
 * check keeps the dialog open. Subdivide and Crumple also measure the active tree against the
 * element bound. Deform keeps two function plots in step with what is typed.
 */
#include "geometry/functions/modelling_dialogs.h"

#include "geometry/functions/deform_plot.h"
#include "geometry/functions/modelling_settings.h"
#include "geometry/functions/subdivide.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/tags/tag_dialogs.h"

namespace vorlan {

namespace {

constexpr int32_t kSubdivideTemplate = 112, kCrumpleTemplate = 109, kDeformTemplate = 113, kWrapTemplate = 114;
constexpr int32_t kTooManySubdivisions = 4545;
constexpr int32_t kAnglesMustDiffer = 4578;

using enum RangeCheck;
constexpr double kLargest = 10000000.0;

using namespace dialog_ids::ModellingDialogs;

// Crumple.
constexpr int32_t kMaxCrumpleSubdivisions = 8;

// Deform.
struct FunctionItems {
  int32_t function, frequency, phase, plot;
};
// The plot ids run against the combo ids: the first function has the lower combo id, 1027, but the
// higher plot id, 1160.
constexpr FunctionItems kSecondItems{1029, 1041, 1042, 1159};
constexpr FunctionItems kFirstItems{1027, 1039, 1040, 1160};
// Here, in FieldsOf and in Plot, 1 picks the first function and 0 the second, so the loops over
// {1, 0} handle the first function first.
const FunctionItems& ItemsOf(int32_t which) { return which ? kFirstItems : kSecondItems; }
struct FunctionFields {
  int32_t* function;
  float* frequency;
  float* phase;
};
// The pointers lead into s itself, so s must outlive them. Typed passes its own copy and leaves
// the record alone; OnCommand passes the record and so changes it.
FunctionFields FieldsOf(DeformSettings& s, int32_t which) {
  if (which) return {&s.firstFunction, &s.firstFrequency, &s.firstPhase};
  return {&s.secondFunction, &s.secondFrequency, &s.secondPhase};
}

// Wrap.
constexpr double kLargestLatitude = 90.0;

// The size check of Subdivide and Crumple: message 4545 when the tree would
// pass the element bound.
int32_t SubdivisionsAllowed(DialogWindow* window, SceneObject* active, int32_t steps) {
  if (TreeSubdivisionsFit(active, steps)) return 1;
  ShowMessage(window, kTooManySubdivisions);
  return 0;
}

// The size check inside a dialog: a refusal keeps it open on the field.
void CheckSubdivisionSize(ValueDialog* dialog, SceneObject* active, int32_t steps) {
  // A check that failed earlier already keeps the dialog open, so the tree is not measured and
  // message 4545 does not follow the first complaint.
  if (dialog->GetResult() == kCheckFailed || SubdivisionsAllowed(dialog, active, steps)) return;
  dialog->FocusItem(kSubdivisions);
  dialog->FailCheck();
}

SceneObject* ActiveObjectOf(Document* document) {
  return document ? document->GetActiveObject() : nullptr;
}

}  // namespace

int32_t OpenModellingDialog(ValueDialog* dialog, void* record, int32_t size, Document* document,
                            DialogWindow* parent, int32_t always) {
  // This 1 means that no dialog was needed, not that the record was checked. That is why Subdivide
  // and Crumple test the size themselves before they get here.
  if (!always && !OptionDialogsOn()) return 1;
  return RunTagDialog(dialog, record, size, document, parent);
}

// ---------------------------------------------------------------- Subdivide

SubdivideDialog::SubdivideDialog(SubdivideSettings* record, SceneObject* active)
    : ValueDialog(kSubdivideTemplate), record_(record), active_(active) {}

// Closed here, while the object is still a SubdivideDialog: once the base destructor runs, virtual
// calls no longer reach the overrides of this class.
SubdivideDialog::~SubdivideDialog() {
  Close();
}

int32_t SubdivideDialog::InitValues() {
  SetLongText(kSubdivisions, record_->subdivisions);
  return 1;
}

int32_t SubdivideDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  // The range alone does not bound the result: a step makes four quadrangles of one, so 8 steps
  // make 65536 of each. The tree is therefore measured too, but only once the number itself has
  // passed.
  if (CheckLong(kSubdivisions, &record_->subdivisions, kWithin, 1, 8)) {
    CheckSubdivisionSize(this, active_, record_->subdivisions);
  }
  return 1;
}

int32_t RunSubdivideDialog(Document* document, DialogWindow* parent) {
  SceneObject* active = ActiveObjectOf(document);
  // The tree may have grown, or another object become active, since the stored number was
  // accepted, so the size is tested again. The message goes to the parent, as there is no dialog
  // to show it.
  if (!OptionDialogsOn()) return SubdivisionsAllowed(parent, active, subdivideSettings.subdivisions);
  SubdivideDialog dialog(&subdivideSettings, active);
  return OpenModellingDialog(&dialog, &subdivideSettings, int32_t(sizeof subdivideSettings), document, parent);
}

// ---------------------------------------------------------------- Crumple

CrumpleDialog::CrumpleDialog(CrumpleSettings* record, SceneObject* active)
    : ValueDialog(kCrumpleTemplate), record_(record), active_(active) {}

CrumpleDialog::~CrumpleDialog() {
  Close();
}

void CrumpleDialog::ShowMode() {
  // Anything but radial counts as axial here, so Y and Z stay open for it.
  const bool axial = record_->mode != CRUMPLE_RADIAL;
  EnableItem(kMoveY, axial);
  EnableItem(kMoveZ, axial);
}

int32_t CrumpleDialog::InitValues() {
  SetMeterVector(kMoveX, kMoveY, kMoveZ, record_->move);
  SetCheck(kInsideAndOutside, record_->insideAndOutside);
  SetSelection(kCrumpleMode, record_->mode);
  SetLongText(kSubdivisions, record_->subdivisions);
  ShowMode();
  return 1;
}

int32_t CrumpleDialog::OnCommand(int32_t id) {
  const int32_t mode = DialogWindow::GetSelection(kCrumpleMode);
  // A negative answer means no selection; the stored mode then stays. The mode and the check box
  // reach the record before OK, which only the backup behind Cancel makes harmless.
  if (mode >= 0) record_->mode = mode;
  record_->insideAndOutside = DialogWindow::GetCheck(kInsideAndOutside) ? 1 : 0;
  ShowMode();
  if (id != kIdOk) return 1;
  // Zero subdivisions are allowed here, unlike in Subdivide. The checks are chained: a bad count
  // leaves the move unread, and the tree is measured only when both have passed.
  if (CheckLong(kSubdivisions, &record_->subdivisions, kWithin, 0, kMaxCrumpleSubdivisions) &&
      CheckMeterVector(kMoveX, kMoveY, kMoveZ, &record_->move, kWithin, -kLargest, kLargest)) {
    CheckSubdivisionSize(this, active_, record_->subdivisions);
  }
  return 1;
}

int32_t RunCrumpleDialog(Document* document, DialogWindow* parent) {
  SceneObject* active = ActiveObjectOf(document);
  if (!OptionDialogsOn()) return SubdivisionsAllowed(parent, active, crumpleSettings.subdivisions);
  CrumpleDialog dialog(&crumpleSettings, active);
  return OpenModellingDialog(&dialog, &crumpleSettings, int32_t(sizeof crumpleSettings), document, parent);
}

// ---------------------------------------------------------------- Deform

DeformDialog::DeformDialog(DeformSettings* record) : ValueDialog(kDeformTemplate), record_(record) {}

// The window closes before the plot bitmaps are destroyed, because DrawItem reads them; members go
// only after this body has ended.
DeformDialog::~DeformDialog() {
  Close();
}

int32_t DeformDialog::InitValues() {
  for (int32_t which : {1, 0}) {
    const FunctionItems& items = ItemsOf(which);
    int32_t width = 0, height = 0;
    // Each bitmap takes the size of its dialog item. Without the item or the bitmap there is
    // nothing to draw into, so the start is given up with 0.
    if (!GetItemRect(items.plot, nullptr, nullptr, &width, &height) || !Plot(which).Init(width, height, 24)) {
      return 0;
    }
    const FunctionFields fields = FieldsOf(*record_, which);
    SetSelection(items.function, *fields.function);
    SetReal(items.frequency, *fields.frequency);
    SetPercent(items.phase, *fields.phase);
  }
  SetSelection(kDeformMode, record_->mode);
  SetReal(kAmplitude, record_->amplitude);
  // The plots come last because Typed reads the amplitude, frequencies and phases back from the
  // items filled above.
  RedrawPlot(1);
  RedrawPlot(0);
  return 1;
}

DeformSettings DeformDialog::Typed() {
  // The mode and the functions come from this copy, and so do an amplitude or phase that cannot be
  // read. A frequency never falls back to the stored value: while 0.5 is being typed, the leading
  // 0 draws with frequency 1.
  DeformSettings typed = *record_;
  float amplitude = 0;
  if (GetReal(kAmplitude, &amplitude)) typed.amplitude = amplitude;
  for (int32_t which : {1, 0}) {
    const FunctionItems& items = ItemsOf(which);
    const FunctionFields fields = FieldsOf(typed, which);
    float value = 0;
    // A frequency not (yet) above 0 draws as 1.
    *fields.frequency = GetReal(items.frequency, &value) && value > 0.0f ? value : 1.0f;
    if (GetPercent(items.phase, &value)) *fields.phase = value;
  }
  return typed;
}

void DeformDialog::RedrawPlot(int32_t which) {
  // Only the bitmap is drawn here; it reaches the window when DrawItem copies it, so a mere
  // repaint evaluates no function.
  DrawDeformPlot(&Plot(which), Typed(), which);
  RedrawItem(ItemsOf(which).plot);
}

void DeformDialog::DrawItem(int32_t item) {
  for (int32_t which : {1, 0}) {
    if (item == ItemsOf(which).plot) Plot(which).Blit(this, item);
  }
}

int32_t DeformDialog::EditChanged(int32_t id) {
  for (int32_t which : {1, 0}) {
    const FunctionItems& items = ItemsOf(which);
    // Only the plot whose own field changed is drawn again; typing an amplitude redraws neither.
    if (id == items.frequency || id == items.phase) RedrawPlot(which);
  }
  return 1;
}

int32_t DeformDialog::OnCommand(int32_t id) {
  const int32_t mode = DialogWindow::GetSelection(kDeformMode);
  if (mode >= 0) record_->mode = mode;
  for (int32_t which : {1, 0}) {
    const int32_t function = DialogWindow::GetSelection(ItemsOf(which).function);
    // Stored before the plots are redrawn below, since Typed takes the functions from the record
    // and not from the combos.
    if (function >= 0) *FieldsOf(*record_, which).function = function;
  }
  if (id == kIdOk) {
    // An amplitude of 0 is refused because it scales every displacement to nothing; a negative one
    // passes and moves the points the other way.
    CheckReal(kAmplitude, &record_->amplitude, kDiffers, 0, 0);
    for (int32_t which : {1, 0}) {
      const FunctionItems& items = ItemsOf(which);
      const FunctionFields fields = FieldsOf(*record_, which);
      CheckReal(items.frequency, fields.frequency, kAbove, 0, 0);
      CheckPercent(items.phase, fields.phase, kWithin, -kLargest, kLargest);
    }
  }
  RedrawPlot(1);
  RedrawPlot(0);
  return 1;
}

int32_t RunDeformDialog(Document* document, DialogWindow* parent) {
  DeformDialog dialog(&deformSettings);
  return OpenModellingDialog(&dialog, &deformSettings, int32_t(sizeof deformSettings), document, parent);
}

// ---------------------------------------------------------------- Wrap

WrapDialog::WrapDialog(WrapSettings* record) : ValueDialog(kWrapTemplate), record_(record) {}

WrapDialog::~WrapDialog() {
  Close();
}

void WrapDialog::ShowMode() {
  const bool spherical = record_->mode != WRAP_CYLINDRICAL;
  EnableItem(kLatitudeStart, spherical);
  EnableItem(kLatitudeEnd, spherical);
}

int32_t WrapDialog::InitValues() {
  SetSelection(kWrapMode, record_->mode);
  SetDegree(kLongitudeStart, record_->longitudeStart);
  SetDegree(kLongitudeEnd, record_->longitudeEnd);
  SetDegree(kLatitudeStart, record_->latitudeStart);
  SetDegree(kLatitudeEnd, record_->latitudeEnd);
  SetMeter(kRadius, record_->radius);
  SetMeterVector(kMoveX, kMoveY, kMoveZ, record_->movement);
  ShowMode();
  return 1;
}

int32_t WrapDialog::EditChanged(int32_t id) {
  // Typing a latitude means the sphere.
  if ((id == kLatitudeStart || id == kLatitudeEnd) && record_->mode != WRAP_SPHERICAL) {
    // The record changes first, because ShowMode reads the mode from it to enable the latitude
    // fields.
    record_->mode = WRAP_SPHERICAL;
    SetSelection(kWrapMode, WRAP_SPHERICAL);
    ShowMode();
  }
  return 1;
}

int32_t WrapDialog::OnCommand(int32_t id) {
  const int32_t mode = DialogWindow::GetSelection(kWrapMode);
  if (mode >= 0) record_->mode = mode;
  ShowMode();
  if (id != kIdOk) return 1;
  WrapSettings& s = *record_;
  CheckDegree(kLongitudeStart, &s.longitudeStart, kWithin, -kLargest, kLargest);
  CheckDegree(kLongitudeEnd, &s.longitudeEnd, kWithin, -kLargest, kLargest);
  if (s.mode == WRAP_SPHERICAL) {
    CheckDegree(kLatitudeStart, &s.latitudeStart, kWithin, -kLargestLatitude, kLargestLatitude);
    CheckDegree(kLatitudeEnd, &s.latitudeEnd, kWithin, -kLargestLatitude, kLargestLatitude);
  } else {
    // Unused by the cylinder, yet still told apart below.
    float angle = 0;
    // Read without a range check, so a bad latitude raises no message in cylindrical mode; an
    // unreadable one leaves the stored angle for the comparison below.
    if (GetDegree(kLatitudeStart, &angle)) s.latitudeStart = angle;
    if (GetDegree(kLatitudeEnd, &angle)) s.latitudeEnd = angle;
  }
  CheckMeter(kRadius, &s.radius, kAboveAtMost, 0, kLargest);
  CheckMeterVector(kMoveX, kMoveY, kMoveZ, &s.movement, kWithin, -kLargest, kLargest);
  // The angles are compared only when each field was accepted, so one OK does not bring a second
  // message on top of the first.
  if (GetResult() == kCheckFailed) return 1;
  // Longitudes that are equal would send every point to the same angle, whatever its place across
  // the box. The comparison is exact, so the slightest difference passes.
  if (s.longitudeStart == s.longitudeEnd || s.latitudeStart == s.latitudeEnd) {
    ShowMessage(this, kAnglesMustDiffer);
    // When both pairs are equal, the longitude is put right first; the latitude shows up at the
    // next OK.
    FocusItem(s.longitudeStart == s.longitudeEnd ? kLongitudeEnd : kLatitudeEnd);
    FailCheck();
  }
  return 1;
}

int32_t RunWrapDialog(Document* document, DialogWindow* parent) {
  WrapDialog dialog(&wrapSettings);
  return OpenModellingDialog(&dialog, &wrapSettings, int32_t(sizeof wrapSettings), document, parent);
}

}  // namespace vorlan
