/*
 * Moves generator settings between their records and the dialog fields that edit them. InitValues
 * fills the fields, and OnCommand writes checked entries back into the same record, which the page
 * points to but does not own. OnCommand answers 1 even for a refused entry; the refusal is carried
 * by the dialog's check result instead. Item numbers belong to one page's template, so the same
 * number can be different fields: 1053 is the interpolation combo of the loft page and the end
 * steps of the caps page.
 */
#include "geometry/generators/generator_pages.h"

#include "geometry/spline/spline_data.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

using enum RangeCheck;
// Ten million is exactly representable as a float, so the limit itself survives being stored in a
// record.
constexpr double kMaxValue = 10000000.0;
constexpr double kPi = 3.141592653589793;
constexpr int32_t kSelectSpline = 6177;

bool IsLeave(int32_t id) {
  return id == kIdOk || id == kIdLeavePage;
}

// Starts from 0 and folds any other state to 1, so the record holds just 0 or 1.
void ReadCheck(ValueDialog* d, int32_t item, int32_t* out) {
  int32_t state = 0;
  d->GetCheck(item, &state);
  *out = state ? 1 : 0;
}

// Searches the application's active document by best match, so a partial name can find its object.
// An empty name finds nothing and is never looked up.
SceneObject* NamedObject(const char* name) {
  Document* document = ActiveDocument();
  return document && name[0] ? document->FindObjectBestMatch(name) : nullptr;
}

// The field must name a spline object of the active document.
int32_t CheckSplineName(ValueDialog* d, int32_t item, char* out) {
  // After an earlier refusal the field is neither read nor complained about, which keeps it to one
  // message per attempt. Otherwise the typed text reaches the record before it is judged, so a
  // refused name is stored as well.
  if (d->GetResult() == kCheckFailed) return 0;
  d->GetString(item, out, kCommandNameLength);
  SceneObject* found = NamedObject(out);
  if (found && found->GetType() == OBJECT_SPLINE) return 1;
  ShowMessage(d, kSelectSpline);
  d->FailCheck();
  d->FocusItem(item);
  return 0;
}

}  // namespace

ExtrudePage::ExtrudePage(ExtrudeSettings* record) : record_(record) {}
// Close is called here rather than left to the base destructor, because virtual calls still reach
// this class's overrides at this point.
ExtrudePage::~ExtrudePage() { Close(); }
int32_t ExtrudePage::GetTemplate() { return 147; }

int32_t ExtrudePage::InitValues() {
  SetString(1006, record_->name);
  SetLongText(1038, record_->steps);
  SetMeterVector(27, 28, 1020, record_->path);
  return 1;
}

int32_t ExtrudePage::OnCommand(int32_t id) {
  if (!IsLeave(id)) return 1;
  // The value of the chain is dropped; what counts is the short circuit. If the steps are refused,
  // the name has been handled already and the path is not looked at.
  CheckString(1006, record_->name, kCommandNameLength) && CheckLong(1038, &record_->steps, kWithin, 1, 10000) &&
      CheckRealVector(27, 28, 1020, &record_->path, kWithin, -kMaxValue, kMaxValue);
  return 1;
}

LathePage::LathePage(LatheSettings* record) : record_(record) {}
LathePage::~LathePage() { Close(); }
int32_t LathePage::GetTemplate() { return 146; }

int32_t LathePage::InitValues() {
  SetString(1006, record_->name);
  SetLongText(1038, record_->subdivisions);
  SetReal(1097, record_->scaling);
  SetMeter(1010, record_->movement);
  SetDegree(1016, record_->rotation);
  return 1;
}

int32_t LathePage::OnCommand(int32_t id) {
  if (!IsLeave(id)) return 1;
  LatheSettings& r = *record_;
  // The step test below needs both numbers stored and valid, and the lower limit of 1 keeps its
  // divisor from being zero. A turn of 270 degrees is about 4.71 radians: 1 subdivision is
  // refused, while 2 give 2.36 and pass.
  if (!(CheckLong(1038, &r.subdivisions, kWithin, 1, 10000) && CheckMeter(1097, &r.scaling, kWithin, 0, kMaxValue) &&
        CheckReal(1010, &r.movement, kWithin, -kMaxValue, kMaxValue) &&
        CheckDegree(1016, &r.rotation, kWithin, -kMaxValue, kMaxValue) &&
        CheckString(1006, r.name, kCommandNameLength)))
    return 1;
  // A step of half a turn or more has no shape; a negative turn never trips this.
  if (double(r.rotation) / double(r.subdivisions) >= kPi) {
    ShowMessage(this, 4124);
    // The values are in the record by now; failing the check is what keeps the page open.
    FailCheck();
  }
  return 1;
}

