/*
 * Fills the command table with the commands that create scene objects and with the one that runs
 * CmdFixBones on the active object. Each create function is reached through its own instance of a
 * wrapper template, which checks the document and sets the application's optionDialogs flag before
 * it passes the call on. Registration only stores function pointers; the handlers run later, when
 * an entry is looked up and called.
 */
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
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "platform/os/event_list.h"

namespace vorlan {

namespace {

// Shift held as the command begins creates with the defaults, without a dialog.
template <CommandHandler Create>
int32_t CreateObject(Document* document, DialogWindow* parent) {
  if (!document) return 0;
  // Written on each call in both directions, so a value left by an earlier command has no effect:
  // Shift down gives 0, Shift up gives 1. Without an application the flag is skipped and the
  // object is still created.
  if (Application* application = GetApplication()) application->optionDialogs = KeyStateDown(VK_SHIFT) ? 0 : 1;
  return Create(document, parent);
}

struct ObjectCommand {
  int32_t id;
  CommandHandler handler;
};

// The create function is a template argument, not a field, so each row's wrapper still has the
// plain CommandHandler signature.
constexpr ObjectCommand kObjectCommands[] = {
    {command_ids::kFloor, &CreateObject<&CmdFloor>},      {command_ids::kSky, &CreateObject<&CmdSky>},
    {command_ids::kBackground, &CreateObject<&CmdBackground>}, {command_ids::kForeground, &CreateObject<&CmdForeground>},
    {command_ids::kEnvironment, &CreateObject<&CmdEnvironment>}, {command_ids::kCamera, &CreateObject<&CmdCamera>},
    {command_ids::kPerfectSphere, &CreateObject<&CmdPerfectSphere>},
    {command_ids::kLight, &CreateObject<&CmdLight>},
    {command_ids::kEmitter, &CreateObject<&CmdEmitter>},
    {command_ids::kAttractor, &CreateObject<&CmdAttractor>},
    {command_ids::kGravity, &CreateObject<&CmdGravity>},
    {command_ids::kDeflector, &CreateObject<&CmdDeflector>},
    {command_ids::kFriction, &CreateObject<&CmdFriction>},
    {command_ids::kRotation, &CreateObject<&CmdRotation>},
    {command_ids::kTurbulence, &CreateObject<&CmdTurbulence>},
    {command_ids::kDestructor, &CreateObject<&CmdDestructor>},
    {command_ids::kParticleSystemWind, &CreateObject<&CmdWind>},
    {command_ids::kBoneObject, &CreateObject<&CmdBoneObject>},
    {command_ids::kFfdObject, &CreateObject<&CmdFfdObject>},
    {command_ids::kExtrudeNurbs, &CreateObject<&CmdExtrudeNurbs>},
    {command_ids::kLatheNurbs, &CreateObject<&CmdLatheNurbs>},
    {command_ids::kLoftNurbs, &CreateObject<&CmdLoftNurbs>},
    {command_ids::kSweepNurbs, &CreateObject<&CmdSweepNurbs>},
    {command_ids::kBezierNurbs, &CreateObject<&CmdBezierNurbs>},
};

// The document is checked first because the active object is read from it. That object may be null
// here; CmdFixBones then gets the null and the result is 0.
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
  fix.id = command_ids::kFixBones;
  fix.needsObject = 1;
  // Unlike the create rows, which leave undoKind at its default, this entry asks for its undo step
  // through the table.
  fix.undoKind = 1;
  fix.handler = &FixActiveBones;
  fix.event = DOCUMENT_CHANGED;
  AddCommand(fix);
}

}  // namespace vorlan
