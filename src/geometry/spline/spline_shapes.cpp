#include "geometry/spline/spline_shapes.h"

#include <cmath>
#include <numbers>

#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/application.h"
#include "scene/document.h"
#include "scene/tag_dialogs.h"

namespace vorlan {

namespace {

constexpr int32_t kOk = 1;
constexpr int32_t kNameField = 1006;
constexpr int32_t kClosedRange = 5;  // a <= v <= b
constexpr int32_t kAboveUpTo = 7;    // a < v <= b
constexpr double kMax = 10000000.0;
constexpr double kPi = std::numbers::pi;
constexpr int32_t kKeep = -1;  // the intermediate mode stays at the new object's

enum : int32_t { FIELD_LENGTH, FIELD_COUNT, FIELD_ANGLE };

struct ShapeField {
  int32_t item;
  int32_t kind;  // FIELD_LENGTH, FIELD_COUNT or FIELD_ANGLE (radians, shown in degrees)
  int32_t compare;
  double low, high;
  double start;
  bool abovePrevious = false;  // the lower limit is the field before (outer > inner)
};

struct ShapeRow {
  int32_t commandId;
  int32_t dialogTemplate;
  int32_t nameString;
  int32_t fieldCount;
  ShapeField fields[kShapeMaxValues];
  int32_t type, closed, inter;
};

constexpr ShapeField Length(int32_t item, double start) {
  return {item, FIELD_LENGTH, kAboveUpTo, 0.0, kMax, start};
}

const ShapeRow kRows[SHAPE_KIND_COUNT] = {
    {40054, 139, 6440, 1, {Length(1047, 200)}, SPL_LINEAR, 0, INT_NONE},
    {40053, 138, 6441, 1, {Length(1003, 100)}, SPL_CUBIC, 1, kKeep},
    {40055, 140, 6442, 2, {{1048, FIELD_COUNT, kClosedRange, 3, 10000, 8}, Length(1003, 100)}, SPL_LINEAR, 1, INT_NONE},
    {40377, 273, 6443, 1, {Length(1165, 100)}, SPL_LINEAR, 1, INT_NONE},
    {40378, 274, 6444, 2, {Length(1165, 100), Length(1166, 50)}, SPL_LINEAR, 1, INT_NONE},
    {40050,
     141,
     6445,
     3,
     {{1049, FIELD_COUNT, kClosedRange, 3, 5000, 8}, Length(1046, 50), {1045, FIELD_LENGTH, kAboveUpTo, 0.0, kMax, 100, true}},
     SPL_LINEAR,
     1,
     INT_NONE},
    {40376, 272, 6446, 2, {Length(1165, 100), Length(1166, 50)}, SPL_CUBIC, 1, kKeep},
    {40379, 275, 6447, 1, {Length(1165, 100)}, SPL_LINEAR, 1, INT_NONE},
    {40383, 279, 6448, 3, {Length(1165, 100), Length(1166, 75), Length(1167, 50)}, SPL_LINEAR, 1, INT_NONE},
    {40384, 280, 6449, 2, {Length(1165, 100), Length(1166, 50)}, SPL_LINEAR, 1, INT_NONE},
    {40391, 287, 6450, 2, {Length(1165, 200), Length(1166, 100)}, SPL_LINEAR, 1, INT_NONE},
    {40343,
     270,
     6451,
     5,
     {{1031, FIELD_COUNT, kClosedRange, 3, 10000, 50},
      Length(1030, 200),
      {1212, FIELD_LENGTH, kClosedRange, -kMax, kMax, 200},
      {1042, FIELD_LENGTH, kClosedRange, 0, kMax, 1.0},
      {1044, FIELD_ANGLE, kClosedRange, -kMax, kMax, 2 * kPi}},
     SPL_CUBIC,
     0,
     kKeep},
};

ShapeDefaults shapeDefaults[SHAPE_KIND_COUNT];

int32_t PointCount(SplineShapeKind kind, const float* v) {
  switch (kind) {
    case SHAPE_LINE: return 2;
    case SHAPE_CIRCLE: return 12;
    case SHAPE_NSIDE: return int32_t(v[0]);
    case SHAPE_STAR: return 2 * int32_t(v[0]);
    case SHAPE_ELLIPSE: return 12;
    case SHAPE_TRIANGLE: return 3;
    case SHAPE_HELIX: return int32_t(v[0]);
    default: return 4;
  }
}

void WritePoints(SplineShapeKind kind, const float* v, int32_t n, Vector* p) {
  switch (kind) {
    case SHAPE_LINE:
      p[0] = Vector(v[0] / 2, 0, 0);
      p[1] = Vector(-v[0] / 2, 0, 0);
      break;
    case SHAPE_CIRCLE:
      for (int32_t k = 0; k < 12; ++k) p[k] = Vector(float(v[0] * std::cos(k * kPi / 6)), float(v[0] * std::sin(k * kPi / 6)), 0);
      break;
    case SHAPE_NSIDE: {
      // Rotated a quarter turn so that the first corner lies on +x.
      double theta = -kPi / 2;
      for (int32_t k = 0; k < n; ++k, theta += 2 * kPi / n) {
        p[k] = Vector(float(-v[1] * std::sin(theta)), float(v[1] * std::cos(theta)), 0);
      }
      break;
    }
    case SHAPE_STAR: {
      const int32_t m = n / 2;
      for (int32_t k = 0; k < m; ++k) {
        const double outer = 2 * kPi * k / m, inner = (2 * k + 1) * kPi / m;
        p[2 * k] = Vector(float(v[2] * std::cos(outer)), float(v[2] * std::sin(outer)), 0);
        p[2 * k + 1] = Vector(float(v[1] * std::cos(inner)), float(v[1] * std::sin(inner)), 0);
      }
      break;
    }
    case SHAPE_ELLIPSE:
      for (int32_t k = 0; k < 12; ++k) p[k] = Vector(float(v[0] * std::cos(k * kPi / 6)), float(v[1] * std::sin(k * kPi / 6)), 0);
      break;
    case SHAPE_TRIANGLE: {
      const float t = float(v[0] * std::sqrt(3.0) / 2);
      p[0] = Vector(v[0] / 2, -t / 2, 0);
      p[1] = Vector(0, t / 2, 0);
      p[2] = Vector(-v[0] / 2, -t / 2, 0);
      break;
    }
    case SHAPE_TRAPEZIUM:
      p[0] = Vector(v[0] / 2, -v[2] / 2, 0);
      p[1] = Vector(v[1] / 2, v[2] / 2, 0);
      p[2] = Vector(-v[1] / 2, v[2] / 2, 0);
      p[3] = Vector(-v[0] / 2, -v[2] / 2, 0);
      break;
    case SHAPE_DIAMOND:
      p[0] = Vector(v[0] / 2, 0, 0);
      p[1] = Vector(0, v[1] / 2, 0);
      p[2] = Vector(-v[0] / 2, 0, 0);
      p[3] = Vector(0, -v[1] / 2, 0);
      break;
    case SHAPE_HELIX: {
      // Angle, height and scale grow by equal steps from the first point to the last.
      const double steps = n - 1, r = v[1];
      double theta = 0, y = 0, scale = 1;
      for (int32_t i = 0; i < n; ++i) {
        p[i] = Vector(float(r * scale * std::cos(theta)), float(y), float(r * scale * std::sin(theta)));
        theta += v[4] / steps;
        y += v[2] / steps;
        scale += (v[3] - 1.0) / steps;
      }
      break;
    }
    case SHAPE_KITE: {
      const double theta = std::atan(double(v[1]) / v[0]);
      p[0] = Vector(float(v[0] * std::sin(theta)), 0, 0);
      p[1] = Vector(0, float(v[1] * std::sin(theta)), 0);
      p[2] = Vector(float(-v[0] * std::sin(theta)), 0, 0);
      p[3] = Vector(0, float(-v[0] * std::cos(theta)), 0);
      break;
    }
    default: {
      const float w = v[0] / 2, h = (kind == SHAPE_SQUARE ? v[0] : v[1]) / 2;
      p[0] = Vector(w, h, 0);
      p[1] = Vector(-w, h, 0);
      p[2] = Vector(-w, -h, 0);
      p[3] = Vector(w, -h, 0);
      break;
    }
  }
}

}  // namespace

int32_t GetSplineShapeCommandId(SplineShapeKind kind) {
  return kRows[kind].commandId;
}

ShapeDefaults* GetShapeDefaults(SplineShapeKind kind) {
  return &shapeDefaults[kind];
}

void FillShapeDefaults() {
  for (int32_t kind = 0; kind < SHAPE_KIND_COUNT; ++kind) {
    const ShapeRow& row = kRows[kind];
    ShapeDefaults& record = shapeDefaults[kind];
    record = ShapeDefaults{};
    StrCopyBounded(record.name, GetResString(row.nameString), kCommandNameLength);
    for (int32_t i = 0; i < row.fieldCount; ++i) record.values[i] = float(row.fields[i].start);
  }
}

SplineObject* BuildSplineShape(SplineShapeKind kind, const ShapeDefaults& record) {
  const ShapeRow& row = kRows[kind];
  const int32_t n = PointCount(kind, record.values);
  SplineObject* spline = CreateSplineObject(record.name, n);
  if (!spline) return nullptr;
  WritePoints(kind, record.values, n, spline->GetPoints());
  SplineData data = spline->data;
  data.type = row.type;
  data.closed = row.closed;
  if (row.inter != kKeep) data.inter = row.inter;
  SetSplineData(spline, data);
  spline->Update();
  return spline;
}

SplineShapeDialog::SplineShapeDialog(SplineShapeKind kind, ShapeDefaults* record)
    : ValueDialog(kRows[kind].dialogTemplate), kind_(kind), record_(record) {}

SplineShapeDialog::~SplineShapeDialog() {
  Close();
}

int32_t SplineShapeDialog::InitValues() {
  const ShapeRow& row = kRows[kind_];
  SetString(kNameField, record_->name);
  for (int32_t i = 0; i < row.fieldCount; ++i) {
    if (row.fields[i].kind == FIELD_COUNT) {
      SetLongText(row.fields[i].item, int32_t(record_->values[i]));
    } else if (row.fields[i].kind == FIELD_ANGLE) {
      SetDegree(row.fields[i].item, record_->values[i]);
    } else {
      SetMeter(row.fields[i].item, record_->values[i]);
    }
  }
  return 1;
}

int32_t SplineShapeDialog::OnCommand(int32_t id) {
  if (id != kOk) return 1;
  const ShapeRow& row = kRows[kind_];
  if (!CheckString(kNameField, record_->name, kCommandNameLength)) return 1;
  for (int32_t i = 0; i < row.fieldCount; ++i) {
    const ShapeField& f = row.fields[i];
    if (f.kind == FIELD_COUNT) {
      int32_t value = 0;
      if (!CheckLong(f.item, &value, f.compare, f.low, f.high)) return 1;
      record_->values[i] = float(value);
    } else if (f.kind == FIELD_ANGLE) {
      if (!CheckDegree(f.item, &record_->values[i], f.compare, f.low, f.high)) return 1;
    } else if (!CheckReal(f.item, &record_->values[i], f.compare, f.abovePrevious ? record_->values[i - 1] : f.low,
                          f.high)) {
      return 1;
    }
  }
  return 1;
}

int32_t RunSplineShapeDialog(SplineShapeKind kind, Document* document, DialogWindow* parent) {
  if (!OptionDialogsOn()) return 1;
  ShapeDefaults* record = GetShapeDefaults(kind);
  SplineShapeDialog dialog(kind, record);
  return RunTagDialog(&dialog, record, int32_t(sizeof *record), document, parent);
}

int32_t CmdSplineShape(SplineShapeKind kind, Document* document, DialogWindow* parent) {
  if (!document || !RunSplineShapeDialog(kind, document, parent)) return 0;
  // A failed creation answers 0 for every shape: 1 would let the caller move
  // the previously active object.
  return InsertCreatedObject(document, BuildSplineShape(kind, *GetShapeDefaults(kind)), 0);
}

int32_t CmdLine(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_LINE, document, parent);
}

int32_t CmdCircle(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_CIRCLE, document, parent);
}

int32_t CmdNSide(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_NSIDE, document, parent);
}

int32_t CmdSquare(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_SQUARE, document, parent);
}

int32_t CmdSplineRectangle(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_RECTANGLE, document, parent);
}

int32_t CmdStar(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_STAR, document, parent);
}

int32_t CmdEllipse(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_ELLIPSE, document, parent);
}

int32_t CmdSplineTriangle(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_TRIANGLE, document, parent);
}

int32_t CmdTrapezium(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_TRAPEZIUM, document, parent);
}

int32_t CmdDiamond(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_DIAMOND, document, parent);
}

int32_t CmdKite(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_KITE, document, parent);
}

int32_t CmdHelix(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_HELIX, document, parent);
}

}  // namespace vorlan