LoftPage::LoftPage(LoftSettings* record) : record_(record) {}
LoftPage::~LoftPage() { Close(); }
int32_t LoftPage::GetTemplate() { return 143; }

int32_t LoftPage::InitValues() {
  SetString(1006, record_->name);
  SetLongText(1038, record_->subdivisions);
  SetSelection(1053, record_->interpolation);
  return 1;
}

int32_t LoftPage::OnCommand(int32_t id) {
  int32_t index = 0;
  // An index outside the range leaves the record's interpolation alone. The test relies on the
  // interpolation constants being consecutive and in the combo's order.
  if (GetSelection(1053, &index) && index >= SPL_LINEAR && index <= SPL_HERMITE) record_->interpolation = index;
  if (!IsLeave(id)) return 1;
  CheckString(1006, record_->name, kCommandNameLength) &&
      CheckLong(1038, &record_->subdivisions, kWithin, 1, 10000);
  return 1;
}

SkinPage::SkinPage(SkinSettings* record) : record_(record) {}
SkinPage::~SkinPage() { Close(); }
int32_t SkinPage::GetTemplate() { return 159; }

int32_t SkinPage::InitValues() {
  SetString(1006, record_->name);
  return 1;
}

int32_t SkinPage::OnCommand(int32_t id) {
  if (IsLeave(id)) CheckString(1006, record_->name, kCommandNameLength);
  return 1;
}

PathPage::PathPage(PathSettings* record) : record_(record) {}
PathPage::~PathPage() { Close(); }
int32_t PathPage::GetTemplate() { return 144; }

// Reads the field, not the record, so the field must be filled first. An object of whatever type
// is shown; whether it is a spline is tested on leaving the page.
void PathPage::UpdateLabel(int32_t field, int32_t label) {
  char text[kCommandNameLength] = {};
  GetString(field, text, kCommandNameLength);
  SceneObject* found = NamedObject(text);
  SetString(label, found ? found->GetName() : "");
}

// Decides from the record, so a changed scaling path has to be stored before this is called.
void PathPage::UpdateEnabling() {
  const bool free = record_->scalingPathName[0] == 0;
  EnableItem(1097, free);
  EnableItem(1016, free);
  EnableItem(1024, free);
}

int32_t PathPage::InitValues() {
  SetString(1006, record_->name);
  SetString(1146, record_->pathName);
  SetString(1147, record_->scalingPathName);
  UpdateLabel(1146, 1177);
  UpdateLabel(1147, 1178);
  SetCheck(1024, record_->parallelMovement);
  SetReal(1097, record_->scaling);
  SetDegree(1016, record_->rotation);
  UpdateEnabling();
  return 1;
}

int32_t PathPage::OnCommand(int32_t id) {
  ReadCheck(this, 1024, &record_->parallelMovement);
  if (!IsLeave(id)) return 1;
  PathSettings& r = *record_;
  // The path is required, while the scaling path may be empty and is checked as a spline name only
  // when it holds text.
  if (!CheckString(1006, r.name, kCommandNameLength) || !CheckSplineName(this, 1146, r.pathName)) return 1;
  GetString(1147, r.scalingPathName, kCommandNameLength);
  if (r.scalingPathName[0] && !CheckSplineName(this, 1147, r.scalingPathName)) return 1;
  CheckMeter(1097, &r.scaling, kWithin, 0, kMaxValue) && CheckDegree(1016, &r.rotation, kWithin, -kMaxValue, kMaxValue);
  return 1;
}

int32_t PathPage::EditChanged(int32_t id) {
  if (id == 1146) UpdateLabel(1146, 1177);
  if (id == 1147) {
    // Stored at each edit because UpdateEnabling reads the record. The path name in 1146 controls
    // no other field and waits until the page is left.
    GetString(1147, record_->scalingPathName, kCommandNameLength);
    UpdateLabel(1147, 1178);
    UpdateEnabling();
  }
  return 1;
}

