/*
 * Creates the plane curves from one table, kRows, which gives each kind its strings, dialog
 * fields, limits, start values and way of sampling. FillCurveDefaults writes the start values into
 * the shared curveDefaults records, the dialog edits a record in place, and BuildMathCurve reads
 * it to make the spline. Positions link the parts: field i of a row is values[i] of the record,
 * and CurvePoint relies on the same numbering. FillCurveDefaults has to run before a record is
 * used, since the records hold only zeros until then.
 */
#include "geometry/primitives/math_curves.h"

#include <cfloat>
#include <cmath>
#include <numbers>

#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "platform/math/vector.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/tags/tag_dialogs.h"

namespace vorlan {

namespace {

using namespace dialog_ids::MathCurveDialog;
using enum RangeCheck;
constexpr double kMax = 10000000.0;
constexpr double kNoLimit = FLT_MAX;
// Below the int32_t maximum of 2147483647, so a count that passes this limit can be converted.
constexpr double kMaxPoints = 1000000000.0;
constexpr double kPi = std::numbers::pi;
// Must equal the number of points FillLemniscate writes: 15 + 15 + 14 + 14.
constexpr int32_t kLemniscatePoints = 58;

// How a value is shown and read: plain real, length (shown with the unit) or
// angle (radians in the record, degrees in the dialog).
enum FieldKind : int32_t { FIELD_PLAIN, FIELD_LENGTH, FIELD_ANGLE };

// For angles the two limits are in degrees, as typed, while start is in radians, as stored.
struct CurveField {
  int32_t item;
  FieldKind kind;
  RangeCheck compare;
  double low;  // ignored when abovePrevious
  double high;
  bool abovePrevious;  // the lower limit is the field before (w max > w min)
  double start;
};

// How the parameter is sampled: t with 5 samples per unit, w with 10.
enum Sampling : int32_t { SAMPLE_T, SAMPLE_W, SAMPLE_FIXED };

// Describes one curve. The upper end of the parameter range must directly follow the lower one,
// because only the lower one's index is kept.
struct CurveRow {
  MathCurveInfo info;
  Sampling sampling;
  int32_t minIndex;  // of the parameter range in the values
  int32_t fieldCount;
  CurveField fields[kCurveMaxValues];
};

constexpr CurveField kTMin{1242, FIELD_PLAIN, kWithin, -kNoLimit, kNoLimit, false, -2.0};
constexpr CurveField kTMax{1243, FIELD_PLAIN, kAbove, 0, 0, true, 2.0};
constexpr CurveField kLengthA{1165, FIELD_PLAIN, kWithin, -kNoLimit, kNoLimit, false, 200.0};
constexpr CurveField kWMin{1242, FIELD_ANGLE, kWithin, -kMax, kMax, false, 0.0};
constexpr CurveField kWMax{1243, FIELD_ANGLE, kAboveAtMost, 0, kMax, true, 2.0 * kPi};
constexpr CurveField kRadiusR{1165, FIELD_LENGTH, kAboveAtMost, 0.0, kMax, false, 200.0};
constexpr CurveField kRadiusSmall{1166, FIELD_LENGTH, kAboveAtMost, 0.0, kMax, false, 50.0};
constexpr CurveField kDistanceA{1167, FIELD_LENGTH, kWithin, 0.0, kMax, false, 75.0};
constexpr CurveField kSpiralWMin{1244, FIELD_ANGLE, kWithin, -kNoLimit, kNoLimit, false, 0.0};
constexpr CurveField kSpiralWMax{1245, FIELD_ANGLE, kAbove, 0, 0, true, 4.0 * kPi};

// Works on a copy, so the shared field constants keep their own start values.
constexpr CurveField With(CurveField f, double start) {
  f.start = start;
  return f;
}

// Indexed directly by MathCurveKind, so the rows must stay in the order of that enum. Reordering
// the fields of a row also means changing its minIndex and the v[] indices in CurvePoint.
const CurveRow kRows[CURVE_KIND_COUNT] = {
    {{command_ids::kCissoid, 318, 6381}, SAMPLE_T, 0, 3, {kTMin, kTMax, kLengthA}},
    {{command_ids::kStrophoid, 316, 6382}, SAMPLE_T, 0, 3, {kTMin, kTMax, kLengthA}},
    {{command_ids::kLemniscate, 312, 6384}, SAMPLE_FIXED, 0, 1, {kLengthA}},
    {{command_ids::kCycloid, 319, 6385}, SAMPLE_W, 2, 4, {With(kRadiusR, 50.0), With(kDistanceA, 50.0), kWMin, kWMax}},
    {{command_ids::kEpicycloid, 309, 6386}, SAMPLE_W, 3, 5, {kRadiusR, kRadiusSmall, kDistanceA, kWMin, kWMax}},
    {{command_ids::kHypocycloid, 306, 6387}, SAMPLE_W, 3, 5, {kRadiusR, kRadiusSmall, kDistanceA, kWMin, kWMax}},
    {{command_ids::kLogarithmicSpiral, 313, 6389},
     SAMPLE_W,
     2,
     4,
     {{1165, FIELD_LENGTH, kAbove, 0.0, 0.0, false, 100.0},
      {1246, FIELD_LENGTH, kWithin, -kMax, kMax, false, 0.1},
      kSpiralWMin,
      kSpiralWMax}},
    {{command_ids::kHyperbolicSpiral, 310, 6390},
     SAMPLE_W,
     1,
     3,
     {{1165, FIELD_LENGTH, kAbove, 0.0, 0.0, false, 200.0}, With(kWMin, kPi / 6.0), With(kWMax, 4.0 * kPi)}},
    {{command_ids::kArchimedesSpiral, 305, 6391},
     SAMPLE_W,
     1,
     3,
     {{1165, FIELD_LENGTH, kAbove, 0.0, 0.0, false, 25.0}, kSpiralWMin, kSpiralWMax}},
};

CurveDefaults curveDefaults[CURVE_KIND_COUNT];

// The curve at parameter s; v holds the record's values.
void CurvePoint(MathCurveKind kind, const float* v, double s, double* x, double* y) {
  const double t2 = s * s;
  switch (kind) {
    // The size is v[2] because the range takes the first two places. With 200 and s = 2 the point
    // is (200 * 2 * 4 / 5, 200 * 4 / 5) = (320, 160).
    case CURVE_CISSOID:
      *x = v[2] * s * t2 / (t2 + 1.0);
      *y = v[2] * t2 / (t2 + 1.0);
      break;
    case CURVE_STROPHOID:
      *x = v[2] * s * (t2 - 1.0) / (t2 + 1.0);
      *y = v[2] * (t2 - 1.0) / (t2 + 1.0);
      break;
    // With both values at 50 the curve starts at the origin and at s = pi reaches its top at about
    // (157, 100).
    case CURVE_CYCLOID:
      *x = v[0] * s - v[1] * std::sin(s);
      *y = v[0] - v[1] * std::cos(s);
      break;
    case CURVE_EPICYCLOID: {
      // Summed in double before the division. The start values 200 and 50 give sum = 250 and m =
      // 5, so with distance 75 the curve begins at (175, 0). The dialog demands a v[1] above 0,
      // which keeps the division defined.
      const double sum = double(v[0]) + v[1], m = sum / v[1];
      *x = sum * std::cos(s) - v[2] * std::cos(m * s);
      *y = sum * std::sin(s) - v[2] * std::sin(m * s);
      break;
    }
    case CURVE_HYPOCYCLOID: {
      // The start values give difference = 150 and m = 3, so the curve begins at (225, 0).
      const double difference = double(v[0]) - v[1], m = difference / v[1];
      *x = difference * std::cos(s) + v[2] * std::cos(m * s);
      *y = difference * std::sin(s) - v[2] * std::sin(m * s);
      break;
    }
    case CURVE_LOGARITHMIC_SPIRAL: {
      // With 100 and 0.1 the radius grows from 100 at s = 0 to about 351 after two turns.
      const double rho = v[0] * std::exp(double(v[1]) * s);
      *x = rho * std::cos(s);
      *y = rho * std::sin(s);
      break;
    }
    // The radius v[0] / s has no value at s = 0, so that sample is placed at the origin.
    case CURVE_HYPERBOLIC_SPIRAL:
      *x = s == 0.0 ? 0.0 : v[0] * std::cos(s) / s;
      *y = s == 0.0 ? 0.0 : v[0] * std::sin(s) / s;
      break;
    // The radius grows evenly: with 25, each full turn adds about 157.
    case CURVE_ARCHIMEDES_SPIRAL:
      *x = v[0] * s * std::cos(s);
      *y = v[0] * s * std::sin(s);
      break;
    // Reached for the lemniscate, whose points come from FillLemniscate instead.
    default:
      *x = *y = 0.0;
      break;
  }
}

// NaN first: the clamp lets it through.
Vector FinitePoint(double x, double y) {
  Vector p(std::isnan(x) ? 0.0f : float(x), std::isnan(y) ? 0.0f : float(y), 0.0f);
  ClampVector(p);
  return p;
}

// Right loop from the origin and back, then the left loop.
void FillLemniscate(double a, Vector* points) {
  double c[15], s[15];
  for (int32_t k = 0; k < 15; ++k) {
    // Runs from -45 degrees in steps of 3 up to -3 degrees, one half of a loop; mirroring supplies
    // the rest. At -45 degrees the cosine is 0 apart from rounding, and the fmax keeps a tiny
    // negative result away from the square root.
    const double phi = k / 30.0 * kPi / 2.0 - kPi / 4.0;
    const double rho = a * std::sqrt(2.0 * std::fmax(0.0, std::cos(2.0 * phi)));
    c[k] = rho * std::cos(phi);
    s[k] = rho * std::sin(phi);
  }
  int32_t i = 0;
  for (int32_t k = 0; k <= 14; ++k) points[i++] = FinitePoint(c[k], s[k]);
  for (int32_t k = 14; k >= 0; --k) points[i++] = FinitePoint(c[k], -s[k]);
  // Starts at k = 1, as the pass before has just ended at the origin. The last pass stops at k = 1
  // too, because the spline is closed and returns to its first point by itself.
  for (int32_t k = 1; k <= 14; ++k) points[i++] = FinitePoint(-c[k], s[k]);
  for (int32_t k = 14; k >= 1; --k) points[i++] = FinitePoint(-c[k], -s[k]);
}

}  // namespace

const MathCurveInfo& GetMathCurveInfo(MathCurveKind kind) {
  return kRows[kind].info;
}

CurveDefaults* GetCurveDefaults(MathCurveKind kind) {
  return &curveDefaults[kind];
}

void FillCurveDefaults() {
  for (int32_t kind = 0; kind < CURVE_KIND_COUNT; ++kind) {
    const CurveRow& row = kRows[kind];
    CurveDefaults& record = curveDefaults[kind];
    // Clears the values a curve does not use, so none survive from an earlier content.
    record = CurveDefaults{};
    StrCopyBounded(record.name, GetResString(row.info.nameString), kCommandNameLength);
    for (int32_t i = 0; i < row.fieldCount; ++i) record.values[i] = float(row.fields[i].start);
  }
}

SplineObject* BuildMathCurve(MathCurveKind kind, const CurveDefaults& record) {
  const CurveRow& row = kRows[kind];
  // Without meaning for the lemniscate, which has no range; its fixed count means neither number
  // is used.
  const double low = record.values[row.minIndex], high = record.values[row.minIndex + 1];
  // In double: an unbounded range must not overflow the count.
  double count = kLemniscatePoints;
  // A t range of -2 to 2 gives 20 points, and a w range of one full turn gives 62, from 62.8.
  if (row.sampling != SAMPLE_FIXED) count = std::trunc((high - low) * (row.sampling == SAMPLE_T ? 5.0 : 10.0));
  // Written as a negated test so that NaN is refused along with too large a count and a negative
  // one from a reversed range.
  if (!(count >= 0.0 && count <= kMaxPoints)) return nullptr;
  const int32_t n = int32_t(count);
  SplineObject* spline = CreateSplineObject(record.name, n);
  if (!spline) return nullptr;
  Vector* points = spline->GetPoints();
  if (kind == CURVE_LEMNISCATE) {
    FillLemniscate(record.values[0], points);
  } else {
    for (int32_t i = 0; i < n; ++i) {
      // A single sample takes the curve at the start of the range.
      const double s = n == 1 ? low : low + double(i) / (n - 1) * (high - low);
      double x = 0.0, y = 0.0;
      CurvePoint(kind, record.values, s, &x, &y);
      points[i] = FinitePoint(x, y);
    }
  }
  // Changes only the type and the closed flag in a copy, so the other settings from creation are
  // kept. Update comes last, when points and settings are both in place.
  SplineData data = spline->data;
  data.type = SPL_HERMITE;
  data.closed = kind == CURVE_LEMNISCATE ? 1 : 0;
  SetSplineData(spline, data);
  spline->Update();
  return spline;
}

MathCurveDialog::MathCurveDialog(MathCurveKind kind, CurveDefaults* record)
    : ValueDialog(kRows[kind].info.dialogTemplate), kind_(kind), record_(record) {}

MathCurveDialog::~MathCurveDialog() {
  // Closes while this class is still whole; in the base destructor, virtual calls would no longer
  // reach its overrides.
  Close();
}

int32_t MathCurveDialog::InitValues() {
  const CurveRow& row = kRows[kind_];
  SetString(kNameField, record_->name);
  for (int32_t i = 0; i < row.fieldCount; ++i) {
    const CurveField& f = row.fields[i];
    const float v = record_->values[i];
    if (f.kind == FIELD_ANGLE) {
      SetDegree(f.item, v);
    } else if (f.kind == FIELD_LENGTH) {
      SetMeter(f.item, v);
    } else {
      SetReal(f.item, v);
    }
  }
  return 1;
}

// On OK, reads the fields in row order straight into the record and stops at the first one
// refused. Values accepted before it have been stored by then. The return value is 1 in every case
// and so does not tell whether the input was accepted.
int32_t MathCurveDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  const CurveRow& row = kRows[kind_];
  if (!CheckString(kNameField, record_->name, kCommandNameLength)) return 1;
  for (int32_t i = 0; i < row.fieldCount; ++i) {
    const CurveField& f = row.fields[i];
    float* out = &record_->values[i];
    const bool angle = f.kind == FIELD_ANGLE;
    // The previous field has just been stored; the comparison is in the shown unit.
    double low = f.low;
    // The stored minimum is in radians, so it is converted first: a minimum of pi makes the limit
    // about 180. Such a field can never come first in a row, since it looks at values[i - 1].
    if (f.abovePrevious) low = angle ? record_->values[i - 1] * 180.0 / kPi : record_->values[i - 1];
    const int32_t ok = angle ? CheckDegree(f.item, out, f.compare, low, f.high)
                             : CheckReal(f.item, out, f.compare, low, f.high);
    if (!ok) return 1;
  }
  return 1;
}

