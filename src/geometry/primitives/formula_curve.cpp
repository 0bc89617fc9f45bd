/*
 * Samples three formulas in t and joins the results into an open linear spline. The dialog edits
 * the shared formulaDefaults record, and the command then builds the curve from that same record,
 * so entries carry over to the next run. Until FillFormulaDefaults or the dialog has filled the
 * record, dt is 0 and no curve results.
 */
#include "geometry/primitives/formula_curve.h"

#include <cmath>

#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "platform/math/formula_parser.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/tags/tag_dialogs.h"

namespace vorlan {

FormulaDefaults formulaDefaults;

namespace {

using namespace dialog_ids::FormulaDialog;
using enum RangeCheck;
constexpr int32_t kDialogTemplate = 320;
constexpr int32_t kNameString = 6393;
constexpr double kMaxValue = 10000000.0;
constexpr double kMaxCoordinate = 1000000.0;
constexpr double kMaxPoints = 1000000000.0;

// NaN would pass any clamp unchanged.
float Coordinate(float v) {
  if (std::isnan(v)) return 0.0f;
  // Infinite results land on the bounds, so one bad sample cannot put a point beyond 1000000.
  return float(std::fmax(-kMaxCoordinate, std::fmin(kMaxCoordinate, double(v))));
}

}  // namespace

void FillFormulaDefaults(FormulaDefaults* record) {
  *record = FormulaDefaults{};
  StrCopyBounded(record->name, GetResString(kNameString), kCommandNameLength);
  StrCopyBounded(record->x, "100.0*t", kFormulaTextLength);
  StrCopyBounded(record->y, "100.0*Sin(t*pi)", kFormulaTextLength);
  StrCopyBounded(record->z, "0.0", kFormulaTextLength);
  record->tMin = -1.0f;
  record->tMax = 1.0f;
  record->dt = 0.05f;
}

SplineObject* BuildFormulaCurve(const FormulaDefaults& record) {
  FormulaParser parsers[3];
  // Turns away zero and negative steps before the division below.
  if (record.dt <= 0.001f) return nullptr;
  // In double: a wide range over a small step must not overflow the count.
  const double count = std::floor((double(record.tMax) - record.tMin + 0.0001) / record.dt) + 1.0;
  // The 0.0001 in the count saves a last step that rounding leaves just short of tMax: the
  // defaults give floor(2.0001 / 0.05) + 1 = 41 points from -1 to 1. The negated test also rejects
  // a NaN count, and the upper bound keeps the cast within int32_t.
  if (!(count >= 1.0 && count <= kMaxPoints)) return nullptr;
  const int32_t n = int32_t(count);
  SplineObject* spline = CreateSplineObject(record.name, n);
  if (!spline) return nullptr;
  float t = 0.0f;
  // The parsers get the address of t, so assigning t in the loop is enough to move all three
  // formulas to the next sample.
  for (FormulaParser& parser : parsers) parser.AddVariable("t", &t);
  const char* texts[3] = {record.x, record.y, record.z};
  Vector* points = spline->GetPoints();
  for (int32_t i = 0; i < n; ++i) {
    // Single precision as the record holds it, so that t lands where the user expects.
    const float step = float(i) * record.dt;
    t = step + record.tMin;
    float value[3] = {};
    bool ok = true;
    // The first formula that fails ends this loop, so a point is written whole or not at all.
    for (int32_t k = 0; k < 3 && ok; ++k) {
      int32_t error = 0;
      ok = parsers[k].Evaluate(texts[k], &error, &value[k], 0, ANGLE_RADIANS, 10) != 0;
    }
    if (ok) points[i] = Vector(Coordinate(value[0]), Coordinate(value[1]), Coordinate(value[2]));
  }
  // Starts from the spline's own data so that settings other than type and closed keep their
  // values.
  SplineData data = spline->data;
  data.type = SPL_LINEAR;
  data.closed = 0;
  SetSplineData(spline, data);
  spline->Update();
  return spline;
}

FormulaDialog::FormulaDialog(FormulaDefaults* record) : ValueDialog(kDialogTemplate), record_(record) {}

FormulaDialog::~FormulaDialog() {
  // Closes while the object is still a FormulaDialog; in the base destructor its overrides would
  // no longer be reached.
  Close();
}

int32_t FormulaDialog::InitValues() {
  SetString(kNameField, record_->name);
  SetString(kXField, record_->x);
  SetString(kYField, record_->y);
  SetString(kZField, record_->z);
  SetReal(kTMinField, record_->tMin);
  SetReal(kTMaxField, record_->tMax);
  SetReal(kDtField, record_->dt);
  return 1;
}

int32_t FormulaDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  FormulaDefaults& r = *record_;
  // The chain stops at the first field that fails, with the fields before it already taken over.
  // The order matters for tMax, whose lower bound is the tMin just read: with tMin at 2, tMax must
  // be above 2.
  CheckString(kNameField, r.name, kCommandNameLength) && CheckString(kXField, r.x, kFormulaTextLength) &&
      CheckString(kYField, r.y, kFormulaTextLength) && CheckString(kZField, r.z, kFormulaTextLength) &&
      CheckMeter(kTMinField, &r.tMin, kWithin, -kMaxValue, kMaxValue) &&
      CheckMeter(kTMaxField, &r.tMax, kAboveAtMost, r.tMin, kMaxValue) &&
      CheckMeter(kDtField, &r.dt, kAboveAtMost, 0.0, kMaxValue);
  return 1;
}

int32_t RunFormulaDialog(Document* document, DialogWindow* parent) {
  if (!OptionDialogsOn()) return 1;
  FormulaDialog dialog(&formulaDefaults);
  return RunTagDialog(&dialog, &formulaDefaults, int32_t(sizeof formulaDefaults), document, parent);
}

// With the option dialogs off, the curve is built at once from the record as it stands.
int32_t CmdFormula(Document* document, DialogWindow* parent) {
  if (!document || !RunFormulaDialog(document, parent)) return 0;
  return InsertCreatedObject(document, BuildFormulaCurve(formulaDefaults), 0);
}

}  // namespace vorlan
