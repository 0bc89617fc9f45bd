// The perfect sphere's dialog (128), its editing and its create command.
#include <cstring>

#include "objects/create_commands.h"
#include "objects/object_defaults.h"
#include "objects/object_type_kit.h"
#include "objects/sphere_object.h"
#include "platform/gui/value_dialog.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr int32_t kSphereTemplate = 128;
using namespace dialog_ids::SphereDialog;
using enum RangeCheck;

// Edits the caller's block in place, so the block must outlive the dialog.
class SphereDialog : public ValueDialog {
 public:
  explicit SphereDialog(PerfectSphereDefaults* block) : ValueDialog(kSphereTemplate), block_(block) {}
  int32_t InitValues() override {
    SetString(kNameField, block_->name);
    SetMeter(kRadiusField, block_->data.radius);
    return 1;
  }
  int32_t OnCommand(int32_t id) override {
    if (id != kIdOk) return 1;
    // The radius is checked only once the name has passed. It must lie above 0 and may reach
    // kMaxSphereRadius itself.
    if (CheckString(kNameField, block_->name, kCommandNameLength)) {
      CheckMeter(kRadiusField, &block_->data.radius, kAboveAtMost, 0.0, kMaxSphereRadius);
    }
    return 1;
  }

 private:
  PerfectSphereDefaults* block_;
};

}  // namespace

int32_t RunPerfectSphereDialog(Document* document, DialogWindow* parent, PerfectSphereDefaults* block) {
  SphereDialog dialog(block);
  // The whole block is handed over, so Cancel restores name and radius together.
  return RunObjectDialog(&dialog, block, int32_t(sizeof *block), document, parent);
}

// Works on a local copy and writes to the object only after OK, so a cancelled dialog leaves it
// untouched. With the option dialogs off it reports success without a change.
int32_t SphereObject::Edit(DialogWindow* window) {
  Document* document = GetDocument();
  if (!document) return 0;
  PerfectSphereDefaults block;
  // Copies the full array, not just up to the terminator, so the name's storage must be at least
  // that long.
  std::memcpy(block.name, GetName(), sizeof block.name);
  block.data = data;
  if (!OptionDialogsOn()) return 1;
  if (!RunPerfectSphereDialog(document, window, &block)) return 0;
  data = block.data;
  SetName(block.name);
  return 1;
}

// Edits the shared defaults directly, so accepted values are the starting point next time. With
// the option dialogs off, the sphere is inserted from them at once.
int32_t CmdPerfectSphere(Document* document, DialogWindow* parent) {
  if (!RunPerfectSphereDialog(document, parent, &perfectSphereDefaults)) return 0;
  return InsertNewObject(document, OBJECT_SPHERE, perfectSphereDefaults.name, &perfectSphereDefaults.data,
                         int32_t(sizeof perfectSphereDefaults.data))
             ? 1
             : 0;
}

}  // namespace vorlan
