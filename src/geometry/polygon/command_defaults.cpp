/*
 * Holds one global record of starting values per object command and the functions that fill them.
 * Each fill function takes the record to write, so it can also reset a record other than the
 * global one, and begins with the name, which comes from the string resources. FillCommandDefaults
 * runs them all on the global records and then calls the fill functions for solids, formulas,
 * curves and shapes. The resource strings therefore have to be available before it is called.
 */
#include "geometry/polygon/command_defaults.h"

#include "geometry/primitives/formula_curve.h"
#include "geometry/primitives/math_curves.h"
#include "geometry/primitives/solid_defaults.h"
#include "geometry/spline/spline_shapes.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"

namespace vorlan {

FractalDefaults fractalDefaults;
FigureDefaults figureDefaults;
WidthHeightDefaults triangleDefaults;
PlaneDefaults planeDefaults;
ConeDefaults coneDefaults;
WidthHeightDefaults pyramidDefaults;
TorusDefaults torusDefaults;
RadiusSegmentsDefaults discDefaults;
WidthHeightDefaults rectangleDefaults;
CubeDefaults cubeDefaults;
CuboidDefaults cuboidDefaults;
CylinderDefaults cylinderDefaults;
CommandDefaults emptyDefaults;
ReliefMapDefaults reliefMapDefaults;
RadiusSegmentsDefaults sphereDefaults;

namespace {

// Takes the base type, so one function serves all the derived records. The text is copied, so a
// record keeps its name until it is filled again, and the length limit keeps a long string inside
// the name field.
void SetName(CommandDefaults* record, int32_t stringId) {
  StrCopyBounded(record->name, GetResString(stringId), kCommandNameLength);
}

// Shared by triangle, pyramid and rectangle, which differ only in their name; a change here
// affects all three.
void FillWidthHeight(WidthHeightDefaults* record, int32_t stringId) {
  SetName(record, stringId);
  record->width = 200.0f;
  record->height = 200.0f;
}

// Shared by disc and sphere. Over a full circle, 24 segments are steps of 15 degrees.
void FillRadiusSegments(RadiusSegmentsDefaults* record, int32_t stringId) {
  SetName(record, stringId);
  record->radius = 100.0f;
  record->segments = 24;
}

}  // namespace

void FillFractalDefaults(FractalDefaults* record) {
  SetName(record, 4247);
  record->subdivisions = 5;
  record->length = 600.0f;
  record->height = 100.0f;
  record->startValue = 0.0f;
}

void FillFigureDefaults(FigureDefaults* record) {
  SetName(record, 4263);
  record->size = 500.0f;
}

void FillTriangleDefaults(WidthHeightDefaults* record) {
  FillWidthHeight(record, 4243);
}

void FillPlaneDefaults(PlaneDefaults* record) {
  SetName(record, 4239);
  record->width = 600.0f;
  record->depth = 600.0f;
  // 20 segments over 600 units make each one 30 units long.
  record->widthSegments = 20;
  record->depthSegments = 20;
}

void FillConeDefaults(ConeDefaults* record) {
  SetName(record, 4240);
  record->radius = 100.0f;
  record->height = 200.0f;
  record->segments = 24;
  record->base = 1;
}

void FillPyramidDefaults(WidthHeightDefaults* record) {
  FillWidthHeight(record, 4250);
}

void FillTorusDefaults(TorusDefaults* record) {
  SetName(record, 4241);
  record->ringRadius = 200.0f;
  record->pipeRadius = 50.0f;
  record->ringSegments = 24;
  record->pipeSegments = 12;
}

void FillDiscDefaults(RadiusSegmentsDefaults* record) {
  FillRadiusSegments(record, 4242);
}

void FillRectangleDefaults(WidthHeightDefaults* record) {
  FillWidthHeight(record, 4249);
}

void FillCubeDefaults(CubeDefaults* record) {
  SetName(record, 4244);
  record->edgeLength = 200.0f;
  record->separateSurfaces = 0;
}

void FillCuboidDefaults(CuboidDefaults* record) {
  SetName(record, 6356);
  record->x = 100.0f;
  record->y = 200.0f;
  record->z = 300.0f;
}

void FillCylinderDefaults(CylinderDefaults* record) {
  SetName(record, 4245);
  record->segments = 24;
  record->radius = 50.0f;
  record->height = 200.0f;
  record->caps = 1;
}

// This record is of the plain base type, so the name is all there is to fill here.
void FillEmptyDefaults(CommandDefaults* record) {
  SetName(record, 4237);
}

void FillReliefMapDefaults(ReliefMapDefaults* record) {
  SetName(record, 4248);
  record->width = 600.0f;
  record->height = 50.0f;
  // Only the first character is written, which is enough to make the path empty; the rest of the
  // buffer keeps its content.
  record->picturePath[0] = 0;
  record->factor = 3;
  // The pointer is just overwritten and nothing is released here, which matters when a record
  // already in use is filled again.
  record->previewChannel = nullptr;
}

void FillSphereDefaults(RadiusSegmentsDefaults* record) {
  FillRadiusSegments(record, 4246);
}

// Every value is assigned without looking at the old one, so calling this again discards any
// settings changed since. A new record needs its own line here to receive its starting values.
void FillCommandDefaults() {
  FillFractalDefaults(&fractalDefaults);
  FillFigureDefaults(&figureDefaults);
  FillTriangleDefaults(&triangleDefaults);
  FillPlaneDefaults(&planeDefaults);
  FillConeDefaults(&coneDefaults);
  FillPyramidDefaults(&pyramidDefaults);
  FillTorusDefaults(&torusDefaults);
  FillDiscDefaults(&discDefaults);
  FillRectangleDefaults(&rectangleDefaults);
  FillCubeDefaults(&cubeDefaults);
  FillCuboidDefaults(&cuboidDefaults);
  FillCylinderDefaults(&cylinderDefaults);
  FillEmptyDefaults(&emptyDefaults);
  FillReliefMapDefaults(&reliefMapDefaults);
  FillSphereDefaults(&sphereDefaults);
  FillSolidDefaults();
  FillFormulaDefaults(&formulaDefaults);
  FillCurveDefaults();
  FillShapeDefaults();
}

}  // namespace vorlan
