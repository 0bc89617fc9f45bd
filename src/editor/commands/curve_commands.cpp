/*
 * Enters Formula, the plane curves, the spline shapes and the empty spline. A single entry is
 * refilled for each command: only id and handler change, so the event set for Formula goes with
 * all of them, and level, needsObject and undoKind stay 0.
 */
#include "editor/commands/curve_commands.h"

#include "editor/command_table.h"
#include "geometry/primitives/formula_curve.h"
#include "geometry/primitives/math_curves.h"
#include "geometry/spline/spline_shapes.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"

namespace vorlan {

namespace {

// The document changed: the views and managers refresh.

}  // namespace

void RegisterCurveCommands() {
  // Indexed by MathCurveKind, so the order must be that of the enum. A swapped pair would still
  // compile but run the wrong curve, and a missing handler would leave a null pointer at the end.
  const CommandHandler handlers[CURVE_KIND_COUNT] = {CmdCissoid,    CmdStrophoid,         CmdLemniscate,
                                                     CmdCycloid,    CmdEpicycloid,        CmdHypocycloid,
                                                     CmdLogarithmicSpiral, CmdHyperbolicSpiral, CmdArchimedesSpiral};
  CommandEntry entry;
  entry.id = command_ids::kFormula;
  entry.handler = CmdFormula;
  entry.event = DOCUMENT_CHANGED;
  AddCommand(entry);
  for (int32_t kind = 0; kind < CURVE_KIND_COUNT; ++kind) {
    entry.id = GetMathCurveInfo(MathCurveKind(kind)).commandId;
    entry.handler = handlers[kind];
    AddCommand(entry);
  }
  // The same rule holds here for SplineShapeKind: the position in the array decides which menu id
  // gets the handler.
  const CommandHandler shapes[SHAPE_KIND_COUNT] = {CmdLine,    CmdCircle,         CmdNSide,     CmdSquare,
                                                   CmdSplineRectangle, CmdStar, CmdEllipse, CmdSplineTriangle,
                                                   CmdTrapezium, CmdDiamond, CmdKite, CmdHelix,
                                                   CmdFlower,  CmdUProfile, CmdLProfile, CmdTProfile,
                                                   CmdHProfile, CmdZProfile, CmdSegment, CmdCogWheel,
                                                   CmdParallelogram, CmdRing, CmdLayer, CmdSector};
  for (int32_t kind = 0; kind < SHAPE_KIND_COUNT; ++kind) {
    entry.id = GetSplineShapeCommandId(SplineShapeKind(kind));
    entry.handler = shapes[kind];
    AddCommand(entry);
  }
  // The empty spline is not one of the shape kinds, so it gets its id from a function of its own.
  entry.id = GetEmptySplineCommandId();
  entry.handler = CmdEmptySpline;
  AddCommand(entry);
}

}  // namespace vorlan
