#include "editor/commands/text_commands.h"

#include "editor/command_table.h"
#include "geometry/spline/text_command.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"

namespace vorlan {

namespace {

constexpr int32_t kCreateLevel = 3;

}  // namespace

void RegisterTextCommands() {
  // A create command: it records its own undo step, then the new object moves into view.
  CommandEntry entry;
  entry.id = command_ids::kText;
  entry.level = kCreateLevel;
  entry.handler = &CmdText;
  entry.event = DOCUMENT_CHANGED;
  entry.placeNewObject = 1;
  AddCommand(entry);
}

}  // namespace vorlan
