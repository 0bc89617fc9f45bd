/*
 * Turns a shape kind and its stored record into a spline object and inserts it into the document.
 * A Cmd function passes its kind to CmdSplineShape, which may show a dialog that edits the shared
 * record, then has BuildSplineShape size the object, write the points and set the spline data. The
 * table kRows, indexed by kind, drives the dialog fields, their limits, the start values and the
 * spline settings; the geometry sits in two switches, PointCount and WritePoints, which must agree
 * for each kind. FillShapeDefaults has to run first, because it copies names and start values from
 * the table into the records. The empty spline has its own record and command and uses no table
 * row.
 */
#include "geometry/spline/spline_shapes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <numbers>

#include "geometry/spline/spline_dialog.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/tags/tag_dialogs.h"

namespace vorlan {

namespace {

using namespace dialog_ids::SplineShapeDialog;
using enum RangeCheck;
// Upper limit for most length entries, and in degrees for the helix rotation. It is below 2^24, so
// whole numbers up to it are still exact in the float slots of the record.
constexpr double kMax = 10000000.0;
constexpr double kPi = std::numbers::pi;
constexpr int32_t kKeep = -1;  // the intermediate mode stays at the new object's

// Angles are stored in radians and shown in degrees, the bevel as a percent.
enum : int32_t { FIELD_LENGTH, FIELD_COUNT, FIELD_ANGLE, FIELD_PERCENT };

// One dialog entry and the record slot with the same index. Item ids get their meaning from the
// row: 1165 is a length for the square but an angle for the segment.
struct ShapeField {
  int32_t item;
  int32_t kind;
  // Decides which ends count. kAbove looks at low and ignores high, kAboveAtMost refuses low but
  // accepts high, kWithin accepts both ends, and kBetween refuses high. With kAboveAtMost and a
  // low of 4, for example, the smallest cog wheel has 5 teeth.
  RangeCheck compare;
  double low, high;  // degrees and percent as shown
  // In stored units, unlike the limits: radians for an angle and a fraction for a percent, so a
  // bevel of 50 percent starts as 0.5.
  double start;
  // An index into the record's values, not a dialog item id. When it is 0 or more it replaces low,
  // so the slot it names must be read earlier in testOrder.
  int32_t lowerField = -1;  // this field's value is the lower limit (outer > inner)
  bool layerHeight = false;  // below r - r cos(angle / 2) of the fields 0 and 1
};

// A row's position is its SplineShapeKind, so rows and enum must stay in the same order. Slots
// from fieldCount on are unused.
struct ShapeRow {
  int32_t commandId;
  int32_t dialogTemplate;
  int32_t nameString;
  int32_t fieldCount;
  ShapeField fields[kShapeMaxValues];
  int32_t type, closed, inter;
  // Order in which the dialog reads the slots. The default suits rows whose limits depend on lower
  // slots, such as the star, where slot 2 must exceed slot 1. A row whose limit depends on a
  // higher slot needs its own order, and a shorter list is enough because just the first
  // fieldCount entries are read.
  int32_t testOrder[kShapeMaxValues] = {0, 1, 2, 3, 4};
};

constexpr ShapeField Length(int32_t item, double start) {
  return {item, FIELD_LENGTH, kAboveAtMost, 0.0, kMax, start};
}

// A length with no upper limit; the second 0.0 is a filler, since kAbove does not look at high.
constexpr ShapeField Positive(int32_t item, double start) {
  return {item, FIELD_LENGTH, kAbove, 0.0, 0.0, start};
}

// Takes degrees for both numbers but converts just the start value. The limit stays in degrees
// because CheckDegree is given the limits as shown, while the record holds radians.
constexpr ShapeField Angle(int32_t item, double startDegrees, RangeCheck compare,
                           double highDegrees) {
  return {item, FIELD_ANGLE, compare, 0.0, highDegrees, startDegrees * kPi / 180};
}

// A length that must be greater than another slot of the same record. The 0.0 given as low is
// replaced by that slot's value when the entry is tested.
constexpr ShapeField Above(int32_t item, double start, int32_t lowerField) {
  return {item, FIELD_LENGTH, kAbove, 0.0, 0.0, start, lowerField};
}


// The cog wheel and the ring list their radii from the outside in, but each outer radius is
// limited by the next inner one, so they need their own testOrder. The cog wheel reads 0, 3, 2, 1,
// 4: inner 90, then middle 100 above it, then outer 110 above that. The helix rotation is written
// out without Angle, so its start of 2 * kPi is already in radians while its limits are in
// degrees.
const ShapeRow kRows[SHAPE_KIND_COUNT] = {
    {command_ids::kLine, 139, 6440, 1, {Length(1047, 200)}, SPL_LINEAR, 0, INT_NONE},
    {command_ids::kCircle, 138, 6441, 1, {Length(1003, 100)}, SPL_CUBIC, 1, kKeep},
    {command_ids::kNSide, 140, 6442, 2, {{1048, FIELD_COUNT, kWithin, 3, 10000, 8}, Length(1003, 100)}, SPL_LINEAR, 1, INT_NONE},
    {command_ids::kSquare, 273, 6443, 1, {Length(1165, 100)}, SPL_LINEAR, 1, INT_NONE},
    {command_ids::kSplineRectangle, 274, 6444, 2, {Length(1165, 100), Length(1166, 50)}, SPL_LINEAR, 1, INT_NONE},
    {command_ids::kStar,
     141,
     6445,
     3,
     {{1049, FIELD_COUNT, kWithin, 3, 5000, 8}, Length(1046, 50), {1045, FIELD_LENGTH, kAboveAtMost, 0.0, kMax, 100, 1}},
     SPL_LINEAR,
     1,
     INT_NONE},
    {command_ids::kEllipse, 272, 6446, 2, {Length(1165, 100), Length(1166, 50)}, SPL_CUBIC, 1, kKeep},
    {command_ids::kSplineTriangle, 275, 6447, 1, {Length(1165, 100)}, SPL_LINEAR, 1, INT_NONE},
    {command_ids::kTrapezium, 279, 6448, 3, {Length(1165, 100), Length(1166, 75), Length(1167, 50)}, SPL_LINEAR, 1, INT_NONE},
    {command_ids::kDiamond, 280, 6449, 2, {Length(1165, 100), Length(1166, 50)}, SPL_LINEAR, 1, INT_NONE},
    {command_ids::kKite, 287, 6450, 2, {Length(1165, 200), Length(1166, 100)}, SPL_LINEAR, 1, INT_NONE},
    {command_ids::kHelix,
     270,
     6451,
     5,
     {{1031, FIELD_COUNT, kWithin, 3, 10000, 50},
      Length(1030, 200),
      {1212, FIELD_LENGTH, kWithin, -kMax, kMax, 200},
      {1042, FIELD_LENGTH, kWithin, 0, kMax, 1.0},
      {1044, FIELD_ANGLE, kWithin, -kMax, kMax, 2 * kPi}},
     SPL_CUBIC,
     0,
     kKeep},
    {command_ids::kFlower,
     137,
     6452,
     3,
     {{1044, FIELD_COUNT, kWithin, 3, 3333, 8}, Length(1046, 50), {1045, FIELD_LENGTH, kAboveAtMost, 0.0, kMax, 100, 1}},
     SPL_HERMITE,
     1,
     kKeep},
    {command_ids::kUProfile, 276, 6453, 4, {Length(1167, 100), Length(1166, 50), Length(1139, 10), Length(1273, 5)}, SPL_LINEAR, 1, INT_NONE},
    {command_ids::kLProfile, 277, 6454, 4, {Length(1165, 100), Length(1166, 50), Length(1139, 10), Length(1273, 5)}, SPL_LINEAR, 1, INT_NONE},
    {command_ids::kTProfile, 278, 6455, 4, {Length(1167, 100), Length(1166, 50), Length(1139, 10), Length(1273, 5)}, SPL_LINEAR, 1, INT_NONE},
    {command_ids::kHProfile, 340, 6456, 4, {Length(1167, 50), Length(1166, 100), Length(1139, 10), Length(1273, 5)}, SPL_LINEAR, 1, INT_NONE},
    {command_ids::kZProfile, 339, 6457, 4, {Length(1167, 100), Length(1166, 50), Length(1139, 10), Length(1273, 5)}, SPL_LINEAR, 1, INT_NONE},
    {command_ids::kSegment, 281, 6458, 2, {Angle(1165, 90, kBetween, 360), Positive(1215, 100)}, SPL_LINEAR, 1, kKeep},
    {command_ids::kCogWheel,
     282,
     6459,
     5,
     {{1134, FIELD_COUNT, kAboveAtMost, 4, 10000, 20},
      Above(1216, 110, 2),
      Above(1166, 100, 3),
      Positive(1167, 90),
      {1139, FIELD_PERCENT, kWithin, 0, 100, 0.5}},
     SPL_LINEAR,
     1,
     kKeep,
     {0, 3, 2, 1, 4}},
    {command_ids::kParallelogram, 283, 6460, 3, {Length(1165, 100), Length(1166, 100), Angle(1138, 30, kBetween, 90)}, SPL_LINEAR, 1, kKeep},
    {command_ids::kRing,
     284,
     6461,
     3,
     {Angle(1165, 90, kBetween, 360), Above(1217, 100, 2), Positive(1216, 50)},
     SPL_LINEAR,
     1,
     kKeep,
     {0, 2, 1}},
    {command_ids::kLayer,
     285,
     6462,
     3,
     {Angle(1165, 90, kAboveAtMost, 180), Positive(1215, 100), {1167, FIELD_LENGTH, kBetween, 0, 0, 20, -1, true}},
     SPL_LINEAR,
     1,
     kKeep},
    {command_ids::kSector, 286, 6463, 2, {Angle(1165, 90, kBetween, 360), Positive(1215, 100)}, SPL_LINEAR, 1, kKeep},
};

// Kept apart from shapeDefaults because the empty spline stores a whole SplineData, including type
// and name, instead of a list of values.
SplineData emptySplineDefaults;
// Stays false until FillShapeDefaults sets it, so the Hermite type is put in by CmdEmptySpline
// only after the defaults were filled.
bool emptySplineFirstUse = false;

// Live records, one for each kind. The dialog writes into them and BuildSplineShape reads them, so
// confirmed values become the next start values.
ShapeDefaults shapeDefaults[SHAPE_KIND_COUNT];

// One arc point per 7.5 degrees, at least 4.
int32_t ArcPointCount(double angle) {
  // The product is truncated: 90 degrees gives 12 points and 20 degrees gives 2.67, cut to 2 and
  // raised to 4. The minimum also keeps the divisor c - 1 in WritePoints at 3 or more.
  return std::max(4, int32_t(angle * 24 / kPi));
}

// Must return exactly the number of points WritePoints stores for the kind, because the object is
// created with this size. Counts sit in float slots and are cast back; the largest allowed is
// 10000, which a float holds exactly. The flower's limit of 3333 petals gives 9999 points, the
// star's limit of 5000 gives 10000.
int32_t PointCount(SplineShapeKind kind, const float* v) {
  switch (kind) {
    case SHAPE_LINE: return 2;
    case SHAPE_CIRCLE: return 12;
    case SHAPE_NSIDE: return int32_t(v[0]);
    case SHAPE_STAR: return 2 * int32_t(v[0]);
    case SHAPE_ELLIPSE: return 12;
    case SHAPE_TRIANGLE: return 3;
    case SHAPE_HELIX: return int32_t(v[0]);
    case SHAPE_FLOWER: return 3 * int32_t(v[0]);
    case SHAPE_L_PROFILE: return 6;
    case SHAPE_U_PROFILE:
    case SHAPE_T_PROFILE:
    case SHAPE_Z_PROFILE: return 8;
    case SHAPE_H_PROFILE: return 12;
    case SHAPE_SEGMENT: return ArcPointCount(v[0]) + 1;
    case SHAPE_COG_WHEEL: return 6 * int32_t(v[0]);
    case SHAPE_RING: return 2 * ArcPointCount(v[0]);
    case SHAPE_LAYER: return 20;
    case SHAPE_SECTOR: return ArcPointCount(v[0]);
    // Covers the square, rectangle, trapezium, diamond, kite and parallelogram. A new kind with
    // another number of points needs its own case here.
    default: return 4;
  }
}

// Writes the pairs in list order with z 0 and does no bounds check, so a list must have as many
// pairs as PointCount returns. The caller's pointer is passed by value and does not move.
void SetXY(Vector* p, std::initializer_list<std::pair<double, double>> xy) {
  for (const auto& [x, y] : xy) *p++ = Vector(float(x), float(y), 0);
}

Vector OnCircle(double r, double phi) {
  return Vector(float(r * std::cos(phi)), float(r * std::sin(phi)), 0);
}

// Stores points 0 to n - 1 in outline order; for closed shapes the last point joins the first. n
// comes from PointCount for the same values, and several cases derive their repeat count back from
// it, so the two functions have to change together.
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
        // With the angle a quarter turn back, -sin and cos stand for the usual cos and sin. For 3
        // sides and radius 100 the angles are -90, 30 and 150 degrees, giving (100, 0), (-50,
        // 86.6) and (-50, -86.6).
        p[k] = Vector(float(-v[1] * std::sin(theta)), float(v[1] * std::cos(theta)), 0);
      }
      break;
    }
    case SHAPE_STAR: {
      const int32_t m = n / 2;
      for (int32_t k = 0; k < m; ++k) {
        // Outer and inner corners alternate, with each inner one half a step further on. With 8
        // points the outer corners lie at 0, 45, 90 degrees and the inner ones at 22.5, 67.5 and
        // so on; v[2] is the outer radius and v[1] the inner.
        const double outer = 2 * kPi * k / m, inner = (2 * k + 1) * kPi / m;
        p[2 * k] = Vector(float(v[2] * std::cos(outer)), float(v[2] * std::sin(outer)), 0);
        p[2 * k + 1] = Vector(float(v[1] * std::cos(inner)), float(v[1] * std::sin(inner)), 0);
      }
      break;
    }
    case SHAPE_ELLIPSE:
      // The two values are half axes. The 30-degree steps are those of the parameter, not of the
      // direction seen from the centre: with 100 and 50, point 1 is (86.6, 25), about 16 degrees
      // up.
      for (int32_t k = 0; k < 12; ++k) p[k] = Vector(float(v[0] * std::cos(k * kPi / 6)), float(v[1] * std::sin(k * kPi / 6)), 0);
      break;
    case SHAPE_TRIANGLE: {
      // Height of an equilateral triangle with side v[0], 86.6 for 100. The shape is centred on
      // half this height, so the origin is not the triangle's centroid.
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
      // v[0] and v[1] are the lengths of the lower and upper sides, which meet at right angles on
      // the x axis. With 200 and 100 the half width is 89.4, the top lies at 44.7 and the bottom
      // at -178.9, so the area is 200 * 100. The two diagonals cross at the origin.
      const double theta = std::atan(double(v[1]) / v[0]);
      p[0] = Vector(float(v[0] * std::sin(theta)), 0, 0);
      p[1] = Vector(0, float(v[1] * std::sin(theta)), 0);
      p[2] = Vector(float(-v[0] * std::sin(theta)), 0, 0);
      p[3] = Vector(0, float(-v[0] * std::cos(theta)), 0);
      break;
    }
    case SHAPE_FLOWER: {
      const int32_t petals = n / 3;
      // d is the step from the inner to the outer radius. The dialog keeps the outer one larger;
      // with d at 0 the second and third point of a petal would fall onto the inner points beside
      // them.
      const double ri = v[1], d = double(v[2]) - v[1];
      for (int32_t k = 0; k < petals; ++k) {
        // Start, middle and end angle of one petal. Its first point lies on the inner circle at a;
        // the other two are the inner points at a and b, both moved by d along the middle
        // direction. With 8 petals and radii 50 and 100, petal 0 starts at (50, 0) and its second
        // point is about (96.2, 19.1). The inner point at b is left for the next petal to write.
        const double a = 2 * kPi * k / petals, m = (2 * k + 1) * kPi / petals, b = (2 * k + 2) * kPi / petals;
        const Vector tip = OnCircle(d, m);
        p[3 * k] = OnCircle(ri, a);
        VectorAdd(p[3 * k + 1], p[3 * k], tip);
        VectorAdd(p[3 * k + 2], OnCircle(ri, b), tip);
      }
      break;
    }
    case SHAPE_U_PROFILE: {
      // Height, width, web thickness and flange thickness. The web stands on the y axis and the
      // opening faces +x; the profile starts at the origin instead of being centred on it.
      const double h = v[0], w = v[1], s = v[2], t = v[3];
      SetXY(p, {{0, 0}, {w, 0}, {w, t}, {s, t}, {s, h - t}, {w, h - t}, {w, h}, {0, h}});
      break;
    }
    case SHAPE_L_PROFILE: {
      const double a = v[0], b = v[1], s = v[2], t = v[3];
      SetXY(p, {{0, 0}, {b, 0}, {b, t}, {s, t}, {s, a}, {0, a}});
      break;
    }
    case SHAPE_T_PROFILE: {
      // u and r are the left and right edge of the centred stem: a width of 50 and a stem of 10
      // give 20 and 30.
      const double h = v[0], w = v[1], s = v[2], t = v[3], u = (w - s) / 2, r = (w + s) / 2;
      SetXY(p, {{0, h}, {0, h - t}, {u, h - t}, {u, 0}, {r, 0}, {r, h - t}, {w, h - t}, {w, h}});
      break;
    }
    case SHAPE_H_PROFILE: {
      // u and r bound the web, centred between the two flanges: 45 and 55 for a width of 100 and a
      // web of 10.
      const double h = v[0], b = v[1], s = v[2], t = v[3], u = (b - s) / 2, r = (b + s) / 2;
      SetXY(p, {{0, 0}, {b, 0}, {b, t}, {r, t}, {r, h - t}, {b, h - t}, {b, h}, {0, h}, {0, h - t}, {u, h - t}, {u, t}, {0, t}});
      break;
    }
    case SHAPE_Z_PROFILE: {
      // The upper flange spans 0 to w and the lower one w - s to 2w - s, so they overlap just by
      // the web. With w 50 and s 10 the whole profile is 90 wide.
      const double h = v[0], w = v[1], s = v[2], t = v[3];
      SetXY(p, {{w - s, 0}, {2 * w - s, 0}, {2 * w - s, t}, {w, t}, {w, h}, {0, h}, {0, h - t}, {w - s, h - t}});
      break;
    }
    case SHAPE_SEGMENT:
    case SHAPE_SECTOR: {
      // c points make c - 1 equal steps, so the first lies at angle 0 and the last at the full
      // angle. The segment adds the centre as a last point and closes through it; the sector has
      // no such point and closes with a straight chord.
      const int32_t c = ArcPointCount(v[0]);
      for (int32_t k = 0; k < c; ++k) p[k] = OnCircle(v[1], k * double(v[0]) / (c - 1));
      if (kind == SHAPE_SEGMENT) p[c] = Vector(0, 0, 0);
      break;
    }
    case SHAPE_RING: {
      // The outer arc fills the array from the front and the inner arc from the back, so the
      // outline runs out along one and returns along the other. With 24 points, 0 and 23 lie at
      // angle 0 and 11 and 12 at the full angle. Writing both arcs forward would make the outline
      // cross itself.
      const int32_t c = n / 2;
      for (int32_t k = 0; k < c; ++k) {
        const double phi = k * double(v[0]) / (c - 1);
        p[k] = OnCircle(v[1], phi);
        p[n - 1 - k] = OnCircle(v[2], phi);
      }
      break;
    }
    case SHAPE_COG_WHEEL: {
      const int32_t teeth = n / 6;
      // delta is half a tooth pitch: the tooth takes one half and the gap the other. beta trims
      // both ends of the tooth top; 20 teeth with a bevel of 0.5 give 9 and 2.25 degrees, so the
      // top runs from 2.25 to 6.75 degrees. At a bevel of 1 the two top points meet in the middle.
      const double delta = kPi / teeth, beta = delta * v[4] / 2;
      for (int32_t k = 0; k < teeth; ++k) {
        const double a0 = 2 * k * delta, a1 = (2 * k + 1) * delta;
        // Each tooth climbs at a0 from the inner radius v[3] over the middle v[2] to the outer
        // v[1], and comes down at a1. The gap is the line from q[5] to the next tooth's q[0].
        Vector* q = p + 6 * k;
        q[0] = OnCircle(v[3], a0);
        q[1] = OnCircle(v[2], a0);
        q[2] = OnCircle(v[1], a0 + beta);
        q[3] = OnCircle(v[1], a1 - beta);
        q[4] = OnCircle(v[2], a1);
        q[5] = OnCircle(v[3], a1);
      }
      break;
    }
    case SHAPE_PARALLELOGRAM: {
      // v[1] is the slanted side and v[2] its angle to the x axis; h is the height and e the
      // sideways shift. For 100, 100 and 30 degrees, h is 50 and e is 86.6, so the lower edge runs
      // from -86.6 to 13.4.
      const double a = v[0], h = v[1] * std::sin(double(v[2])), e = v[1] * std::cos(double(v[2]));
      SetXY(p, {{a, h / 2}, {0, h / 2}, {-e, -h / 2}, {a - e, -h / 2}});
      break;
    }
    case SHAPE_LAYER: {
      const double alpha = v[0], r = v[1];
      // The divisor is half the chord between the arc's ends. With 90 degrees, radius 100 and 20
      // this gives 20 / 70.7, and gamma is about 16.4 degrees.
      const double ratio = v[2] / (r * std::sin(alpha / 2));
      // asin has no result above 1, so the ratio is capped. Entries that pass the dialog's limit
      // stay below 1, since that limit divided by the half chord is tan(alpha / 4) and alpha is at
      // most 180 degrees; the cap matters for values written straight into the record.
      const double gamma = ratio >= 1 ? kPi / 2 : std::asin(ratio);
      for (int32_t j = 0; j < 10; ++j) {
        // Ten points from 0 to gamma and ten from alpha - gamma to alpha, all on the same circle.
        // The straight sides are the lines from point 9 to 10 and from 19 back to 0.
        p[j] = OnCircle(r, j * gamma / 9);
        p[10 + j] = OnCircle(r, alpha - gamma + j * gamma / 9);
      }
      break;
    }
    default: {
      // Square and rectangle share this case; the square has a single value and uses it for both
      // half sizes.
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

// The kind indexes the table directly, so it must be below SHAPE_KIND_COUNT.
int32_t GetSplineShapeCommandId(SplineShapeKind kind) {
  return kRows[kind].commandId;
}

// Hands out the live record, not a copy: a value changed through the pointer is used for the next
// shape of that kind.
ShapeDefaults* GetShapeDefaults(SplineShapeKind kind) {
  return &shapeDefaults[kind];
}

// Overwrites each record, dropping values confirmed earlier. Slots a shape does not use become 0
// through the empty ShapeDefaults assigned first, and the name is cut to kCommandNameLength.
void FillShapeDefaults() {
  for (int32_t kind = 0; kind < SHAPE_KIND_COUNT; ++kind) {
    const ShapeRow& row = kRows[kind];
    ShapeDefaults& record = shapeDefaults[kind];
    record = ShapeDefaults{};
    StrCopyBounded(record.name, GetResString(row.nameString), kCommandNameLength);
    for (int32_t i = 0; i < row.fieldCount; ++i) record.values[i] = float(row.fields[i].start);
  }
  emptySplineDefaults = SplineData();
  emptySplineFirstUse = true;
}

// Works from the record alone and touches no document, so the caller has to insert the result.
// Points and settings are both in place before Update is called.
SplineObject* BuildSplineShape(SplineShapeKind kind, const ShapeDefaults& record) {
  const ShapeRow& row = kRows[kind];
  const int32_t n = PointCount(kind, record.values);
  SplineObject* spline = CreateSplineObject(record.name, n);
  if (!spline) return nullptr;
  WritePoints(kind, record.values, n, spline->GetPoints());
  // Changes a copy of the new object's data and hands it back through SetSplineData, so settings
  // the table does not name, and inter when the row says kKeep, stay as the object was created.
  SplineData data = spline->data;
  data.type = row.type;
  data.closed = row.closed;
  if (row.inter != kKeep) data.inter = row.inter;
  SetSplineData(spline, data);
  spline->Update();
  return spline;
}

// Keeps the pointer to the record, which must outlive the dialog; the kind selects both the
// template and the fields.
SplineShapeDialog::SplineShapeDialog(SplineShapeKind kind, ShapeDefaults* record)
    : ValueDialog(kRows[kind].dialogTemplate), kind_(kind), record_(record) {}

SplineShapeDialog::~SplineShapeDialog() {
  // Called while this class is still whole: once the base destructor runs, virtual calls no longer
  // reach the overrides here.
  Close();
}

// The field kind picks the setter, and with it the conversion from stored to shown units. Values
// are passed on as stored: radians, fractions, and counts cast back to whole numbers.
int32_t SplineShapeDialog::InitValues() {
  const ShapeRow& row = kRows[kind_];
  SetString(kNameField, record_->name);
  for (int32_t i = 0; i < row.fieldCount; ++i) {
    if (row.fields[i].kind == FIELD_COUNT) {
      SetLongText(row.fields[i].item, int32_t(record_->values[i]));
    } else if (row.fields[i].kind == FIELD_ANGLE) {
      SetDegree(row.fields[i].item, record_->values[i]);
    } else if (row.fields[i].kind == FIELD_PERCENT) {
      SetPercent(row.fields[i].item, record_->values[i]);
    } else {
      SetMeter(row.fields[i].item, record_->values[i]);
    }
  }
  return 1;
}

int32_t SplineShapeDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  const ShapeRow& row = kRows[kind_];
  if (!CheckString(kNameField, record_->name, kCommandNameLength)) return 1;
  for (int32_t t = 0; t < row.fieldCount; ++t) {
    // t is the position in the test order and i the slot. The limits below read the record, so a
    // slot that others depend on must already hold the new entry, not the one from before the
    // dialog.
    const int32_t i = row.testOrder[t];
    const ShapeField& f = row.fields[i];
    float* value = &record_->values[i];
    if (f.kind == FIELD_COUNT) {
      // CheckLong delivers an integer, while the slot is a float, so the count goes through a
      // local variable.
      int32_t count = 0;
      if (!CheckLong(f.item, &count, f.compare, f.low, f.high)) return 1;
      *value = float(count);
    } else if (f.kind == FIELD_ANGLE) {
      if (!CheckDegree(f.item, value, f.compare, f.low, f.high)) return 1;
    } else if (f.kind == FIELD_PERCENT) {
      if (!CheckPercent(f.item, value, f.compare, f.low, f.high)) return 1;
    } else {
      // The fields a limit depends on are tested before it.
      double low = f.lowerField >= 0 ? record_->values[f.lowerField] : f.low, high = f.high;
      // The height of the arc above its chord. With radius 100 the limit is 29.29 at 90 degrees
      // and 100 at 180 degrees. It uses slots 0 and 1, which the layer's default order reads
      // first.
      if (f.layerHeight) high = record_->values[1] - record_->values[1] * std::cos(record_->values[0] / 2.0);
      if (!CheckReal(f.item, value, f.compare, low, high)) return 1;
    }
  }
  return 1;
}