int32_t RunMathCurveDialog(MathCurveKind kind, Document* document, DialogWindow* parent) {
  if (!OptionDialogsOn()) return 1;
  // The dialog works on the defaults record itself, so confirmed values are what the build reads
  // and what the next dialog starts with.
  CurveDefaults* record = GetCurveDefaults(kind);
  MathCurveDialog dialog(kind, record);
  return RunTagDialog(&dialog, record, int32_t(sizeof *record), document, parent);
}

int32_t CmdMathCurve(MathCurveKind kind, Document* document, DialogWindow* parent) {
  if (!document || !RunMathCurveDialog(kind, document, parent)) return 0;
  return InsertCreatedObject(document, BuildMathCurve(kind, *GetCurveDefaults(kind)), 0);
}

// Gives each curve a dialog function and a command function with the same plain signature, both
// bound to one kind. A new curve needs a line here as well as its enum value, table row, formula
// and header declarations.
#define VORLAN_CURVE_COMMANDS(Name, KIND)                                   \
  int32_t Run##Name##Dialog(Document* document, DialogWindow* parent) {    \
    return RunMathCurveDialog(KIND, document, parent);                     \
  }                                                                        \
  int32_t Cmd##Name(Document* document, DialogWindow* parent) {            \
    return CmdMathCurve(KIND, document, parent);                           \
  }

VORLAN_CURVE_COMMANDS(Cissoid, CURVE_CISSOID)
VORLAN_CURVE_COMMANDS(Strophoid, CURVE_STROPHOID)
VORLAN_CURVE_COMMANDS(Lemniscate, CURVE_LEMNISCATE)
VORLAN_CURVE_COMMANDS(Cycloid, CURVE_CYCLOID)
VORLAN_CURVE_COMMANDS(Epicycloid, CURVE_EPICYCLOID)
VORLAN_CURVE_COMMANDS(Hypocycloid, CURVE_HYPOCYCLOID)
VORLAN_CURVE_COMMANDS(LogarithmicSpiral, CURVE_LOGARITHMIC_SPIRAL)
VORLAN_CURVE_COMMANDS(HyperbolicSpiral, CURVE_HYPERBOLIC_SPIRAL)
VORLAN_CURVE_COMMANDS(ArchimedesSpiral, CURVE_ARCHIMEDES_SPIRAL)

#undef VORLAN_CURVE_COMMANDS

}  // namespace vorlan