PipePage::PipePage(PipeSettings* record) : record_(record) {}
PipePage::~PipePage() { Close(); }
int32_t PipePage::GetTemplate() { return 269; }

int32_t PipePage::InitValues() {
  SetString(1006, record_->name);
  SetLongText(1098, record_->subdivisions);
  SetReal(1042, record_->endScaling);
  SetMeter(1003, record_->radius);
  return 1;
}

int32_t PipePage::OnCommand(int32_t id) {
  if (!IsLeave(id)) return 1;
  PipeSettings& r = *record_;
  // Three subdivisions are the fewest that enclose an area. The radius must be above 0, whereas an
  // end scaling of 0 is accepted.
  CheckString(1006, r.name, kCommandNameLength) && CheckLong(1098, &r.subdivisions, kWithin, 3, 10000) &&
      CheckMeter(1042, &r.endScaling, kWithin, 0, kMaxValue) && CheckReal(1003, &r.radius, kAboveAtMost, 0, kMaxValue);
  return 1;
}

CapsPage::CapsPage(CapsSettings* record) : record_(record) {}
CapsPage::~CapsPage() { Close(); }
int32_t CapsPage::GetTemplate() { return 453; }

int32_t CapsPage::InitValues() {
  const CapsSettings& c = *record_;
  SetSelection(1380, c.contour);
  SetSelection(1381, c.form);
  SetCheck(1051, c.closeStart);
  SetCheck(1052, c.closeEnd);
  SetCheck(1054, c.roundStart);
  SetCheck(1055, c.roundEnd);
  SetCheck(1056, c.hullInwards);
  SetCheck(1057, c.holeInwards);
  SetLongText(1050, c.stepsStart);
  SetLongText(1053, c.stepsEnd);
  SetMeter(1101, c.radiusStart);
  SetMeter(1004, c.radiusEnd);
  UpdateEnabling();
  return 1;
}

void CapsPage::UpdateEnabling() {
  const bool start = record_->roundStart != 0, end = record_->roundEnd != 0;
  EnableItem(1050, start);
  EnableItem(1101, start);
  EnableItem(1053, end);
  EnableItem(1004, end);
  // Contour, form and the two inwards options are shared by both ends, so they stay enabled while
  // either end is rounded.
  for (int32_t item : {1380, 1381, 1056, 1057}) EnableItem(item, start || end);
}

int32_t CapsPage::OnCommand(int32_t id) {
  CapsSettings& c = *record_;
  int32_t index = 0;
  if (GetSelection(1380, &index) && index >= CONTOUR_BLOW_OUT && index <= CONTOUR_CONSTRAIN) c.contour = index;
  if (GetSelection(1381, &index) && index >= ROUND_LINEAR && index <= ROUND_ENGRAVED) c.form = index;
  ReadCheck(this, 1051, &c.closeStart);
  ReadCheck(this, 1052, &c.closeEnd);
  ReadCheck(this, 1054, &c.roundStart);
  ReadCheck(this, 1055, &c.roundEnd);
  ReadCheck(this, 1056, &c.hullInwards);
  ReadCheck(this, 1057, &c.holeInwards);
  // Has to follow the ReadCheck calls, since it looks at the Round flags in the record.
  UpdateEnabling();
  if (!IsLeave(id)) return 1;
  // These four are checked whether or not their end is rounded. Zero steps are allowed, as the
  // rounding counts them as one.
  CheckLong(1050, &c.stepsStart, kWithin, 0, 100) && CheckLong(1053, &c.stepsEnd, kWithin, 0, 100) &&
      CheckReal(1101, &c.radiusStart, kAboveAtMost, 0, kMaxValue) && CheckReal(1004, &c.radiusEnd, kAboveAtMost, 0, kMaxValue);
  return 1;
}

// The box is ticked first because OnCommand reads it back into the record and enables fields from
// there. Typing in 1053 ticks 1055, roundEnd becomes 1 and 1004 is enabled. The ids passed on are
// field ids, not leave ids, so half-typed numbers are not checked.
int32_t CapsPage::EditChanged(int32_t id) {
  if (id == 1053 || id == 1004) SetCheck(1055, 1);
  if (id == 1050 || id == 1101) SetCheck(1054, 1);
  OnCommand(id);
  return 1;
}

}  // namespace vorlan
