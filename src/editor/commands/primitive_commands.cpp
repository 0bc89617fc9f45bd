#include "editor/commands/primitive_commands.h"

#include "editor/command_table.h"
#include "geometry/primitives/primitive_commands.h"

namespace vorlan {

void RegisterPrimitiveCommands() {
  // Each command records its own undo step.
  const struct {
    int32_t id;
    CommandHandler handler;
  } commands[] = {
      {40037, &CmdEmptyObject}, {40048, &CmdCube},    {40474, &CmdCuboid},        {40043, &CmdPyramid},
      {40049, &CmdCylinder},    {40040, &CmdCone},    {40045, &CmdDisc},          {40044, &CmdTorus},
      {40039, &CmdPlane},       {40500, &CmdSurfaceSphere}, {40038, &CmdTriangle}, {40047, &CmdRectangle},
      {40062, &CmdFractal},     {40063, &CmdReliefMap}, {40061, &CmdFigure},
  };
  for (const auto& c : commands) AddCommand({c.id, 0, 0, 0, c.handler, 0});
}

}  // namespace vorlan
