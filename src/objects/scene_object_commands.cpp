/*
 * Runs the create commands of the scene objects. Each command lets a dialog edit the stored
 * defaults of its type in place and, once confirmed, inserts a new object made from them, so the
 * next run starts from the last accepted values. A cancelled dialog ends the command with 0 before
 * anything is inserted.
 */
#include "objects/create_commands.h"
#include "objects/environment_sheet_hook.h"
#include "objects/object_defaults.h"
#include "objects/object_type_kit.h"
#include "geometry/polygon/name_dialog_hook.h"
#include "platform/gui/value_dialog.h"
#include "resources/dialog_ids.h"

namespace vorlan {

namespace {

constexpr int32_t kFloorTemplate = 198;
constexpr int32_t kSkyTemplate = 199;
using namespace dialog_ids::NameOnlyDialog;

// The Floor and Sky dialogs: one name field.
class NameOnlyDialog : public ValueDialog {
 public:
  // Keeps the caller's buffer, which must hold kCommandNameLength characters and outlive the
  // dialog.
  NameOnlyDialog(int32_t templateId, char* name) : ValueDialog(templateId), name_(name) {}
  int32_t InitValues() override {
    SetString(kNameField, name_);
    return 1;
  }
  int32_t OnCommand(int32_t id) override {
    // The field reaches the caller's buffer on OK only; other controls change nothing.
    if (id == kIdOk) CheckString(kNameField, name_, kCommandNameLength);
    return 1;
  }

 private:
  char* name_;
};

int32_t RunNameOnlyDialog(int32_t templateId, Document* document, DialogWindow* parent, char* name) {
  NameOnlyDialog dialog(templateId, name);
  // The name goes in twice: the dialog writes to it, and RunObjectDialog gets it with its length
  // as the block to put back on Cancel.
  return RunObjectDialog(&dialog, name, kCommandNameLength, document, parent);
}

// For types without parameters: no data block goes along, only the name.
int32_t Insert(Document* document, int32_t type, const CommandDefaults& defaults) {
  return InsertNewObject(document, type, defaults.name, nullptr, 0) ? 1 : 0;
}

}  // namespace

int32_t RunFloorDialog(Document* document, DialogWindow* parent, char* name) {
  return RunNameOnlyDialog(kFloorTemplate, document, parent, name);
}

int32_t RunSkyDialog(Document* document, DialogWindow* parent, char* name) {
  return RunNameOnlyDialog(kSkyTemplate, document, parent, name);
}

int32_t CmdFloor(Document* document, DialogWindow* parent) {
  if (!RunFloorDialog(document, parent, floorDefaults.name)) return 0;
  return Insert(document, OBJECT_FLOOR, floorDefaults);
}

int32_t CmdSky(Document* document, DialogWindow* parent) {
  if (!RunSkyDialog(document, parent, skyDefaults.name)) return 0;
  return Insert(document, OBJECT_SKY, skyDefaults);
}

int32_t CmdBackground(Document* document, DialogWindow* parent) {
  if (!CallNameDialog(document, parent, backgroundDefaults.name)) return 0;
  return Insert(document, OBJECT_BACKGROUND, backgroundDefaults);
}

int32_t CmdForeground(Document* document, DialogWindow* parent) {
  if (!CallNameDialog(document, parent, foregroundDefaults.name)) return 0;
  return Insert(document, OBJECT_FOREGROUND, foregroundDefaults);
}

int32_t CmdEnvironment(Document* document, DialogWindow* parent) {
  EnvironmentDefaults& d = environmentDefaults;
  if (!RunEnvironmentSheet(document, parent, d.name, &d.info)) return 0;
  // Unlike the plain types, this one has parameters, so its info block is passed with its size.
  return InsertNewObject(document, OBJECT_ENVIROMENT, d.name, &d.info, int32_t(sizeof d.info)) ? 1 : 0;
}

}  // namespace vorlan
