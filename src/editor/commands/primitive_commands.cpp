/*
 * Enters the create commands of the primitives and related objects in the command table, from one
 * local list of ids and handlers.
 */
#include "editor/commands/primitive_commands.h"

#include "editor/command_table.h"
#include "geometry/primitives/primitive_commands.h"
#include "resources/command_ids.h"

namespace vorlan {

void RegisterPrimitiveCommands() {
  // Each command records its own undo step.
  const struct {
    int32_t id;
    CommandHandler handler;
  } commands[] = {
      {command_ids::kEmptyObject, &CmdEmptyObject}, {command_ids::kCube, &CmdCube},    {command_ids::kCuboid, &CmdCuboid},        {command_ids::kPyramid, &CmdPyramid},
      {command_ids::kCylinder, &CmdCylinder},    {command_ids::kCone, &CmdCone},    {command_ids::kDisc, &CmdDisc},          {command_ids::kTorus, &CmdTorus},
      {command_ids::kPlane, &CmdPlane},       {command_ids::kSurfaceSphere, &CmdSurfaceSphere}, {command_ids::kTriangle, &CmdTriangle}, {command_ids::kRectangle, &CmdRectangle},
      {command_ids::kFractal, &CmdFractal},     {command_ids::kReliefMap, &CmdReliefMap}, {command_ids::kFigure, &CmdFigure},
  };
  // The fields are given by position. The zeros before the handler ask for no active object and no
  // undo step from the table, and the last one names no event.
  for (const auto& c : commands) AddCommand({c.id, 0, 0, 0, c.handler, 0});
}

}  // namespace vorlan
