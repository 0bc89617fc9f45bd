/*
 * Compares the registered curve and shape entries with a written list of ids and handlers.
 * Registration pairs them by array position, so a shifted handler shows up here as a mismatch.
 */
#include "editor/commands/curve_commands.h"

#include <gtest/gtest.h>

#include "editor/command_table.h"
#include "geometry/primitives/formula_curve.h"
#include "geometry/primitives/math_curves.h"
#include "geometry/spline/spline_shapes.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"

namespace vorlan {
namespace {
namespace curve_commands_test {

TEST(CurveCommandsTest, EachMenuIdRunsItsCurve) {
  // The table need not be cleared first, since registering again replaces the entries of the same
  // ids.
  RegisterCurveCommands();
  struct Case {
    int32_t id;
    CommandHandler handler;
  };
  // The ids are named directly instead of being asked from GetMathCurveInfo or
  // GetSplineShapeCommandId, so the list also checks what those two return.
  for (const Case& c : {Case{command_ids::kFormula, CmdFormula}, Case{command_ids::kCissoid, CmdCissoid}, Case{command_ids::kStrophoid, CmdStrophoid},
                        Case{command_ids::kLemniscate, CmdLemniscate}, Case{command_ids::kCycloid, CmdCycloid}, Case{command_ids::kEpicycloid, CmdEpicycloid},
                        Case{command_ids::kHypocycloid, CmdHypocycloid}, Case{command_ids::kLogarithmicSpiral, CmdLogarithmicSpiral},
                        Case{command_ids::kHyperbolicSpiral, CmdHyperbolicSpiral}, Case{command_ids::kArchimedesSpiral, CmdArchimedesSpiral},
                        Case{command_ids::kLine, CmdLine}, Case{command_ids::kCircle, CmdCircle}, Case{command_ids::kNSide, CmdNSide},
                        Case{command_ids::kSquare, CmdSquare}, Case{command_ids::kSplineRectangle, CmdSplineRectangle},
                        Case{command_ids::kStar, CmdStar}, Case{command_ids::kEllipse, CmdEllipse}, Case{command_ids::kSplineTriangle, CmdSplineTriangle},
                        Case{command_ids::kTrapezium, CmdTrapezium}, Case{command_ids::kDiamond, CmdDiamond}, Case{command_ids::kKite, CmdKite}, Case{command_ids::kHelix, CmdHelix}}) {
    const CommandEntry* entry = FindCommand(c.id);
    // Stops the test at a missing entry, because the next lines dereference it; the id is printed
    // to show which one failed.
    ASSERT_NE(entry, nullptr) << c.id;
    EXPECT_EQ(entry->handler, c.handler) << c.id;
    // A create command must also work in a document without an active object.
    EXPECT_EQ(entry->needsObject, 0);
    EXPECT_EQ(entry->undoKind, 0) << "the command records its own step";
    EXPECT_EQ(entry->event, DOCUMENT_CHANGED);
  }
}

}  // namespace curve_commands_test
}  // namespace
}  // namespace vorlan