// With the option dialogs off, the record is left as it is and the shape is built from the last
// values.
int32_t RunSplineShapeDialog(SplineShapeKind kind, Document* document, DialogWindow* parent) {
  if (!OptionDialogsOn()) return 1;
  ShapeDefaults* record = GetShapeDefaults(kind);
  SplineShapeDialog dialog(kind, record);
  // The size is that of the whole ShapeDefaults, so the values behind the inherited name are
  // covered too.
  return RunTagDialog(&dialog, record, int32_t(sizeof *record), document, parent);
}

// The record is read for building after the dialog has returned, so the shape gets the confirmed
// entries. Without a document, or when the dialog answers 0, nothing is created.
int32_t CmdSplineShape(SplineShapeKind kind, Document* document, DialogWindow* parent) {
  if (!document || !RunSplineShapeDialog(kind, document, parent)) return 0;
  // A failed creation answers 0 for every shape: 1 would let the caller move
  // the previously active object.
  return InsertCreatedObject(document, BuildSplineShape(kind, *GetShapeDefaults(kind)), 0);
}

// This and the wrappers below fix the kind and so share one signature, which lets a caller keep
// them in a table of plain function pointers.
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

int32_t CmdFlower(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_FLOWER, document, parent);
}

int32_t CmdUProfile(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_U_PROFILE, document, parent);
}

