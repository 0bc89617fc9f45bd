#include "editor/commands/object_commands.h"

#include "editor/command_table.h"
#include "objects/bones/bone_object.h"
#include "objects/bones/fix_bones.h"
#include "objects/create_commands.h"
#include "objects/deformers/ffd_object.h"
#include "objects/light_object.h"
#include "objects/nurbs/bezier_object.h"
#include "objects/nurbs/extrude_object.h"
#include "objects/nurbs/lathe_object.h"
#include "objects/nurbs/loft_object.h"
#include "objects/nurbs/sweep_object.h"
#include "objects/particles/emitter_object.h"
#include "objects/particles/particle_modifiers.h"
#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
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
    {40491, &CreateObject<&CmdAttractor>},
    {40471, &CreateObject<&CmdGravity>},
    {40473, &CreateObject<&CmdDeflector>},
    {40477, &CreateObject<&CmdFriction>},
    {40472, &CreateObject<&CmdRotation>},
    {40478, &CreateObject<&CmdTurbulence>},
    {40565, &CreateObject<&CmdDestructor>},
    {40470, &CreateObject<&CmdWind>},
    {40479, &CreateObject<&CmdBoneObject>},
    {40467, &CreateObject<&CmdFfdObject>},
    {40461, &CreateObject<&CmdExtrudeNurbs>},
    {40462, &CreateObject<&CmdLatheNurbs>},
    {40457, &CreateObject<&CmdLoftNurbs>},
    {40463, &CreateObject<&CmdSweepNurbs>},
    {40516, &CreateObject<&CmdBezierNurbs>},
};

int32_t FixActiveBones(Document* document, DialogWindow* parent) {
  return document ? CmdFixBones(document->GetActiveObject(), parent) : 0;
}

}  // namespace

void RegisterObjectCommands() {
  for (const ObjectCommand& command : kObjectCommands) {
    CommandEntry entry;
    entry.id = command.id;
    entry.handler = command.handler;
    entry.event = DOCUMENT_CHANGED;
    AddCommand(entry);
  }
  CommandEntry fix;
  fix.id = 40481;
  fix.needsObject = 1;
  fix.undoKind = 1;
  fix.handler = &FixActiveBones;
  fix.event = DOCUMENT_CHANGED;
  AddCommand(fix);
}

}  // namespace vorlan
