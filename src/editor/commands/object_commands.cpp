#include "editor/commands/object_commands.h"

#include "editor/command_table.h"
#include "objects/create_commands.h"
#include "objects/light_object.h"
#include "objects/particles/emitter_object.h"
#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "scene/application.h"
#include "platform/os/event_list.h"

namespace vorlan {

namespace {

// Shift held as the command begins creates with the defaults, without a dialog.
template <CommandHandler Create>
int32_t CreateObject(Document* document, DialogWindow* parent) {
  if (!document) return 0;
  if (Application* application = GetApplication()) application->optionDialogs = KeyStateDown(VK_SHIFT) ? 0 : 1;
  return Create(document, parent);
}

struct ObjectCommand {
  int32_t id;
  CommandHandler handler;
};

constexpr ObjectCommand kObjectCommands[] = {
    {40066, &CreateObject<&CmdFloor>},      {40067, &CreateObject<&CmdSky>},
    {40519, &CreateObject<&CmdBackground>}, {40518, &CreateObject<&CmdForeground>},
    {40068, &CreateObject<&CmdEnvironment>}, {40186, &CreateObject<&CmdCamera>},
    {40041, &CreateObject<&CmdPerfectSphere>},
    {40042, &CreateObject<&CmdLight>},
    {40469, &CreateObject<&CmdEmitter>},
};

}  // namespace

void RegisterObjectCommands() {
  for (const ObjectCommand& command : kObjectCommands) {
    CommandEntry entry;
    entry.id = command.id;
    entry.handler = command.handler;
    entry.event = DOCUMENT_CHANGED;
    AddCommand(entry);
  }
}

}  // namespace vorlan
