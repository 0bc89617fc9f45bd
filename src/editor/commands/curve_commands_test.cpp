#include "editor/commands/curve_commands.h"

#include <gtest/gtest.h>

#include "editor/command_table.h"
#include "geometry/primitives/formula_curve.h"
#include "geometry/primitives/math_curves.h"
#include "geometry/spline/spline_shapes.h"

namespace vorlan {
namespace {
namespace curve_commands_test {

TEST(CurveCommandsTest, EachMenuIdRunsItsCurve) {
  RegisterCurveCommands();
  struct Case {
    int32_t id;
    CommandHandler handler;
  };
  for (const Case& c : {Case{40437, CmdFormula}, Case{40438, CmdCissoid}, Case{40439, CmdStrophoid},
                        Case{40441, CmdLemniscate}, Case{40442, CmdCycloid}, Case{40449, CmdEpicycloid},
                        Case{40451, CmdHypocycloid}, Case{40452, CmdLogarithmicSpiral},
                        Case{40450, CmdHyperbolicSpiral}, Case{40448, CmdArchimedesSpiral},
                        Case{40054, CmdLine}, Case{40053, CmdCircle}, Case{40055, CmdNSide},
                        Case{40377, CmdSquare}, Case{40378, CmdSplineRectangle},
                        Case{40050, CmdStar}, Case{40376, CmdEllipse}, Case{40379, CmdSplineTriangle},
                        Case{40383, CmdTrapezium}, Case{40384, CmdDiamond}, Case{40391, CmdKite}, Case{40343, CmdHelix}}) {
    const CommandEntry* entry = FindCommand(c.id);
    ASSERT_NE(entry, nullptr) << c.id;
    EXPECT_EQ(entry->handler, c.handler) << c.id;
    EXPECT_EQ(entry->needsObject, 0);
    EXPECT_EQ(entry->undoKind, 0) << "the command records its own step";
    EXPECT_EQ(entry->event, 604);
  }
}

}  // namespace curve_commands_test
}  // namespace
}  // namespace vorlan