int32_t CmdLProfile(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_L_PROFILE, document, parent);
}

int32_t CmdTProfile(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_T_PROFILE, document, parent);
}

int32_t CmdHProfile(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_H_PROFILE, document, parent);
}

int32_t CmdZProfile(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_Z_PROFILE, document, parent);
}

int32_t CmdSegment(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_SEGMENT, document, parent);
}

int32_t CmdCogWheel(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_COG_WHEEL, document, parent);
}

int32_t CmdParallelogram(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_PARALLELOGRAM, document, parent);
}

int32_t CmdRing(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_RING, document, parent);
}

int32_t CmdLayer(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_LAYER, document, parent);
}

int32_t CmdSector(Document* document, DialogWindow* parent) {
  return CmdSplineShape(SHAPE_SECTOR, document, parent);
}

int32_t GetEmptySplineCommandId() {
  return command_ids::kEmptySpline;
}

// The live record: a type set through this pointer is used by the next CmdEmptySpline once the
// first use is over.
SplineData* GetEmptySplineDefaults() {
  return &emptySplineDefaults;
}

int32_t CmdEmptySpline(Document* document, DialogWindow* parent) {
  if (!document) return 0;
  // The flag is cleared before the dialog runs, so a cancelled first dialog also counts as the
  // first use. After that the type in the record is left alone.
  if (emptySplineFirstUse) {
    emptySplineDefaults.type = SPL_HERMITE;
    emptySplineFirstUse = false;
  }
  if (!RunSplineDialog(document, parent, &emptySplineDefaults)) return 0;
  SplineObject* spline = CreateSplineObject(emptySplineDefaults.name, 0);
  // Checked here because the settings are applied to the object before it is inserted;
  // CmdSplineShape can pass a null result straight on.
  if (!spline) return 0;
  SetSplineData(spline, emptySplineDefaults);
  return InsertCreatedObject(document, spline, 0);
}

}  // namespace vorlan
